// Program launching: the command-line and argument splits, the routine the
// flags choose, the working folder, and what may be launched at all; one
// real run through the spawning backend.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/debuglog.h"
#include "shared/environment.h"
#include "platform/launch/launch.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/files/hostpath.h"
#include "platform/host/launcher.h"
#include "support/files_fixture.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Runs each test against a small game folder, with a backend that records launch requests instead
// of starting programs, and keeps the debug log so that refusals can be counted.
class LaunchTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    HOSTsetLaunchBackend(LaunchBackend::Recording);
    // The recorder is reached through a global function, so requests and planned failures from an
    // earlier test are cleared here.
    rec().launches.clear();
    rec().exitCode = 0;
    rec().failSpawn = false;
    rec().failWith.clear();
    SYSsetDebugLogSink([this](int, uint32_t, const std::string& text) { log.push_back(text); });
    // Resolved to its real path, because the tests compare launch paths as plain strings and a
    // link in the temporary path would make them differ.
    root = fs::canonical(game.path()).string();
    // The "#!" start matters: a file with the execute bit but neither this nor an ELF header is
    // opened as a document.
    put("tool.exe", "#!/bin/true\n");
    put("runme", "#!/bin/true\n");
    put("bin/helper.exe", "#!/bin/true\n");
    put("data.bin", "data");
    put("docs/readme.txt", "read me");
    put("top.txt", "top");
    // Only these three get the execute bit. data.bin stays without it, which the policy test
    // relies on to see it refused.
    for (const char* x : {"tool.exe", "runme", "bin/helper.exe"})
      fs::permissions(host(x), fs::perms::owner_all, fs::perm_options::add);
  }
  void TearDown() override {
    HOSTsetLaunchBackend(LaunchBackend::Automatic);
    FilesTest::TearDown();
  }
  RecordingLauncher& rec() { return HOSTrecordingLauncher(); }
  // Needs at least one recorded launch, since back() on an empty vector is undefined.
  const LaunchRequest& last() { return rec().launches.back(); }

  std::string root;
  Strings log;
};

// A quoted program ends at the next quote, and whatever follows belongs to the arguments even
// without a blank between them. A line that starts with blanks has an empty program. Blanks after
// the program are skipped, but those at the end of the arguments are kept.
TEST(LaunchSplit, CommandLineTable) {
  struct Case {
    const char* line;
    const char* program;
    const char* arguments;
  } cases[] = {
      {"\"Q:\\GAME\\My Tool\\a.exe\" -x \"y z\"", "Q:\\GAME\\My Tool\\a.exe", "-x \"y z\""},
      {"tool.exe arg", "tool.exe", "arg"},
      {"tool.exe   \t arg  two  ", "tool.exe", "arg  two  "},
      {"\"\x95\x5C\x8E\xA6 \x83\x74\".txt\" \x95\x5C", "\x95\x5C\x8E\xA6 \x83\x74", ".txt\" \x95\x5C"},
      {"\x95\x5C\x8E\xA6.exe a", "\x95\x5C\x8E\xA6.exe", "a"},
      {"\"unclosed program", "unclosed program", ""},
      {"", "", ""},
      {"   lead", "", "lead"},
  };
  for (const auto& c : cases) {
    std::string p, a;
    EXPECT_TRUE(SHELLsplitCommandLine(c.line, &p, &a)) << c.line;
    EXPECT_EQ(p, c.program) << c.line;
    EXPECT_EQ(a, c.arguments) << c.line;
  }
  std::string p, a;
  // Each half may have at most 259 bytes. A longer one makes the split fail instead of being cut,
  // since a shortened path could name another file.
  EXPECT_FALSE(SHELLsplitCommandLine((std::string(260, 'p') + " a").c_str(), &p, &a));
  EXPECT_FALSE(SHELLsplitCommandLine(("p " + std::string(260, 'a')).c_str(), &p, &a));
  EXPECT_TRUE(SHELLsplitCommandLine((std::string(259, 'p') + " " + std::string(259, 'a')).c_str(), &p, &a));
}

// Backslashes count only in front of a quote: each pair gives one, and an odd one left over makes
// the quote literal. Quotes may open inside a word, so x"y z"w is one argument, and an empty pair
// of quotes is an empty argument.
TEST(LaunchSplit, WindowsArgumentTable) {
  struct Case {
    const char* args;
    Strings out;
  } cases[] = {
      {"a b  c", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"y z\"w", {"xy zw"}},
      {"\"\"", {""}},
      {"a\\\\b", {"a\\\\b"}},             // backslashes alone are literal
      {"a\\\"b", {"a\"b"}},               // 1 + quote: a literal quote
      {"a\\\\\\\"b", {"a\\\"b"}},         // 3 + quote: one backslash, a quote
      {"\"a\\\\\" b", {"a\\", "b"}},      // 2 + quote: one backslash, the quote closes
      {"\"\x95\x5C\" \x95\x5C\"a b\"", {"\x95\x5C", "\x95\x5C" "a b"}},  // 0x5C trail bytes escape nothing
      {"  \t ", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SHELLsplitArguments(c.args), c.out) << c.args;
}

// The top two bits choose the routine: 0x80000000 waits for the end and 0x40000000 runs a program
// instead of opening a target. Only the waiting forms return the exit code 7; the others return 0.
TEST_F(LaunchTest, FlagsChooseTheRoutine) {
  rec().exitCode = 7;
  struct Case {
    const char* line;
    // The cast is needed because values with the top bit set do not fit a positive int32_t, and
    // braces reject the narrowing.
    int32_t flags;
    const char* routine;
    bool wait;
    int result;
  } cases[] = {
      {"https://example.com/ ignored", 1, "SHELLopen", false, 0},
      {"https://example.com/", static_cast<int32_t>(0x80000001u), "SHELLopenWait", true, 7},
      {"tool a", 0x40000001, "SHELLrun", false, 0},
      {"tool a", static_cast<int32_t>(0xC0000005u), "SHELLrunWait", true, 7},
  };
  for (const auto& c : cases) {
    rec().launches.clear();
    EXPECT_EQ(SHELLexec(MainWindow, c.line, c.flags), c.result) << c.line;
    ASSERT_EQ(rec().launches.size(), 1u) << c.line;
    EXPECT_EQ(last().routine, c.routine);
    EXPECT_EQ(last().wait, c.wait);
  }
  // The last row also shows that "tool" was completed to tool.exe and that the argument follows
  // the program path in argv.
  EXPECT_EQ(rec().launches.back().argv, (Strings{root + "/tool.exe", "a"}));
  EXPECT_TRUE(log.empty());
}

TEST_F(LaunchTest, WorkingFolderAndExeRules) {
  struct Case {
    const char* routine;
    const char* program;
    std::string path, folder;
  } cases[] = {
      {"run", "tool", root + "/tool.exe", root},            // ".exe" added to a name without a dot
      {"run", "runme", root + "/runme", root},              // found as given first
      {"run", "\"bin\\helper\"", root + "/bin/helper.exe", root + "/bin"},
      {"run", "Q:\\GAME\\bin\\helper.exe", root + "/bin/helper.exe", root + "/bin"},
      {"open", "bin\\helper.exe", root + "/bin/helper.exe", root + "/bin"},  // runs directly
      {"open", "docs\\readme.txt", "xdg-open", root + "/docs"},
  };
  for (const auto& c : cases) {
    rec().launches.clear();
    const int r = std::string(c.routine) == "run" ? SHELLrun(MainWindow, c.program, "", 1)
                                                  : SHELLopen(MainWindow, c.program, "", 1);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(rec().launches.size(), 1u) << c.program;
    EXPECT_EQ(last().program, c.path) << c.program;
    EXPECT_EQ(last().workingFolder, c.folder) << c.program;
  }
  // Checks the last row, the document: its host path is handed to the opener as the only argument.
  EXPECT_EQ(last().argv, (Strings{"xdg-open", root + "/docs/readme.txt"}));
  // A bare name under the open routines is looked for beside the current
  // folder: from a subfolder it finds the program folder's files.
  std::snprintf(CurrentFolder, PathSize, "%s", "Q:\\GAME\\docs");
  rec().launches.clear();
  EXPECT_EQ(SHELLopen(MainWindow, "top.txt", "", 1), 0);
  ASSERT_EQ(rec().launches.size(), 1u);
  EXPECT_EQ(last().argv, (Strings{"xdg-open", root + "/top.txt"}));
  std::snprintf(CurrentFolder, PathSize, "%s", GameRoot);
}

TEST_F(LaunchTest, ArgumentsAreConvertedAndLinksStayWhole) {
  // The arguments are split by the Windows rules and each is converted from Shift-JIS to UTF-8.
  // The quoted part stays one argument, and the escaped quote becomes an ordinary character of the
  // second.
  EXPECT_EQ(SHELLrun(MainWindow, "tool", "\"\x95\x5C\x8E\xA6 x\" \\\"q", 1), 0);
  EXPECT_EQ(last().argv, (Strings{root + "/tool.exe", "\xE8\xA1\xA8\xE7\xA4\xBA x", "\"q"}));
  // Links contain blanks and quotes that would split an argument string. They must reach the
  // opener as one argument, and the extra "--inject" must not reach it at all.
  const char* links[] = {"http://example.com/?q=\"a b\"&x=1", "mailto:a b@example.com"};
  for (const char* l : links) {
    EXPECT_EQ(SHELLopen(MainWindow, l, "--inject", 1), 0);
    EXPECT_EQ(last().argv, (Strings{"xdg-open", l}));
    EXPECT_EQ(last().program, "xdg-open");
  }
  // The quotes keep the blank inside the link, and the text after the closing quote is dropped.
  EXPECT_EQ(SHELLexec(MainWindow, "\"http://example.com/a b\" tail", 1), 0);
  EXPECT_EQ(last().argv, (Strings{"xdg-open", "http://example.com/a b"}));
}

// Goes through what may be launched. Links need a full http, https or mailto prefix in any letter
// case and no control characters. Files must exist and lie inside the game folder once links are
// resolved.
TEST_F(LaunchTest, Policy) {
  // The link itself is inside the game folder but its target is not, so a check of the name alone
  // would let it through.
  fs::create_symlink("/etc/hostname", host("docs/link.txt"));
  // "dir" becomes dir.exe and is found, so this reaches the check that the target is a file and
  // not a folder.
  fs::create_directories(game.path() / "dir.exe");
  struct Case {
    const char* routine;
    std::string target;
    bool allowed;
  } cases[] = {
      {"open", "http://example.com/", true},
      {"open", "HTTPS://EXAMPLE.COM/", true},
      {"open", "MailTo:someone@example.com", true},
      {"openWait", "hTtP://example.com/", true},
      {"open", "docs\\readme.txt", true},
      {"open", "http:example.com", false},
      {"open", "http", false},
      {"open", "http://exa\x01mple.com/", false},
      {"open", "https://example.com/\x7F", false},
      {"open", "readme.txt", false},                 // a bare name: beside the program folder
      {"open", "docs\\..\\..\\outside.txt", false},  // climbs out
      {"open", "..\\outside.txt", false},
      {"open", "C:\\Windows\\notepad.exe", false},
      {"open", "docs\\missing.txt", false},
      {"open", "docs\\link.txt", false},             // leads outside
      {"open", "docs", false},                       // a folder
      {"run", "data.bin", false},                    // not executable
      {"run", "dir", false},                         // a folder called dir.exe
      {"run", "missing", false},
      {"run", "http://example.com/", false},
      {"run", "..\\tool.exe", false},
      {"run", std::string(256, 'x') , false},        // 256 + ".exe" is too long
      {"run", std::string(260, 'x'), false},
      {"open", "http://" + std::string(253, 'x'), false},
  };
  for (const auto& c : cases) {
    rec().launches.clear();
    log.clear();
    const std::string r = c.routine;
    const char* t = c.target.c_str();
    const int result = r == "open"       ? SHELLopen(MainWindow, t, "", 1)
                       : r == "openWait" ? SHELLopenWait(MainWindow, t, "", 1)
                                         : SHELLrun(MainWindow, t, "", 1);
    // An allowed and a refused launch both return 0 here, so the recorded requests and the log are
    // what tell them apart.
    EXPECT_EQ(result, 0) << t;
    EXPECT_EQ(rec().launches.size(), c.allowed ? 1u : 0u) << t;
    if (c.allowed) {
      EXPECT_TRUE(log.empty()) << t;
    } else {
      // A refusal writes exactly one line, which says "refused" and names the target; its first 20
      // bytes are enough to find it.
      ASSERT_EQ(log.size(), 1u) << t;
      EXPECT_NE(log[0].find("refused"), std::string::npos) << log[0];
      EXPECT_NE(log[0].find(c.target.substr(0, 20)), std::string::npos) << log[0];
    }
  }
  // Over-long arguments are refused, not cut.
  log.clear();
  EXPECT_EQ(SHELLrunWait(MainWindow, "tool", std::string(260, 'a').c_str(), 1), 0);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(SHELLreadRegValueA(nullptr, nullptr, nullptr, "HKEY_CLASSES_ROOT\\http\\shell\\open\\command\\"), 0);
}

// A read-only game folder puts the user folder over it: the game's own files
// still launch from the game folder, the user folder's only where it holds them.
TEST_F(LaunchTest, ReadOnlyGameFolderLaunchesItsOwnFiles) {
  TempDir data;
  ScopedEnv home("XDG_DATA_HOME", data.str().c_str());
  // Has to come before SYSinitEnvironment, which finds the game folder not writable and then turns
  // the overlay on.
  TESTdenyAccess(W_OK);  // even as root
  ASSERT_EQ(SYSinitEnvironment(), 1);
  ASSERT_TRUE(FILEoverlayActive());
  fs::create_directories(HostUserFolder + "/docs");
  const std::string mine = fs::canonical(HostUserFolder).string();
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the launch.
  std::ofstream(mine + "/docs/mine.txt") << "mine";
  fs::create_symlink("/etc/hostname", mine + "/docs/out.txt");
  struct Case {
    const char* routine;
    const char* target;
    std::string path;  // empty: refused
  } cases[] = {
      {"open", "docs\\readme.txt", root + "/docs/readme.txt"},
      {"open", "Q:\\GAME\\docs\\readme.txt", root + "/docs/readme.txt"},
      {"run", "tool", root + "/tool.exe"},
      {"open", "bin\\helper.exe", root + "/bin/helper.exe"},
      {"open", "docs\\mine.txt", mine + "/docs/mine.txt"},
      {"open", "docs\\out.txt", ""},  // the user folder's link leads outside
  };
  for (const auto& c : cases) {
    rec().launches.clear();
    log.clear();
    const int r = std::string(c.routine) == "run" ? SHELLrun(MainWindow, c.target, "", 1)
                                                  : SHELLopen(MainWindow, c.target, "", 1);
    EXPECT_EQ(r, 0);
    if (c.path.empty()) {
      EXPECT_TRUE(rec().launches.empty()) << c.target;
      EXPECT_EQ(log.size(), 1u) << c.target;
      continue;
    }
    ASSERT_EQ(rec().launches.size(), 1u) << c.target << (log.empty() ? "" : log[0]);
    // Works for both kinds of launch: a program run without arguments is the only entry of argv,
    // and a document is the last one after xdg-open.
    EXPECT_EQ(last().argv.back(), c.path) << c.target;
  }
}

// Copies from FAT, exFAT or NTFS mark documents executable: only an ELF
// image or a "#!" script runs, and what exec still refuses goes to the opener.
TEST_F(LaunchTest, OnlyRealProgramsRun) {
  // The literal is split because "E" is a hex digit and would otherwise become part of the escape.
  std::string elf = "\x7F" "ELF";
  elf += std::string(60, '\0');
  put("bin/prog", elf);
  put("docs/notes.txt", "notes");
  put("docs/plain.sh", "#!/bin/sh\n");  // a script without the bit stays a document
  // notes.txt gets the bit although it is plain text, as it would have on a copied volume.
  for (const char* x : {"bin/prog", "docs/notes.txt"})
    fs::permissions(host(x), fs::perms::owner_all, fs::perm_options::add);
  // program is what gets started and file is the last entry of argv. The two are equal when the
  // target runs by itself.
  struct Case {
    const char* routine;
    const char* target;
    std::string program;
    std::string file;
  } cases[] = {
      {"open", "docs\\notes.txt", "xdg-open", root + "/docs/notes.txt"},
      {"openWait", "docs\\notes.txt", "xdg-open", root + "/docs/notes.txt"},
      {"run", "docs\\notes.txt", "xdg-open", root + "/docs/notes.txt"},
      {"runWait", "docs\\notes.txt", "xdg-open", root + "/docs/notes.txt"},
      {"open", "docs\\plain.sh", "xdg-open", root + "/docs/plain.sh"},
      {"open", "bin\\prog", root + "/bin/prog", root + "/bin/prog"},
      {"run", "bin\\prog", root + "/bin/prog", root + "/bin/prog"},
      {"open", "bin\\helper.exe", root + "/bin/helper.exe", root + "/bin/helper.exe"},  // "#!"
  };
  for (const auto& c : cases) {
    rec().launches.clear();
    const std::string r = c.routine;
    const char* t = c.target;
    if (r == "open") SHELLopen(MainWindow, t, "", 1);
    else if (r == "openWait") SHELLopenWait(MainWindow, t, "", 1);
    else if (r == "run") SHELLrun(MainWindow, t, "", 1);
    else SHELLrunWait(MainWindow, t, "", 1);
    ASSERT_EQ(rec().launches.size(), 1u) << r << " " << t;
    EXPECT_EQ(last().program, c.program) << r << " " << t;
    EXPECT_EQ(last().argv.back(), c.file) << r << " " << t;
    // The opener must be waited for as well when a waiting routine was called.
    EXPECT_EQ(last().wait, r.find("Wait") != std::string::npos) << r << " " << t;
  }
  // A program exec will not run after all is opened instead; other failures are refusals.
  rec().launches.clear();
  rec().exitCode = 4;
  // One planned error, used up by the first start, so the second one with xdg-open succeeds and
  // its exit code 4 is returned. The argument "-x" was meant for the program and is not passed to
  // the opener.
  rec().failWith = {ENOEXEC};
  EXPECT_EQ(SHELLrunWait(MainWindow, "bin\\prog", "-x", 1), 4);
  ASSERT_EQ(rec().launches.size(), 2u);
  EXPECT_EQ(rec().launches[0].program, root + "/bin/prog");
  EXPECT_EQ(rec().launches[1].argv, (Strings{"xdg-open", root + "/bin/prog"}));
  EXPECT_EQ(rec().launches[1].workingFolder, root + "/bin");
  EXPECT_TRUE(rec().launches[1].wait);
  // Falling back to the opener is not a refusal, so nothing is logged.
  EXPECT_TRUE(log.empty());
  rec().launches.clear();
  // Any error other than ENOEXEC ends the attempt: one start was tried, the opener is not used and
  // the failure is logged.
  rec().failWith = {ENOENT};
  EXPECT_EQ(SHELLopenWait(MainWindow, "bin\\prog", "", 1), 0);
  EXPECT_EQ(rec().launches.size(), 1u);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(LaunchTest, AProgramThatCannotStartGivesZero) {
  rec().failSpawn = true;
  // Set to show that the exit code is ignored when nothing was started: the result must be 0, not
  // 5.
  rec().exitCode = 5;
  EXPECT_EQ(SHELLrunWait(MainWindow, "tool", "", 1), 0);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(LaunchTest, ARealRunThroughTheSpawningBackend) {
  HOSTsetLaunchBackend(LaunchBackend::Spawn);
  fs::create_directories(game.path() / "bin");
  // The copy keeps the execute permission and ends with status 1, a result that cannot be confused
  // with the 0 of a refusal.
  fs::copy_file("/bin/false", host("bin/fail"));
  const fs::path before = fs::current_path();
  EXPECT_EQ(SHELLrunWait(MainWindow, "bin\\fail", "ignored args", 1), 1);
  // The working folder may change only for the child; the test process itself must stay where it
  // was.
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_TRUE(log.empty());

  // Without waiting, the call returns 0 at once and the child stays on the pending list until
  // HOSTreapChildren collects it.
  EXPECT_EQ(SHELLrun(MainWindow, "bin\\fail", "", 1), 0);
  EXPECT_EQ(HOSTlauncher().pending(), 1u);
  // Gives the child up to 1000 * 5 ms, about five seconds, so a slow machine does not fail the
  // test and a stuck child does not hang it.
  for (int i = 0; i < 1000 && HOSTlauncher().pending() > 0; ++i) {
    usleep(5000);
    HOSTreapChildren();
  }
  EXPECT_EQ(HOSTlauncher().pending(), 0u);
  int status = 0;
  // Cleared so that ECHILD below is sure to come from waitpid.
  errno = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);  // no child left, not even a zombie
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(fs::current_path(), before);

  // A file that only looks like a program: the backend says exec refused it.
  put("bin/fake", std::string("\x7F" "ELF") + "not really");
  fs::permissions(host("bin/fake"), fs::perms::owner_all, fs::perm_options::add);
  // The refusal comes back as a negative errno and not as an exit code, which is what lets the
  // launch routines choose the opener for ENOEXEC.
  EXPECT_EQ(HOSTlauncher().spawn({"test", host("bin/fake"), {host("bin/fake")}, "", true}), -ENOEXEC);
}

}  // namespace
