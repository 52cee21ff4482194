// The qarn program as a player or a test harness runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/host/host.h"
#include "support/engine_fixture.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// Every test gets a fresh fixture, and with it its own temporary folder and its own copy of the
// sample game, so nothing one test writes into a game folder can reach another.
class BinaryTest : public ::testing::Test {
 protected:
  // The tag names a subfolder of the temporary folder, made here before the environment is built
  // on it. Runs with different tags get separate folders; a repeated tag shares one.
  std::map<std::string, std::string> headlessEnv(const std::string& tag) {
    fs::create_directories(tmp_.path() / tag);
    return TESTheadlessEnv((tmp_.path() / tag).string());
  }
  std::string file(const std::string& name) { return (tmp_.path() / name).string(); }
  // An empty argument list stands for the sample game, so this helper cannot start the program
  // with no arguments at all.
  ProcessResult run(std::map<std::string, std::string> env, std::vector<std::string> args = {}) {
    if (args.empty()) args.push_back(sample_);
    return TESTrun(QARN_BINARY, args, env);
  }
  // A copy of the sample game: a run writes its global file into the game
  // folder, never into the checkout.
  std::string copySample(const std::string& tag) {
    const fs::path to = tmp_.path() / tag;
    fs::copy(fs::path(QARN_SOURCE_DIR) / "sample", to, fs::copy_options::recursive);
    // Compiled scripts left by an older run would look newer than the copied sources.
    for (const auto& e : fs::directory_iterator(to / "ScrBin"))
      if (e.path().extension() == ".zjx") fs::remove(e.path());
    return to.string();
  }
  TempDir tmp_;
  // Must stay declared after tmp_: members are initialised in declaration order, and copySample
  // already uses tmp_.path().
  std::string sample_ = copySample("sample");
};

// The value of register n in a QARN_DUMP_REGISTERS file, or INT32_MIN.
int32_t dumpedRegister(const std::string& dump, int n) {
  // The leading newline ties the number to the start of a line, so a search for register 10 does
  // not hit the line of register 110. The trailing space keeps it from matching register 100.
  const std::string key = "\n" + std::to_string(n) + " ";
  const size_t at = ("\n" + dump).find(key);
  // The search ran over a text one character longer than dump, hence the - 1. For the dump "0 7\n"
  // and n = 0 the key has 3 characters and is found at 0, so the value is read from index 2, the
  // "7".
  return at == std::string::npos ? INT32_MIN : std::stoi(dump.substr(at + key.size() - 1));
}

// Reads only as far as the image header. The width and height are set only when the result is
// true.
bool readPngSize(const std::string& path, unsigned* w, unsigned* h) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Changed after setjmp and read after a possible longjmp, so it must be volatile to have a
  // defined value then.
  volatile bool ok = false;
  // libpng reports an error by jumping back here with a non-zero value. The block is then skipped,
  // ok stays false, and the cleanup below runs on both paths.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    *w = png_get_image_width(png, info);
    *h = png_get_image_height(png, info);
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return ok;
}

TEST_F(BinaryTest, HeadlessRunIsReproducible) {
  std::string shots[2], dumps[2];
  for (int i = 0; i < 2; ++i) {
    // Each run gets its own environment folder and its own game copy. With a shared one, the
    // second run would start from files the first had written, and a difference would say nothing
    // about reproducibility.
    auto env = headlessEnv("run" + std::to_string(i));
    env["QARN_FRAMES"] = "60";
    env["QARN_SCREENSHOT"] = file("shot" + std::to_string(i) + ".png");
    env["QARN_DUMP_REGISTERS"] = file("regs" + std::to_string(i) + ".txt");
    ProcessResult r = run(env, {copySample("game" + std::to_string(i))});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    shots[i] = TESTreadFile(env["QARN_SCREENSHOT"]);
    dumps[i] = TESTreadFile(env["QARN_DUMP_REGISTERS"]);
    unsigned w = 0, h = 0;
    ASSERT_TRUE(readPngSize(env["QARN_SCREENSHOT"], &w, &h));
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    // One line for each of the 5000 registers, counted by the newlines.
    EXPECT_EQ(std::count(dumps[i].begin(), dumps[i].end(), '\n'), 5000);
    EXPECT_EQ(dumps[i].compare(0, 4, "0 0\n"), 0);
  }
  // Two empty screenshots would compare equal, so the comparison below needs this first.
  EXPECT_FALSE(shots[0].empty());
  EXPECT_EQ(shots[0], shots[1]);
  EXPECT_EQ(dumps[0], dumps[1]);
}

// Global data outlives a run: the first run sets global flag 380 in the
// global file it writes into the game folder, the second reads it back into
// @380 (a game of its own beside the sample's files, so that no screen of
// the sample decides when the flag is set).
TEST_F(BinaryTest, AGlobalFlagSetInOneRunIsReadBackInTheNext) {
  // The script reads the flag before it sets it, so register 380 shows what the previous run left,
  // not what this one writes. The idle loop then keeps the script going until the frame limit ends
  // the run.
  std::ofstream(fs::path(sample_) / "Script/_system.zjs", std::ios::binary)
      << ":main\r\nILoadGbl\r\nIGblFlgGet 380, 380\r\nIFileSet 1, \"title_bg.png\", 1\r\n"
         "IFileSet 2, \"title_moon.png\", 1\r\nIFileNum 381, 0x1, 1\r\nIGblFlgSet 380, 1\r\n"
         ":idle\r\nWait 1\r\nJump \"idle\"\r\n";
  // Starts at -1, which neither run is expected to give, so a flag that was never filled in cannot
  // pass for a result.
  int32_t flag[2] = {-1, -1};
  for (int i = 0; i < 2; ++i) {
    // Unlike the reproducibility test, both runs share the tag and the game folder on purpose,
    // since the file left by the first is what the second has to find. Only the dump gets a name
    // of its own.
    auto env = headlessEnv("global");
    env["QARN_FRAMES"] = "20";
    env["QARN_DUMP_REGISTERS"] = file("global" + std::to_string(i) + ".txt");
    ProcessResult r = run(env);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    const std::string dump = TESTreadFile(env["QARN_DUMP_REGISTERS"]);
    flag[i] = dumpedRegister(dump, 380);
    EXPECT_EQ(dumpedRegister(dump, 381), 2) << "the registered pictures";
    EXPECT_TRUE(fs::exists(fs::path(sample_) / "QARN_gbl.dat")) << i;
  }
  EXPECT_EQ(flag[0], 0);
  EXPECT_EQ(flag[1], 1);
}

TEST_F(BinaryTest, LogGoesToTheFileOnlyWhenAsked) {
  auto env = headlessEnv("log");
  env["QARN_FRAMES"] = "2";
  env["QARN_LOG"] = file("engine.log");
  ASSERT_EQ(run(env).status, 0);
  std::string log = TESTreadFile(env["QARN_LOG"]);
  EXPECT_NE(log.find("Engine started: "), std::string::npos) << log;
  // The sample's loop runs out of code in its first frame until Wait and
  // Jump are built, so the count is not checked here.
  EXPECT_NE(log.find("Engine ended after 2 frames"), std::string::npos) << log;

  auto quiet = headlessEnv("quiet");
  quiet["QARN_FRAMES"] = "2";
  // Taken after headlessEnv has made the "quiet" folder, so that folder is in both counts. Only
  // direct entries of the temporary folder are counted; a file made deeper down would not show.
  size_t before = std::distance(fs::directory_iterator(tmp_.path()), fs::directory_iterator());
  ASSERT_EQ(run(quiet).status, 0);
  size_t after = std::distance(fs::directory_iterator(tmp_.path()), fs::directory_iterator());
  EXPECT_EQ(before, after);
}

// Zero is a real limit here, distinct from the default of -1 in the settings.
TEST_F(BinaryTest, ZeroFramesEndsAtTheFirstFrame) {
  auto env = headlessEnv("zero");
  env["QARN_FRAMES"] = "0";
  env["QARN_LOG"] = file("zero.log");
  ASSERT_EQ(run(env).status, 0);
  EXPECT_NE(TESTreadFile(env["QARN_LOG"]).find("Engine ended after 0 frames"), std::string::npos);
}

TEST_F(BinaryTest, MissingGameFolderAndBadSettings) {
  auto env = headlessEnv("missing");
  ProcessResult r = run(env, {file("no-such-game")});
  EXPECT_EQ(r.status, 17);
  EXPECT_NE(r.stderrText.find("no-such-game"), std::string::npos);
  // This time the sample folder is used, so the bad number is the only thing wrong and status 2
  // can come from nothing else.
  env["QARN_FRAMES"] = "many";
  EXPECT_EQ(run(env).status, 2);
}

TEST_F(BinaryTest, SecondCopyGetsStatusOne) {
  auto env = headlessEnv("lock");
  // The test process plays the first copy by holding the lock file itself. O_CREAT is needed
  // because no run has made the file yet.
  int fd = open((env["XDG_RUNTIME_DIR"] + "/TELVORA_GAMES_CLASS.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // LOCK_NB makes a lock held elsewhere fail the assertion at once instead of blocking the test.
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  env["QARN_FRAMES"] = "1";
  EXPECT_EQ(run(env).status, 1);
  // Closing the only descriptor releases the flock but leaves the file in place. The next run must
  // succeed, which shows that the lock decides and not the file's existence.
  close(fd);
  EXPECT_EQ(run(env).status, 0);
}

// A game folder of one start-up script (none when text is null).
std::string makeGame(const fs::path& folder, const char* text) {
  fs::create_directories(folder / "Script");
  // With a null text the Script folder still exists but is empty, so the run gets past the folder
  // and fails on the script.
  if (text) std::ofstream(folder / "Script" / "_system.zjs", std::ios::binary) << text;
  return folder.string();
}

// Holds an exclusive lock on a file, as a running copy does.
struct HeldLock {
  // fd is -1 when the file could not be opened or the lock was taken, so a test that depends on
  // the lock has to check fd first. Otherwise the lock lasts as long as the object.
  explicit HeldLock(const std::string& path) : fd(open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~HeldLock() {
    if (fd >= 0) close(fd);
  }
  int fd;
};

// The lock files below a folder, wherever the user folder puts them.
std::vector<std::string> lockFilesBelow(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // The error_code forms do not throw: a missing folder sets ec and gives an empty list. A failing
  // step ends the walk with what was found so far.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().filename() == "TELVORA_GAMES_CLASS.lock") out.push_back(it->path().string());
  return out;
}

// Each case starts from a working environment and the sample game, and its setUp spoils one thing.
// The run must then end with the expected status and print exactly one line that starts with the
// program's name and holds the expected phrase.
TEST_F(BinaryTest, EveryFailureSaysWhyOnOneLine) {
  // Lives outside the cases because the lock has to outlast the setUp call that takes it and still
  // be held while the program runs.
  std::unique_ptr<HeldLock> held;
  struct Case {
    const char* what;
    std::function<void(std::map<std::string, std::string>&, std::vector<std::string>&)> setUp;
    int status;
    const char* says;
  } cases[] = {
      {"another copy", [&](auto& env, auto&) {
         held = std::make_unique<HeldLock>(env["XDG_RUNTIME_DIR"] + "/TELVORA_GAMES_CLASS.lock");
       }, 1, "another copy is running"},
      // The environment's own line, not a second one.
      {"missing folder", [&](auto&, auto& args) { args = {file("no-such-game")}; }, 17, "\"" },
      {"no start-up script", [&](auto&, auto& args) { args = {makeGame(tmp_.path() / "empty", nullptr)}; }, 19,
       "no readable start-up script"},
      {"compile error", [&](auto&, auto& args) { args = {makeGame(tmp_.path() / "typo", "Wiat 1\n")}; }, 19,
       "_system.zjs does not compile: "},
      {"QARN_HEADLESS=yes", [&](auto& env, auto&) { env["QARN_HEADLESS"] = "yes"; }, 2, "QARN_HEADLESS must be 0 or 1"},
      {"QARN_HEADLESS=2", [&](auto& env, auto&) { env["QARN_HEADLESS"] = "2"; }, 2, "QARN_HEADLESS must be 0 or 1"},
      {"QARN_AUDIO_FRAMES=1000", [&](auto& env, auto&) { env["QARN_AUDIO_FRAMES"] = "1000"; }, 2,
       "QARN_AUDIO_FRAMES must be a power of two"},
      {"QARN_AUDIO_FRAMES=8192", [&](auto& env, auto&) { env["QARN_AUDIO_FRAMES"] = "8192"; }, 2,
       "QARN_AUDIO_FRAMES must be a number from 256 to 4096"},
      {"screenshot in a missing folder", [&](auto& env, auto&) { env["QARN_SCREENSHOT"] = file("none/shot.png"); }, 3,
       "cannot write the screenshot"},
      // A FIFO with no reader once held the exit for ever.
      {"screenshot onto a FIFO", [&](auto& env, auto&) {
         // The name must be stored before mkfifo uses it, so that the FIFO stands exactly where
         // the program will write.
         env["QARN_SCREENSHOT"] = file("shot.fifo");
         mkfifo(env["QARN_SCREENSHOT"].c_str(), 0600);
       }, 3, "cannot write the screenshot"},
      {"screenshot onto a device", [&](auto& env, auto&) { env["QARN_SCREENSHOT"] = "/dev/null"; }, 3,
       "cannot write the screenshot"},
      {"register dump onto a FIFO", [&](auto& env, auto&) {
         env["QARN_DUMP_REGISTERS"] = file("regs.fifo");
         mkfifo(env["QARN_DUMP_REGISTERS"].c_str(), 0600);
       }, 3, "cannot write the register dump"},
      {"unknown option", [&](auto&, auto& args) { args = {"--fast"}; }, 2, "unknown option --fast"},
      {"two folders", [&](auto&, auto& args) { args = {sample_, sample_}; }, 2, "usage: qarn"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A fresh folder for each case, so that what one case leaves behind cannot change the outcome
    // of the next.
    auto env = headlessEnv("case" + std::to_string(n++));
    env["QARN_FRAMES"] = "1";
    std::vector<std::string> args = {sample_};
    c.setUp(env, args);
    ProcessResult r = TESTrun(QARN_BINARY, args, env, 60);
    // Drops the lock of the "another copy" case as soon as its run is over; for the other cases it
    // does nothing.
    held.reset();
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.stderrText;
    // Counting newlines catches both a second message and a line that was never ended.
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << c.what << "\n" << r.stderrText;
    EXPECT_EQ(r.stderrText.rfind("qarn: ", 0), 0u) << c.what << "\n" << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << c.what << "\n" << r.stderrText;
  }
  // The compiler's own words reach the line.
  auto env = headlessEnv("typo-again");
  // makeGame writes the same script into the same folder as the case above; only the environment
  // is new.
  ProcessResult r = TESTrun(QARN_BINARY, {makeGame(tmp_.path() / "typo", "Wiat 1\n")}, env);
  EXPECT_NE(r.stderrText.find("[Wiat 1]"), std::string::npos) << r.stderrText;
  // The message must not carry a carriage return into the terminal line.
  EXPECT_EQ(r.stderrText.find('\r'), std::string::npos);
}

TEST_F(BinaryTest, HelpPrintsUsageAndSucceeds) {
  for (const char* option : {"--help", "-h"}) {
    ProcessResult r = run(headlessEnv("help"), {option});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.stdoutText.rfind("usage: qarn", 0), 0u) << r.stdoutText;
    // The help text has to mention 19, the status that a start without a usable script or lock
    // returns.
    EXPECT_NE(r.stdoutText.find("19"), std::string::npos) << r.stdoutText;
    EXPECT_TRUE(r.stderrText.empty()) << r.stderrText;
  }
}

// Without a usable runtime folder the lock lives in the user folder, and
// still keeps a second copy out.
TEST_F(BinaryTest, UnusableRuntimeFolderLocksInTheUserFolder) {
  struct Case {
    const char* what;
    std::function<void(std::map<std::string, std::string>&)> setUp;
  } cases[] = {
      {"unset", [](auto& env) { env.erase("XDG_RUNTIME_DIR"); }},
      {"missing", [&](auto& env) { env["XDG_RUNTIME_DIR"] = file("no-runtime"); }},
      {"relative", [](auto& env) { env["XDG_RUNTIME_DIR"] = "runtime"; }},
      {"a FIFO in its place", [](auto& env) {
         mkfifo((env["XDG_RUNTIME_DIR"] + "/TELVORA_GAMES_CLASS.lock").c_str(), 0600);
       }},
      {"a folder in its place", [](auto& env) {
         // A directory under the lock's own name cannot be opened for writing as a file.
         fs::create_directories(env["XDG_RUNTIME_DIR"] + "/TELVORA_GAMES_CLASS.lock");
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    auto env = headlessEnv("runtime" + std::to_string(n));
    // n is raised only here, after the line above has used it, so both folders of a case carry the
    // same number. A data folder of its own keeps earlier cases' lock files out of the count
    // below.
    env["XDG_DATA_HOME"] = file("data" + std::to_string(n++));
    env["QARN_FRAMES"] = "1";
    c.setUp(env);
    ProcessResult r = TESTrun(QARN_BINARY, {sample_}, env, 60);
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.stderrText;
    const auto locks = lockFilesBelow(env["XDG_DATA_HOME"]);
    ASSERT_EQ(locks.size(), 1u) << c.what;
    // Held until the end of this pass of the loop, so it covers the second run, and is released
    // before the next case.
    HeldLock other(locks[0]);
    ASSERT_GE(other.fd, 0);
    r = TESTrun(QARN_BINARY, {sample_}, env, 60);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.stderrText.find("another copy is running"), std::string::npos) << c.what << "\n" << r.stderrText;
  }
}

TEST_F(BinaryTest, NoLockAnywhereIsStatus19) {
  auto env = headlessEnv("nolock");
  // A regular file cannot have entries below it, so every path under "plain" fails to be created.
  // Unlike a read-only folder, this also holds when the tests run as root.
  std::ofstream(file("plain")) << "not a folder";
  env.erase("XDG_RUNTIME_DIR");
  env["XDG_DATA_HOME"] = file("plain/data");
  env["HOME"] = file("plain/home");
  ProcessResult r = TESTrun(QARN_BINARY, {sample_}, env, 60);
  EXPECT_EQ(r.status, 19);
  EXPECT_NE(r.stderrText.find("no single-copy lock could be made"), std::string::npos) << r.stderrText;
  // The message must also say which place was tried.
  EXPECT_NE(r.stderrText.find("plain"), std::string::npos) << r.stderrText;
}

TEST(ScreenshotTest, PngHoldsThePresentedPixels) {
  TempDir tmp;
  std::vector<uint32_t> img(800 * 600);
  // The multiplier spreads the index over all the bits, so swapped channels or shifted rows show
  // up as differences. Pixel 1 becomes 0xFF3779B1 and must come back as the bytes 37, 79, B1.
  // Alpha is forced to full because the file is read back without it.
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u;
  std::string path = (tmp.path() / "p.png").string();
  ASSERT_TRUE(HOSTwritePng(path, img.data(), 800, 600));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Three bytes a pixel: the check expects rows of 8-bit red, green and blue with no alpha byte.
  std::vector<png_byte> row(800 * 3);
  // Like ok in readPngSize, it is read after a possible longjmp and so has to be volatile.
  volatile bool same = true;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    for (int y = 0; y < 600; ++y) {
      png_read_row(png, row.data(), nullptr);
      for (int x = 0; x < 800; ++x) {
        uint32_t p = img[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)];
        const png_byte* px = &row[static_cast<size_t>(x) * 3];
        if (px[0] != ((p >> 16) & 0xFF) || px[1] != ((p >> 8) & 0xFF) || px[2] != (p & 0xFF)) same = false;
      }
    }
  } else {
    // Reached when libpng jumps back on an error, so an unreadable file fails the test instead of
    // passing with the initial true.
    same = false;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  EXPECT_TRUE(same);
}

TEST(ScreenshotTest, OnlyRegularFilesAreWritten) {
  TempDir tmp;
  std::vector<uint32_t> img(8 * 8, 0xFF102030u);
  const std::string fifo = (tmp.path() / "p.fifo").string();
  // Without this assertion a failed mkfifo would leave no FIFO at the path, and the write below
  // would test an ordinary new file.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(HOSTwritePng(fifo, img.data(), 8, 8));  // at once: no reader is waited for
  EXPECT_FALSE(HOSTwritePng("/dev/null", img.data(), 8, 8));
  // A longer file in the way is replaced whole.
  const std::string path = (tmp.path() / "p.png").string();
  // 100000 bytes are far more than an 8 by 8 picture of one colour needs. If the old file were
  // overwritten without being cut, its tail would keep the size above the 1000 checked below.
  std::ofstream(path) << std::string(100000, 'x');
  ASSERT_TRUE(HOSTwritePng(path, img.data(), 8, 8));
  const std::string bytes = TESTreadFile(path);
  EXPECT_LT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.compare(0, 4, "\x89PNG"), 0);
}

}  // namespace
