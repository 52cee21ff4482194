/*
 * Tests what the file layer changes on disk: folders made by FILEmakeDirs and files replaced by
 * FILEsave, with drive kinds at the end. A save writes a temporary file beside its target and
 * renames it, so the tests check both the final contents and what else is left in the folder. The
 * kill tests fork a child that dies during its saves while the parent reaps it and inspects the
 * result. Names that differ only in case must lead to the folder or file already there.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "shared/environment.h"
#include "platform/files/files.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"

namespace fs = std::filesystem;

namespace {

class FoldersTest : public FilesTest {};

TEST_F(FoldersTest, MakeDirsCreatesFoldersFollowedByASeparator) {
  // `made` lists the folders that must exist afterwards; `notMade` is the last component, which
  // has no separator behind it and is taken as a file name.
  struct Case {
    const char* path;
    std::vector<const char*> made;
    const char* notMade;
  } cases[] = {
      {"ScrBin\\sub\\x.zjx", {"ScrBin", "ScrBin/sub"}, "ScrBin/sub/x.zjx"},
      {"a\\b\\", {"a", "a/b"}, nullptr},
      {"Q:\\GAME\\x\\y", {"x"}, "x/y"},
      {"\\GAME\\r\\s", {"r"}, "r/s"},
      {"d\\\x95\x5C\\f", {"d", "d/\xE8\xA1\xA8"}, "d/\xE8\xA1\xA8/f"},
      {"", {}, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FILEmakeDirs(c.path), 1) << c.path;
    for (const char* m : c.made) EXPECT_TRUE(fs::is_directory(host(m))) << c.path << " " << m;
    if (c.notMade) {
      EXPECT_FALSE(fs::exists(host(c.notMade))) << c.path;
    }
    EXPECT_EQ(FILEmakeDirs(c.path), 1) << c.path;  // again: nothing changes
  }
  // In the game's text encoding 0x95 0x5C is one character whose second byte equals the backslash.
  // Splitting there would leave a folder with a broken name; the character must arrive whole, as
  // E8 A1 A8 in UTF-8.
  EXPECT_FALSE(fs::exists(host("d/\x95")));
  put("file", "x");
  // A regular file stands where a folder is needed, so the call fails.
  EXPECT_EQ(FILEmakeDirs("file\\b\\c"), 0);
  EXPECT_EQ(FILEmakeDirs("C:\\x\\y"), 0);
  EXPECT_EQ(FILEmakeDirs("Q:\\USER\\x\\y"), 0);
  EXPECT_EQ(FILEmakeDirs("..\\out\\y"), 0);
}

TEST_F(FoldersTest, MakeDirsAndSaveReuseAFolderInAnotherCase) {
  fs::create_directories(host("scrbin"));
  fs::create_directories(host("Save"));
  EXPECT_EQ(FILEmakeDirs("ScrBin\\Sub\\x"), 1);
  // The existing folder keeps its own spelling, while the new one below it takes the caller's.
  EXPECT_TRUE(fs::is_directory(host("scrbin/Sub")));
  EXPECT_FALSE(fs::exists(host("ScrBin")));
  EXPECT_EQ(FILEsave("save\\x.dat", "12345", 5), 1);
  EXPECT_EQ(read(host("Save/x.dat")), TESTbytes("12345"));
  EXPECT_FALSE(fs::exists(host("save")));
  // Replacing keeps the spelling on disk.
  EXPECT_EQ(FILEsave("SAVE\\X.DAT", "67", 2), 1);
  EXPECT_EQ(read(host("Save/x.dat")), TESTbytes("67"));
  EXPECT_FALSE(fs::exists(host("Save/X.DAT")));
  int files = 0;
  for (const auto& e : fs::directory_iterator(host("Save"))) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);  // no temporary file left behind
}

TEST_F(FoldersTest, SaveFailuresGiveTheirCodes) {
  // Unlike FILEmakeDirs, a save does not create a folder that exists nowhere.
  EXPECT_EQ(FILEsave("missing\\x.dat", "a", 1), 0);
  EXPECT_EQ(FileLastError, 48u);
  EXPECT_EQ(FILEsave("C:\\x.dat", "a", 1), 0);
  EXPECT_EQ(FileLastError, 48u);
  fs::create_directories(host("dir.dat"));
  EXPECT_EQ(FILEsave("dir.dat", "a", 1), 0);  // a folder is never replaced
  EXPECT_EQ(FileLastError, 48u);
  int left = 0;
  // Failed saves must clean up as well; dir.dat is a folder and does not count here.
  for (const auto& e : fs::directory_iterator(game.path())) left += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(left, 0);
  // Null data is accepted with length 0 and gives an empty file.
  EXPECT_EQ(FILEsave("empty.dat", nullptr, 0), 1);
  EXPECT_EQ(fs::file_size(host("empty.dat")), 0u);
}

// Everything below a folder, links not followed.
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> out;
  // Holds names only, sorted by the set, so two listings compare equal whatever order the walk
  // takes.
  for (const auto& e : fs::recursive_directory_iterator(folder)) out.insert(e.path().string());
  return out;
}

TEST_F(FoldersTest, SavesNamingARootOrAFolderWriteNothing) {
  // The game folder inside a folder of the test's own, to see its parent.
  const std::string g = game.str() + "/g";
  fs::create_directories(g + "/Save/sub");
  TESTuseGameFolder(g);
  const std::set<std::string> before = listing(game.path());
  // Spellings that end at the root or at an existing folder, some by way of "..". A temporary file
  // placed beside such a target would land in the parent, which is why the listing starts one
  // level higher.
  for (const char* name : {"Q:\\GAME", "q:/game/", "\\GAME", ".", "", "Save\\..", "Save\\sub\\..\\..",
                           "Q:\\GAME\\.", "Save", "save\\SUB", "Save\\sub\\."}) {
    EXPECT_EQ(FILEsave(name, "data", 4), 0) << name;
    EXPECT_EQ(FileLastError, 48u) << name;
    EXPECT_EQ(listing(game.path()), before) << name;
  }
  // Under a separate user folder, its root too.
  TempDir user;
  HostUserFolder = user.str() + "/data";
  std::strcpy(WritableFolder, "Q:\\USER");
  for (const char* name : {"Q:\\USER", "Q:\\GAME", "Save\\.."}) {
    EXPECT_EQ(FILEsave(name, "data", 4), 0) << name;
    EXPECT_EQ(FileLastError, 48u) << name;
  }
  EXPECT_EQ(listing(game.path()), before);
  EXPECT_TRUE(!fs::exists(user.path()) || listing(user.path()).size() <= 1);  // at most the empty data folder
}

// A save killed between its write and its rename: the child's write passes
// its file-size limit, which kills it with the temporary file left behind.
pid_t killedSave(const char* name) {
  const pid_t child = fork();
  if (child == 0) {
    // One byte is far less than the 4096 to be saved, so SIGXFSZ arrives during the write, before
    // any rename. The core limit of 0 keeps the signal from leaving a dump.
    const rlimit noCore{0, 0}, oneByte{1, 1};
    setrlimit(RLIMIT_CORE, &noCore);
    setrlimit(RLIMIT_FSIZE, &oneByte);
    const std::vector<uint8_t> big(4096, 'k');
    FILEsave(name, big.data(), static_cast<uint32_t>(big.size()));
    // Reached only if the save was not killed; the status check in the parent then fails. _exit
    // keeps the child from running the test program's exit handlers.
    _exit(0);
  }
  int status = 0;
  // Reaps the child, so its process is really gone when the next save looks at the file left
  // behind.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  return child;
}

// The names in a folder other than `except`.
std::vector<std::string> othersIn(const fs::path& folder, const std::string& except) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != except) out.push_back(e.path().filename().string());
  return out;
}

TEST_F(FoldersTest, LongNamesSaveAfterAKilledSaveAndDeadTemporariesGo) {
  const std::string ascii = std::string(66, 's') + ".dat";  // 70 characters
  std::string kana;                                          // 80 characters, 244 bytes as a host name
  std::string kanaHost;
  for (int i = 0; i < 80; ++i) {
    // One character is two bytes in the game's encoding and three in UTF-8: 80 * 3 + 4 = 244. A
    // leading dot and an ending such as ".12345.0.tmp" would make 257, past the 255 a file name
    // may have, so the temporary name cannot hold the whole leaf.
    kana += "\x82\xA0";
    kanaHost += "\xE3\x81\x82";
  }
  kana += ".dat";
  kanaHost += ".dat";
  struct Case {
    std::string name, leaf;
  } cases[] = {{ascii, ascii}, {kana, kanaHost}};
  fs::create_directories(host("Save"));
  for (const Case& c : cases) {
    const std::string name = "Save\\" + c.name;
    ASSERT_EQ(FILEsave(name.c_str(), "old", 3), 1) << c.leaf;
    const pid_t dead = killedSave(name.c_str());
    const std::vector<std::string> left = othersIn(host("Save"), c.leaf);
    ASSERT_EQ(left.size(), 1u) << c.leaf;
    const std::string stale = left[0];
    EXPECT_LE(stale.size(), 255u);
    const std::string tag = "." + std::to_string(dead) + ".";
    // Searches from the end, because the process id comes after the leaf part, which could contain
    // the same text.
    const size_t at = stale.rfind(tag);
    ASSERT_NE(at, std::string::npos) << stale;
    EXPECT_EQ(stale.substr(stale.size() - 4), ".tmp");
    // Ours (a save under way in this process) and another leaf's stay.
    const std::string live = stale.substr(0, at) + "." + std::to_string(getpid()) + ".999999.tmp";
    // The process is dead but the leaf is another, so a save of this leaf must not touch it.
    const std::string otherLeaf = ".other.dat." + std::to_string(dead) + ".0.tmp";
    ASSERT_TRUE(TESTwriteFile(host("Save/" + live), TESTbytes("live")));
    ASSERT_TRUE(TESTwriteFile(host("Save/" + otherLeaf), TESTbytes("other")));

    ASSERT_EQ(FILEsave(name.c_str(), "new", 3), 1) << c.leaf;
    EXPECT_EQ(read(host("Save/" + c.leaf)), TESTbytes("new"));
    EXPECT_FALSE(fs::exists(host("Save/" + stale))) << stale;
    EXPECT_TRUE(fs::exists(host("Save/" + live)));
    EXPECT_TRUE(fs::exists(host("Save/" + otherLeaf)));
    // Removes the two planted files, so whatever is still listed would be left over from the save
    // itself.
    fs::remove(host("Save/" + live));
    fs::remove(host("Save/" + otherLeaf));
    EXPECT_TRUE(othersIn(host("Save"), c.leaf).empty());
    fs::remove(host("Save/" + c.leaf));
  }
}

TEST_F(FoldersTest, SavesSurviveAKilledWriter) {
  fs::create_directories(host("Save"));
  const std::vector<uint8_t> a(64 * 1024, 'A'), b(96 * 1024 + 7, 'B');
  // Gives the file a complete state before the first child starts, since a kill may come before
  // that child finishes any save.
  ASSERT_EQ(FILEsave("Save\\g.dat", a.data(), static_cast<uint32_t>(a.size())), 1);
  std::mt19937 rng(2024);
  for (int round = 0; round < 30; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Never returns, so the child cannot run on into the rest of the test.
      for (int i = 0;; ++i) {
        // The two versions differ in letter and in length (65536 and 98311 bytes), so a cut or
        // mixed file equals neither.
        const auto& v = (i & 1) ? a : b;
        FILEsave("Save\\g.dat", v.data(), static_cast<uint32_t>(v.size()));
      }
    }
    // Between 200 and 3199 microseconds, so that the kills hit different moments of a save.
    usleep(200 + rng() % 3000);
    kill(child, SIGKILL);
    int status = 0;
    // Without this wait the child might still be finishing a rename while the file is read.
    waitpid(child, &status, 0);
    const std::vector<uint8_t> now = read(host("Save/g.dat"));
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
}

TEST_F(FoldersTest, DriveKinds) {
  // The kind depends on the machine's file system, so only its range is checked, and then that a
  // file inside gives the same one.
  const int kind = FILEdriveKindA("Q:\\GAME");
  EXPECT_GE(kind, 1);
  EXPECT_LE(kind, 4);
  put("Graph/a.png", "a");
  EXPECT_EQ(FILEdriveKindA("Q:\\GAME\\Graph\\a.png"), kind);
  EXPECT_EQ(FILEdriveKindA("C:\\"), 0);
  EXPECT_EQ(FILEdriveKindA("Q:\\USER"), 0);
  EXPECT_EQ(FILEdriveKindA("Q:\\GAME\\missing"), 0);
  if (fs::is_directory("/dev/shm")) {
    HostGameFolder = "/dev/shm";
    // The root was switched by hand, so what was remembered about the old folder has to go first.
    FILEforgetFolders();
    EXPECT_EQ(FILEdriveKindA("Q:\\GAME"), 4);
  }
}

}  // namespace
