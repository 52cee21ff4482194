// The user folder behind "Q:\USER": one per game, named from the canonical
// path of the game folder, and a game folder that may not be read refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "shared/environment.h"
#include "platform/files/files.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"

namespace fs = std::filesystem;

namespace {

class UserFolderTest : public FilesTest {
 protected:
  // Starts the environment for a game folder as the entry does.
  int start(const std::string& folder) {
    HostGameFolder = folder;
    FILEforgetFolders();
    return SYSinitEnvironment();
  }
  TempDir data;
  ScopedEnv xdg{"XDG_DATA_HOME", data.str().c_str()};
};

TEST_F(UserFolderTest, KeysNameTheFolderAndHashItsWholePath) {
  struct Case {
    const char* path;
    const char* readable;  // the key's part before the hash
  } cases[] = {
      {"/games/Qarn Sample", "Qarn_Sample"},
      {"/other/Qarn Sample", "Qarn_Sample"},
      {"/games/.hidden", "_hidden"},
      {"/games/a/b", "b"},
      {"/games/\xE5\xA4\x9C\xE7\xA9\xBA", "\xE5\xA4\x9C\xE7\xA9\xBA"},  // text stays readable
      {"/games/\xFF\xFEx", "__x"},                                      // bytes that are no text do not
      {"/games/a:b*c?\\d", "a_b_c__d"},
      {"/", "game"},
      {"/games/0123456789012345678901234567890123456789tail", "0123456789012345678901234567890123456789"},
  };
  std::vector<std::string> keys;
  for (const Case& c : cases) {
    const std::string key = HOSTuserFolderKey(c.path);
    EXPECT_EQ(key, HOSTuserFolderKey(c.path)) << c.path;  // stable
    ASSERT_GT(key.size(), 17u) << c.path;
    EXPECT_EQ(key.substr(0, key.size() - 17), c.readable) << c.path;
    EXPECT_EQ(key[key.size() - 17], '-') << c.path;
    EXPECT_EQ(key.find('/'), std::string::npos) << c.path;
    for (const std::string& k : keys) EXPECT_NE(k, key) << c.path;  // different paths, different keys
    keys.push_back(key);
  }
}

TEST_F(UserFolderTest, ReadOnlyGameFoldersGetTheirOwnUserFolders) {
  TempDir games;
  const std::string a = games.str() + "/one/Game", b = games.str() + "/two/Game";  // the same last component
  fs::create_directories(a + "/Script");
  fs::create_directories(b + "/Script");
  TESTdenyAccess(W_OK);

  ASSERT_EQ(start(a), 1);
  EXPECT_STREQ(WritableFolder, "Q:\\USER");
  const std::string userA = HostUserFolder;
  EXPECT_EQ(userA, data.str() + "/qarn/" + HOSTuserFolderKey(fs::canonical(a).string()));
  ASSERT_EQ(FILEsave("ScrBin\\_system.zjx", "compiled by A", 13), 1);
  EXPECT_EQ(load("ScrBin\\_system.zjx"), "compiled by A");
  EXPECT_TRUE(fs::exists(userA + "/ScrBin/_system.zjx"));
  EXPECT_FALSE(fs::exists(a + "/ScrBin"));

  ASSERT_EQ(start(b), 1);
  EXPECT_NE(HostUserFolder, userA);
  EXPECT_EQ(load("ScrBin\\_system.zjx"), "<32>");  // A's file is not B's
  ASSERT_EQ(FILEsave("ScrBin\\_system.zjx", "compiled by B", 13), 1);
  EXPECT_EQ(load("ScrBin\\_system.zjx"), "compiled by B");

  ASSERT_EQ(start(a), 1);
  EXPECT_EQ(HostUserFolder, userA);  // the same game finds its folder again
  EXPECT_EQ(load("ScrBin\\_system.zjx"), "compiled by A");

  // Through a link to the same folder: the same user folder.
  fs::create_directory_symlink(a, games.str() + "/alias");
  ASSERT_EQ(start(games.str() + "/alias"), 1);
  EXPECT_EQ(HostUserFolder, userA);

  // A writable game folder writes to itself.
  TESTdenyAccess(0);
  ASSERT_EQ(start(a), 1);
  EXPECT_STREQ(WritableFolder, "Q:\\GAME");
  EXPECT_TRUE(HostUserFolder.empty());
}

TEST_F(UserFolderTest, AGameFolderThatMayNotBeReadIsRefused) {
  TempDir games;
  for (int denied : {R_OK, X_OK}) {
    TESTdenyAccess(denied);
    testing::internal::CaptureStderr();
    EXPECT_EQ(start(games.str()), 0) << denied;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("may not be read"), std::string::npos) << said;
    EXPECT_NE(said.find(games.str()), std::string::npos) << said;
  }
  TESTdenyAccess(0);
  EXPECT_EQ(start(games.str()), 1);
  if (geteuid() != 0) {  // the real permissions, where they bind
    chmod(games.str().c_str(), S_IWUSR | S_IXUSR);
    testing::internal::CaptureStderr();
    EXPECT_EQ(start(games.str()), 0);
    testing::internal::GetCapturedStderr();
    chmod(games.str().c_str(), S_IRWXU);
  }
}

}  // namespace
