// A game folder that is not what it seems: FIFOs where files should be, and
// links that lead out of the roots. Nothing may hang, read or write outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "shared/environment.h"
#include "platform/files/files.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"

namespace fs = std::filesystem;

namespace {

class HostileFolderTest : public FilesTest {
 protected:
  // Everything below a folder, links not followed.
  static std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) out.insert(e.path().string());
    return out;
  }
};

// Runs `call` on a thread and says whether it returned within a few seconds.
// A call stuck in an open of a FIFO is then released by opening the FIFO's
// writing side, so that the test can end either way.
bool returnsInTime(const std::function<void()>& call, const std::vector<std::string>& fifos) {
  // The future from std::async waits for its thread when it is destroyed, so returning while the
  // call hangs would hang the test as well. That is why the timeout path first gets the call
  // unstuck and only then reports false.
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready) return true;
  // Repeated until the call ends, because one call may block on several FIFOs in turn.
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    for (const std::string& f : fifos) {
      // Opening a FIFO for writing without blocking succeeds only while a reader has it open or is
      // waiting to open it; otherwise it fails at once and the next round tries again. The close
      // then gives the reader an end of file.
      const int fd = open(f.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
    }
  }
  return false;
}

TEST_F(HostileFolderTest, FifosAreRefusedWithoutBlocking) {
  fs::create_directories(host("Graph"));
  fs::create_directories(host("Save"));
  const std::vector<std::string> fifos = {host("QARN_AD9.fpk"), host("Graph/x.png"), host("Save/f.dat")};
  for (const std::string& f : fifos) ASSERT_EQ(mkfifo(f.c_str(), 0600), 0) << f;
  // Links to FIFOs inside the game folder: the target stays within the root, so they must be
  // refused for what they point to and not for where they lead.
  fs::create_symlink("QARN_AD9.fpk", host("QARN_AD8.fpk"));
  fs::create_symlink("x.png", host("Graph/y.png"));
  struct Case {
    const char* what;
    // Each entry returns true only if the call failed in the expected way, error code included
    // where one is compared. Whether it came back in time is judged separately.
    std::function<bool()> refused;
  } cases[] = {
      {"archive", [] { return FPKmount("QARN_AD9.fpk", 0, 0) == 0 && FileLastError == 240; }},
      {"link to an archive", [] { return FPKmount("QARN_AD8.fpk", 1, 0) == 0 && FileLastError == 240; }},
      {"resolve", [] {
         char out[260];
         // Starts at 1, so the check for 0 shows that a failed resolve clears it.
         uint32_t flags = 1;
         return FILEresolve(out, sizeof out, &flags, "x", "Graph", 0x01010100) == 0 && flags == 0;
       }},
      {"resolve through a link", [] {
         char out[260];
         return FILEresolve(out, sizeof out, nullptr, "y", "Graph", 0x01010100) == 0;
       }},
      {"load", [this] { return load("Graph\\x.png") == "<32>"; }},
      {"exists", [] { return FILEexistsA("Graph\\y.png", 1, 1) == 0; }},
      {"time", [] {
         FileTime t{};
         return FILEgetTime(&t, "Graph\\x.png") == 0 && FileLastError == 32;
       }},
  };
  for (const Case& c : cases) {
    bool refused = false;
    // `refused` can be read even after a timeout, since returnsInTime does not return before the
    // call has ended.
    EXPECT_TRUE(returnsInTime([&] { refused = c.refused(); }, fifos)) << c.what;
    EXPECT_TRUE(refused) << c.what;
  }
  // A save replaces a FIFO by its rename and never opens it.
  int saved = 0;
  EXPECT_TRUE(returnsInTime([&] { saved = FILEsave("Save\\f.dat", "data", 4); }, fifos));
  EXPECT_EQ(saved, 1);
  // symlink_status looks at the entry itself, so neither a remaining FIFO nor a link to a regular
  // file would pass.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(host("Save/f.dat"))));
  EXPECT_EQ(load("Save\\f.dat"), "data");
}

TEST_F(HostileFolderTest, LinksOutOfTheRootsAreRefused) {
  TempDir outside;
  fs::create_directories(outside.path() / "dir");
  ASSERT_TRUE(TESTwriteFile(outside.str() + "/secret.png", TESTbytes("secret")));
  ASSERT_TRUE(TESTwriteFile(outside.str() + "/target.dat", TESTbytes("target")));
  // From here on the usual folder names are links to places outside: Graph and Save lead to the
  // outside folder itself, Dat to a folder within it. The names the tests ask for look harmless,
  // so only following the links can show that they leave the root.
  fs::create_directory_symlink(outside.path(), host("Graph"));
  fs::create_symlink(outside.path() / "secret.png", host("a.png"));
  fs::create_directory_symlink(outside.path(), host("Save"));
  fs::create_directory_symlink(outside.path() / "dir", host("Dat"));
  // A folder made through this link would appear outside as x, and the second listing would show
  // it.
  fs::create_directory_symlink(outside.path() / "x", host("ScrBin"));  // dangling: x does not exist
  fs::create_directories(host("up"));
  // The "..\" steps are in the link and not in the caller's path, so checking the requested name
  // alone does not catch them.
  fs::create_directory_symlink(fs::relative(outside.path(), host("up")), host("up/climb"));  // relative, climbs out
  // Taken after the set-up, so a difference later can only come from the calls under test.
  const std::set<std::string> before = listing(outside.str());

  struct Case {
    const char* what;
    std::function<bool()> refused;
  } cases[] = {
      {"load through a folder link", [this] { return load("Graph\\secret.png") == "<32>"; }},
      {"resolve through a folder link", [] {
         char out[260];
         return FILEresolve(out, sizeof out, nullptr, "secret", "Graph", 0x01010100) == 0;
       }},
      {"load of a file link", [this] { return load("a.png") == "<32>"; }},
      {"load through a climbing link", [this] { return load("up\\climb\\secret.png") == "<32>"; }},
      {"save into a linked folder", [] { return FILEsave("Save\\x.dat", "x", 1) == 0 && FileLastError == 48; }},
      {"save into a dangling link", [] {
         return FILEsave("ScrBin\\_system.zjx", "x", 1) == 0 && FileLastError == 48;
       }},
      {"save through a climbing link", [] { return FILEsave("up\\climb\\y.dat", "y", 1) == 0; }},
      {"folders through a dangling link", [] { return FILEmakeDirs("ScrBin\\sub\\x.zjx") == 0; }},
      {"folders in a linked folder", [] { return FILEmakeDirs("Dat\\new\\x") == 0; }},
      {"a linked folder itself", [] { return FILEmakeDirs("Dat\\x") == 0; }},
      {"time of a file link", [] {
         FileTime t{};
         return FILEgetTime(&t, "a.png") == 0;
       }},
  };
  // The cases share one outside folder, and a single comparison after the loop covers them all.
  for (const Case& c : cases) EXPECT_TRUE(c.refused()) << c.what;
  // Compares names, so a created file or folder or a leftover temporary is noticed.
  EXPECT_EQ(listing(outside.str()), before);  // nothing made or replaced outside
  EXPECT_EQ(load("Q:\\GAME\\..\\secret.png"), "<32>");

  // In the user folder the same holds.
  TempDir user;
  HostUserFolder = user.str() + "/data";
  std::strcpy(WritableFolder, "Q:\\USER");
  // Made by hand because the link below has to be placed in it before any save could create it.
  fs::create_directories(HostUserFolder);
  fs::create_directory_symlink(outside.path(), HostUserFolder + "/Out");
  // The same target is tried twice: by a relative name, which goes to the user folder because that
  // takes the writes, and by its full path.
  EXPECT_EQ(FILEsave("Out\\u.dat", "u", 1), 0);
  EXPECT_EQ(FILEsave("Q:\\USER\\Out\\u.dat", "u", 1), 0);
  EXPECT_EQ(FILEmakeDirs("Out\\d\\x"), 0);
  // Out leads to the folder that really holds secret.png, so the code 32 comes from the refusal
  // and not from a missing file.
  EXPECT_EQ(load("Q:\\USER\\Out\\secret.png"), "<32>");
  EXPECT_EQ(listing(outside.str()), before);
}

TEST_F(HostileFolderTest, LinksThatStayInsideWork) {
  put("real/in.txt", "inside");
  // Three ways of staying inside: a relative link, an absolute one, and below one whose ".."
  // climbs from deep to its sibling. What counts is where the link ends, not how it is written.
  fs::create_directory_symlink("real", host("Alias"));
  fs::create_directory_symlink(game.path() / "real", host("Abs"));
  fs::create_symlink("real/in.txt", host("link.txt"));
  fs::create_directories(host("deep"));
  fs::create_directory_symlink("../real", host("deep/up"));
  EXPECT_EQ(load("Alias\\in.txt"), "inside");
  // Case folding applies to the link's name and to the file behind it.
  EXPECT_EQ(load("abs\\IN.TXT"), "inside");
  EXPECT_EQ(load("link.txt"), "inside");
  EXPECT_EQ(load("deep\\up\\in.txt"), "inside");
  EXPECT_EQ(FILEsave("Alias\\s.dat", "saved", 5), 1);
  // The save goes through the link, so the file is found under the real folder.
  EXPECT_EQ(read(host("real/s.dat")), TESTbytes("saved"));
  EXPECT_EQ(FILEmakeDirs("Abs\\made\\x"), 1);
  EXPECT_TRUE(fs::is_directory(host("real/made")));
  // The game folder itself behind a link.
  TempDir links;
  // Now the root's own path contains a link. Comparing resolved file paths with the unresolved
  // root would refuse every file in it, so both sides have to be resolved.
  fs::create_directory_symlink(game.path(), links.path() / "g");
  TESTuseGameFolder(links.str() + "/g");
  EXPECT_EQ(load("link.txt"), "inside");
  EXPECT_EQ(FILEsave("Alias\\t.dat", "t", 1), 1);
  // host() now goes through the link as well and still reaches the same real folder.
  EXPECT_EQ(read(host("real/t.dat")), TESTbytes("t"));
}

TEST_F(HostileFolderTest, ASaveReplacesALinkAsItsLastComponent) {
  TempDir outside;
  ASSERT_TRUE(TESTwriteFile(outside.str() + "/target.dat", TESTbytes("target")));
  fs::create_directories(host("Save"));
  // One link has a target that exists and one has none; writing through the first would change a
  // file outside, and through the second would create one.
  fs::create_symlink(outside.path() / "target.dat", host("Save/out.dat"));
  fs::create_symlink(outside.path() / "missing.dat", host("Save/dangling.dat"));
  EXPECT_EQ(load("Save\\out.dat"), "<32>");  // reading it would leave the folder
  // Unlike a link in the folder part of a path, a link as the last component does not stop a save:
  // the rename replaces the link itself and leaves its target alone.
  ASSERT_EQ(FILEsave("Save\\out.dat", "mine", 4), 1);
  ASSERT_EQ(FILEsave("Save\\dangling.dat", "mine", 4), 1);
  EXPECT_EQ(read(outside.str() + "/target.dat"), TESTbytes("target"));
  EXPECT_FALSE(fs::exists(outside.path() / "missing.dat"));
  // Checks the entry without following it, since a link to a regular file would otherwise look the
  // same.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(host("Save/out.dat"))));
  // The name could not be read before the save; now it is a regular file in the game folder and
  // loads.
  EXPECT_EQ(load("Save\\out.dat"), "mine");
  EXPECT_EQ(load("Save\\dangling.dat"), "mine");
}

}  // namespace
