#include "shared/environment.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shared/cp932.h"


int32_t OsVersionCode;
int32_t UnicodeMode;
int32_t DesktopBpp, DesktopWidth, DesktopHeight;
char ModuleFolder[PathSize];
char ProgramFolder[PathSize];
char CurrentFolder[PathSize];
char WritableFolder[PathSize];
char AltFolder[PathSize];
std::string HostGameFolder;
std::string HostUserFolder;

namespace {
void setPath(char* dst, const char* src) {
  if (dst == src) return;
  size_t n = std::strlen(src);
  if (n > PathSize - 1) n = PathSize - 1;
  std::memmove(dst, src, n);
  dst[n] = 0;
}

SYSaccessProbe accessProbe = nullptr;

int probe(const char* path, int mode) { return accessProbe ? accessProbe(path, mode) : access(path, mode); }

constexpr size_t KeyNameMax = 40;  // bytes of the readable part

// 64-bit FNV-1a: stable across runs and builds, unlike std::hash.
uint64_t pathHash(const std::string& s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}
}  // namespace

void SYSsetAccessProbe(SYSaccessProbe p) { accessProbe = p; }

std::string HOSTdefaultUserFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::string(data) + "/qarn";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/qarn";
}

std::string HOSTuserFolderKey(const std::string& canonical) {
  std::string last = canonical.substr(canonical.find_last_of('/') + 1);
  // Text the engine could show stays readable; anything else is only ASCII.
  std::string unused;
  const bool text = HOSTutf8ToCp932(last, &unused);
  std::string name;
  for (char ch : last) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || (c == '.' && !name.empty()) || (c >= 0x80 && text);
    name += keep ? ch : '_';
  }
  if (name.size() > KeyNameMax) {
    size_t cut = KeyNameMax;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    name.resize(cut);
  }
  if (name.empty()) name = "game";
  char hash[24];
  std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(pathHash(canonical)));
  return name + hash;
}

int PATHclearAltFolders() {
  AltFolder[0] = 0;
  return 1;
}

int SYSinitEnvironment() {
  struct stat st;
  if (HostGameFolder.empty() || stat(HostGameFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "qarn: the game folder \"%s\" does not exist or is not a folder\n", HostGameFolder.c_str());
    return 0;
  }
  char real[PATH_MAX];
  if (probe(HostGameFolder.c_str(), R_OK | X_OK) != 0 || !realpath(HostGameFolder.c_str(), real)) {
    std::fprintf(stderr, "qarn: the game folder \"%s\" may not be read\n", HostGameFolder.c_str());
    return 0;
  }
  // Engine text stays Shift-JIS inside; it is converted only at the OS boundary.
  UnicodeMode = 0;
  OsVersionCode = 0x30501;
  setPath(ModuleFolder, GameRoot);
  setPath(ProgramFolder, ModuleFolder);
  if (!PATHclearAltFolders()) return 0;
  setPath(CurrentFolder, ProgramFolder);

  // A read-only game folder (a disc, a system install) writes to a folder of
  // the user's, one per game: what one game compiled or saved there shadows
  // that game's own files and must never reach another's.
  if (probe(HostGameFolder.c_str(), W_OK) == 0) {
    setPath(WritableFolder, GameRoot);
    HostUserFolder.clear();
  } else {
    setPath(WritableFolder, UserRoot);
    HostUserFolder = HOSTdefaultUserFolder() + "/" + HOSTuserFolderKey(real);
  }
  return 1;
}
