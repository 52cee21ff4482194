// The qarn program as a player or a test harness runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/host/host.h"
#include "support/engine_fixture.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

class BinaryTest : public ::testing::Test {
 protected:
  std::map<std::string, std::string> headlessEnv(const std::string& tag) {
    fs::create_directories(tmp_.path() / tag);
    return TESTheadlessEnv((tmp_.path() / tag).string());
  }
  std::string file(const std::string& name) { return (tmp_.path() / name).string(); }
  ProcessResult run(std::map<std::string, std::string> env, std::vector<std::string> args = {}) {
    if (args.empty()) args.push_back(sample_);
    return TESTrun(QARN_BINARY, args, env);
  }
  TempDir tmp_;
  std::string sample_ = std::string(QARN_SOURCE_DIR) + "/sample";
};

bool readPngSize(const std::string& path, unsigned* w, unsigned* h) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  volatile bool ok = false;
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
    auto env = headlessEnv("run" + std::to_string(i));
    env["QARN_FRAMES"] = "60";
    env["QARN_SCREENSHOT"] = file("shot" + std::to_string(i) + ".png");
    env["QARN_DUMP_REGISTERS"] = file("regs" + std::to_string(i) + ".txt");
    ProcessResult r = run(env);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    shots[i] = TESTreadFile(env["QARN_SCREENSHOT"]);
    dumps[i] = TESTreadFile(env["QARN_DUMP_REGISTERS"]);
    unsigned w = 0, h = 0;
    ASSERT_TRUE(readPngSize(env["QARN_SCREENSHOT"], &w, &h));
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    EXPECT_EQ(std::count(dumps[i].begin(), dumps[i].end(), '\n'), 5000);
    EXPECT_EQ(dumps[i].compare(0, 4, "0 0\n"), 0);
  }
  EXPECT_FALSE(shots[0].empty());
  EXPECT_EQ(shots[0], shots[1]);
  EXPECT_EQ(dumps[0], dumps[1]);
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
  size_t before = std::distance(fs::directory_iterator(tmp_.path()), fs::directory_iterator());
  ASSERT_EQ(run(quiet).status, 0);
  size_t after = std::distance(fs::directory_iterator(tmp_.path()), fs::directory_iterator());
  EXPECT_EQ(before, after);
}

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
  env["QARN_FRAMES"] = "many";
  EXPECT_EQ(run(env).status, 2);
}

TEST_F(BinaryTest, SecondCopyGetsStatusOne) {
  auto env = headlessEnv("lock");
  int fd = open((env["XDG_RUNTIME_DIR"] + "/TELVORA_GAMES_CLASS.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  env["QARN_FRAMES"] = "1";
  EXPECT_EQ(run(env).status, 1);
  close(fd);
  EXPECT_EQ(run(env).status, 0);
}

TEST(ScreenshotTest, PngHoldsThePresentedPixels) {
  TempDir tmp;
  std::vector<uint32_t> img(800 * 600);
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u;
  std::string path = (tmp.path() / "p.png").string();
  ASSERT_TRUE(HOSTwritePng(path, img.data(), 800, 600));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(800 * 3);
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
    same = false;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  EXPECT_TRUE(same);
}

}  // namespace
