#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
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
  EXPECT_FALSE(fs::exists(host("d/\x95")));
  put("file", "x");
  EXPECT_EQ(FILEmakeDirs("file\\b\\c"), 0);
  EXPECT_EQ(FILEmakeDirs("C:\\x\\y"), 0);
  EXPECT_EQ(FILEmakeDirs("Q:\\USER\\x\\y"), 0);
  EXPECT_EQ(FILEmakeDirs("..\\out\\y"), 0);
}

TEST_F(FoldersTest, MakeDirsAndSaveReuseAFolderInAnotherCase) {
  fs::create_directories(host("scrbin"));
  fs::create_directories(host("Save"));
  EXPECT_EQ(FILEmakeDirs("ScrBin\\Sub\\x"), 1);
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
  EXPECT_EQ(FILEsave("missing\\x.dat", "a", 1), 0);
  EXPECT_EQ(FileLastError, 48u);
  EXPECT_EQ(FILEsave("C:\\x.dat", "a", 1), 0);
  EXPECT_EQ(FileLastError, 48u);
  fs::create_directories(host("dir.dat"));
  EXPECT_EQ(FILEsave("dir.dat", "a", 1), 0);  // the rename cannot replace a folder
  EXPECT_EQ(FileLastError, 49u);
  int left = 0;
  for (const auto& e : fs::directory_iterator(game.path())) left += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(left, 0);
  EXPECT_EQ(FILEsave("empty.dat", nullptr, 0), 1);
  EXPECT_EQ(fs::file_size(host("empty.dat")), 0u);
}

TEST_F(FoldersTest, SavesSurviveAKilledWriter) {
  fs::create_directories(host("Save"));
  const std::vector<uint8_t> a(64 * 1024, 'A'), b(96 * 1024 + 7, 'B');
  ASSERT_EQ(FILEsave("Save\\g.dat", a.data(), static_cast<uint32_t>(a.size())), 1);
  std::mt19937 rng(2024);
  for (int round = 0; round < 30; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) {
        const auto& v = (i & 1) ? a : b;
        FILEsave("Save\\g.dat", v.data(), static_cast<uint32_t>(v.size()));
      }
    }
    usleep(200 + rng() % 3000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::vector<uint8_t> now = read(host("Save/g.dat"));
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
}

TEST_F(FoldersTest, DriveKinds) {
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
    FILEforgetFolders();
    EXPECT_EQ(FILEdriveKindA("Q:\\GAME"), 4);
  }
}

}  // namespace
