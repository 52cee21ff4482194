// launch/: starting programs, documents and web pages, never through a shell.
#include "platform/launch/launch.h"
#include "platform/launch/launch_hooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

#include "shared/debuglog.h"
#include "shared/environment.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/files/hostpath.h"
#include "shared/cp932.h"
#include "platform/host/host.h"
#include "platform/host/launcher.h"
#include "platform/host/messages.h"
#include "platform/input/input.h"
#include "shared/sjis.h"

// Turns a script's launch request into a spawned program or a hand-over to xdg-open. SHELLexec
// splits a command line and picks one of four entry points by flag bits; those lead to openRoutine
// or runRoutine, which differ in the base folder, in taking links and in demanding the executable
// bit. Files must pass findInside, which confines them by canonical path, before start spawns them
// and, if asked, pumps window messages until the child ends. A refusal is logged and returns 0,
// the same value as a start without waiting, so the result alone does not tell them apart.
LaunchHooksRec LaunchHooks;

namespace {

constexpr uint32_t kLaunchLog = 0x1000000;

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

int refuse(const char* routine, const std::string& target, const char* why) {
  SYSdebugLog(0, kLaunchLog, "%s: refused [%s]: %s\n", routine, target.c_str(), why);
  return 0;
}

// The text inside leading quotes (up to the next quote), else the whole text.
std::string unquote(const char* p) {
  // Unquoted text is kept with its blanks, since arguments arrive separately here; after a quoted
  // name, whatever follows the closing quote is dropped.
  if (*p != '"') return p;
  std::string out;
  for (++p; *p && *p != '"'; ++p) {
    if (SJISisLead(static_cast<unsigned char>(*p)) && p[1]) out += *p++;
    out += *p;
  }
  return out;
}

// Bytes are read as unsigned, so the high bytes of double-byte text do not turn negative and count
// as control characters.
bool hasControl(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool startsNoCase(const std::string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Any other scheme is treated as a file name and has to pass findInside.
bool isLink(const std::string& s) {
  return (startsNoCase(s, "http://") || startsNoCase(s, "https://") || startsNoCase(s, "mailto:")) && !hasControl(s);
}

// Position of the last '\' outside double-byte characters, or npos.
size_t lastSeparator(const std::string& s) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    // A trail byte can be 0x5C, the code of '\': in 0x95 0x5C the second byte belongs to the
    // character and must not count as a separator.
    if (SJISisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] == '\\') last = i;
  }
  return last;
}

// Resolves symbolic links and ".."; a path that does not exist gives an empty string, which
// callers must treat as a failure.
std::string canonical(const std::string& host) {
  char buf[PATH_MAX];
  if (!realpath(host.c_str(), buf)) return {};
  return buf;
}

struct Found {
  std::string path;    // canonical host path
  std::string folder;  // its folder
  bool marked = false;    // it has the executable bit
  bool runnable = false;  // and the system runs it itself
};

bool below(const std::string& file, const std::string& folder) {
  // The added '/' keeps "/g/ab" from counting as below "/g/a". Without the empty check the prefix
  // would be just "/" and match every absolute path.
  return !folder.empty() && file.compare(0, folder.size() + 1, folder + "/") == 0;
}

// An ELF image or a "#!" script: copies from FAT, exFAT or NTFS mark every
// document executable, and exec refuses those.
bool runnableProgram(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO, and O_CLOEXEC keeps the descriptor out of
  // spawned programs.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[4] = {};
  struct stat st;
  // The type is checked on the opened descriptor itself; anything but a regular file gives -1 and
  // fails both signature tests. A two-byte read is enough for "#!".
  const ssize_t n = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? read(fd, head, sizeof head) : -1;
  close(fd);
  return (n == 4 && std::memcmp(head, "\x7F" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!');
}

// A regular file of that engine name inside the program folder, the game
// folder's root. Under the overlay the user folder stands over the game
// folder, but only for the files it really holds.
bool findInside(const std::string& name, const char* base, Found* out, const char** why) {
  std::string host;
  if (FILEhostPath(name.c_str(), HostPathRead, &host, base) != HostPathFound) {
    *why = "not found in the program folder";
    return false;
  }
  const std::string game = canonical(HostGameFolder);
  if (game.empty()) {
    *why = "no program folder";
    return false;
  }
  // Taken from the path as looked up, before links are resolved: a link in the game folder that
  // points into the user folder does not gain the overlay's exception.
  const bool fromUser = FILEoverlayActive() && below(host, HostUserFolder);
  const std::string file = canonical(host);
  struct stat st;
  if (file.empty() || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    return false;
  }
  // Both sides are canonical, so a link or ".." that leads out of the folder is refused however
  // the name was written.
  if (!below(file, game) && !(fromUser && below(file, canonical(HostUserFolder)))) {
    *why = "outside the program folder";
    return false;
  }
  out->path = file;
  out->folder = file.substr(0, file.rfind('/'));
  // The two flags stay apart because runRoutine refuses an unmarked file but opens a marked
  // non-program as a document, while openRoutine looks only at runnable.
  out->marked = access(file.c_str(), X_OK) == 0;
  out->runnable = out->marked && runnableProgram(file);
  return true;
}

// The base a bare name resolves against: for the open routines the parent of
// CurrentFolder, for the run routines CurrentFolder itself.
std::string bareBase(bool openRoutine) {
  std::string base = CurrentFolder;
  if (openRoutine) {
    // With CurrentFolder "C:\game\sys" the open routines get "C:\game"; a folder without a
    // separator stays as it is.
    const size_t cut = lastSeparator(base);
    if (cut != std::string::npos) base.resize(cut);
  }
  return base;
}

// Splits in engine bytes first, then converts each argument. On failure argv may be partly filled,
// so the caller must drop the request.
bool convertArguments(const char* arguments, std::vector<std::string>* argv) {
  for (const std::string& a : SHELLsplitArguments(arguments)) {
    std::string utf8;
    if (!HOSTcp932ToUtf8(a, &utf8)) return false;
    argv->push_back(std::move(utf8));
  }
  return true;
}

// Hands the waiting messages on to the window, so it keeps painting and
// answering; a quit is kept for the main loop.
void drainMessages(std::deque<HostMsg>* kept) {
  HostMsg m;
  // Bounded: a handler that posts a message must not keep the pass going.
  for (int n = 0; n < 64 && HOSTevents().poll(&m); ++n) {
    if (m.message == WM_QUIT) {
      // Posting it back at once would let this same loop poll it again; start posts it after the
      // wait.
      kept->push_back(m);
      continue;
    }
    INPtakeMessage(m);
    if (LaunchHooks.dispatch) LaunchHooks.dispatch(m.message, m.wParam, m.lParam);
  }
}

// A found file handed to the desktop's opener.
LaunchRequest asDocument(const char* routine, const Found& f, bool wait) {
  // Arguments are not passed on, and a waiting launch gets the end and status of xdg-open, not of
  // the viewer it starts.
  return {routine, "xdg-open", {"xdg-open", f.path}, f.folder, wait};
}

int start(LaunchRequest r, bool wait) {
  Launcher& launcher = HOSTlauncher();
  r.wait = wait;
  int child = launcher.spawn(r);
  // The retry replaces argv as well, so the arguments are dropped. The name check keeps xdg-open
  // from being retried with itself as the document.
  if (child == -ENOEXEC && r.program != "xdg-open") {
    // Looked like a program but the system cannot run it: a document after all.
    const std::string path = r.program;
    r.program = "xdg-open";
    r.argv = {"xdg-open", path};
    child = launcher.spawn(r);
  }
  if (child < 0) return refuse(r.routine.c_str(), r.program, "could not start");
  if (!wait) return 0;
  std::deque<HostMsg> kept;
  int status = 0;
  // There is no time limit: the caller stays here until the child ends, with a pass about every 16
  // ms. A quit does not cut the wait short.
  while (!launcher.finished(child, &status)) {
    drainMessages(&kept);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  for (const HostMsg& m : kept) HOSTevents().post(m);
  return status;
}

int openRoutine(const char* routine, const char* program, const char* arguments, bool wait) {
  if (!program) return refuse(routine, "", "no target");
  const std::string target = unquote(program);
  const std::string args = arguments ? arguments : "";
  if (target.size() > LaunchPartMax || args.size() > LaunchPartMax) return refuse(routine, target, "too long");
  // Links are tested before any file lookup; their arguments are ignored and they carry no folder.
  if (isLink(target)) {
    std::string link;
    if (!HOSTcp932ToUtf8(target, &link)) return refuse(routine, target, "bad text");
    return start({routine, "xdg-open", {"xdg-open", link}, "", wait}, wait);
  }
  if (hasControl(target) || target.empty()) return refuse(routine, target, "not a link or a file");
  const bool holdsFolder = lastSeparator(target) != std::string::npos;
  // With CurrentFolder "C:\game\sys", "data\a.txt" is looked up from there, but a bare "a.txt"
  // from "C:\game".
  const std::string base = holdsFolder ? std::string(CurrentFolder) : bareBase(true);
  Found f;
  const char* why = "";
  if (!findInside(target, base.c_str(), &f, &why)) return refuse(routine, target, why);
  if (!f.runnable) return start(asDocument(routine, f, wait), wait);
  LaunchRequest r{routine, f.path, {f.path}, f.folder, wait};
  if (!convertArguments(args.c_str(), &r.argv)) return refuse(routine, target, "bad text");
  return start(std::move(r), wait);
}

// Unlike openRoutine this knows no links, and names with a folder part use the same base as bare
// ones.
int runRoutine(const char* routine, const char* program, const char* arguments, bool wait) {
  if (!program) return refuse(routine, "", "no program");
  const std::string name = unquote(program);
  const std::string args = arguments ? arguments : "";
  if (name.size() > LaunchPartMax || args.size() > LaunchPartMax) return refuse(routine, name, "too long");
  if (name.empty() || hasControl(name)) return refuse(routine, name, "not a program");
  const std::string base = bareBase(false);
  Found f;
  const char* why = "";
  bool found = findInside(name, base.c_str(), &f, &why);
  const size_t sep = lastSeparator(name);
  // Only the part after the last separator counts: "v1.2\setup" is dotless and is tried again as
  // "v1.2\setup.exe", "setup.dat" is not.
  const bool dotless = name.find('.', sep == std::string::npos ? 0 : sep + 1) == std::string::npos;
  if (!found && dotless) {
    const std::string exe = name + ".exe";
    // The suffix can break the limit by itself: a 256-byte name passes the first check but makes
    // 260 bytes here.
    if (exe.size() > LaunchPartMax) return refuse(routine, exe, "too long");
    found = findInside(exe, base.c_str(), &f, &why);
  }
  if (!found) return refuse(routine, name, why);
  if (!f.marked) return refuse(routine, name, "not executable");
  if (!f.runnable) return start(asDocument(routine, f, wait), wait);
  LaunchRequest r{routine, f.path, {f.path}, f.folder, wait};
  if (!convertArguments(args.c_str(), &r.argv)) return refuse(routine, name, "bad text");
  return start(std::move(r), wait);
}

}  // namespace

bool SHELLsplitCommandLine(const char* commandLine, std::string* program, std::string* arguments) {
  program->clear();
  arguments->clear();
  if (!commandLine) return true;
  const char* p = commandLine;
  // "a b.exe" -x gives a b.exe and -x; without the quotes it gives a and b.exe -x. An unclosed
  // quote takes the rest as the program, and a leading blank leaves the program empty.
  if (*p == '"') {
    for (++p; *p && *p != '"'; ++p) {
      if (SJISisLead(static_cast<unsigned char>(*p)) && p[1]) *program += *p++;
      *program += *p;
    }
    if (*p == '"') ++p;
  } else {
    for (; *p && !isSpace(static_cast<unsigned char>(*p)); ++p) {
      if (SJISisLead(static_cast<unsigned char>(*p)) && p[1]) *program += *p++;
      *program += *p;
    }
  }
  while (*p && isSpace(static_cast<unsigned char>(*p))) ++p;
  *arguments = p;
  // A part cut to fit would name something else: refused whole.
  return program->size() <= LaunchPartMax && arguments->size() <= LaunchPartMax;
}

std::vector<std::string> SHELLsplitArguments(const char* arguments) {
  std::vector<std::string> out;
  if (!arguments) return out;
  const char* p = arguments;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    // Quotes only switch blank handling and may open anywhere: a"b c"d becomes ab cd, and a lone
    // "" yields an empty argument.
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        size_t n = 0;
        while (p[n] == '\\') ++n;
        // Backslashes are special only before a quote. Two of them give one backslash and a quote
        // that toggles; three give one backslash and a literal quote; a\b stays unchanged.
        if (p[n] == '"') {
          arg.append(n / 2, '\\');
          p += n;
          if (n % 2) {
            arg += '"';
            ++p;
          }
          // With an even count the quote is read by the next pass.
        } else {
          arg.append(n, '\\');
          p += n;
        }
        continue;
      }
      if (*p == '"') {
        quoted = !quoted;
        ++p;
        continue;
      }
      // Taking both bytes together keeps a trail byte of 0x5C from reaching the backslash test
      // above.
      if (SJISisLead(static_cast<unsigned char>(*p)) && p[1]) arg += *p++;
      arg += *p++;
    }
    out.push_back(std::move(arg));
  }
  return out;
}

int SHELLexec(WindowHandle owner, const char* commandLine, int32_t flags) {
  std::string program, arguments;
  if (!SHELLsplitCommandLine(commandLine, &program, &arguments))
    return refuse("SHELLexec", program.substr(0, LaunchPartMax), "too long");
  // The wait flag is the sign bit, so the tests are made unsigned: 0xC0000001 means run, wait and
  // show 1.
  const auto bits = static_cast<uint32_t>(flags);
  const int show = static_cast<int>(bits & 0xFFFF);
  const bool wait = (bits & LaunchWait) != 0;
  const char* prog = program.c_str();
  const char* args = arguments.c_str();
  if (bits & LaunchCreateProcess)
    return wait ? SHELLrunWait(owner, prog, args, show) : SHELLrun(owner, prog, args, show);
  return wait ? SHELLopenWait(owner, prog, args, show) : SHELLopen(owner, prog, args, show);
}

// The window and show value are accepted but unused, here and in the three routines below. A null
// program is refused; null arguments mean none.
int SHELLopen(WindowHandle, const char* program, const char* arguments, int) {
  return openRoutine("SHELLopen", program, arguments, false);
}

int SHELLopenWait(WindowHandle, const char* program, const char* arguments, int) {
  return openRoutine("SHELLopenWait", program, arguments, true);
}

int SHELLrun(WindowHandle, const char* program, const char* arguments, int) {
  return runRoutine("SHELLrun", program, arguments, false);
}

int SHELLrunWait(WindowHandle, const char* program, const char* arguments, int) {
  return runRoutine("SHELLrunWait", program, arguments, true);
}

// The output parameters are left untouched, so callers must check the result before reading them.
int SHELLreadRegValueA(uint32_t*, void*, uint32_t*, const char*) { return 0; }
