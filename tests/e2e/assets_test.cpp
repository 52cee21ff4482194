// The sample game's files: the generator re-run into a temporary folder
// reproduces what is committed (pictures pixel for pixel, other files byte
// for byte, sounds and the movie to their lengths); the music carries its
// loop points; the opening movie plays through the movie command; every
// text file survives a round trip through CP932, and every module compiles
// without a message.
#include <gtest/gtest.h>
#include <iconv.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/display/surfaces.h"
#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/files/fbx.h"
#include "platform/movie/decoder.h"
#include "platform/movie/movie.h"
#include "platform/sound/dsl.h"
#include "platform/sound/ogg_module.h"
#include "platform/sound/sound.h"
#include "scene/sound/music.h"
#include "scene/sound/pcm_channels.h"
#include "shared/clock.h"
#include "support/compile_view.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/sample_copy.h"
#include "support/script_harness.h"
#include "support/sound_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(QARN_SOURCE_DIR) / "sample";

std::vector<uint8_t> bytesOf(const fs::path& p) {
  const std::string s = TESTreadHostFile(p.string());
  return {s.begin(), s.end()};
}

// A PNG's pixels (0xAARRGGBB) with its size in front; empty when it does not
// decode. Wrapped pictures are expanded first.
std::vector<uint32_t> pixelsOf(std::vector<uint8_t> bytes) {
  if (FBXisWrapper(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    std::vector<uint8_t> plain(FBXgetSize(bytes.data(), static_cast<uint32_t>(bytes.size())));
    if (FBXdecode(plain.data(), bytes.data(), static_cast<uint32_t>(bytes.size())) != 1) return {};
    bytes = std::move(plain);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> out(2 + static_cast<size_t>(image.width) * image.height);
  out[0] = image.width;
  out[1] = image.height;
  if (!png_image_finish_read(&image, nullptr, out.data() + 2, 0, nullptr)) return {};
  return out;
}

// Frames of an Ogg Vorbis file (0 when it does not decode).
size_t oggFrames(const std::vector<uint8_t>& bytes) {
  int channels = 1;
  const std::vector<int16_t> pcm = TESToggDecode(bytes, &channels);
  return pcm.size() / static_cast<size_t>(std::max(channels, 1));
}

bool contains(const std::vector<uint8_t>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Pictures and sound frames of a movie, decoded whole.
struct MovieCount {
  int pictures = 0, width = 0, height = 0;
  size_t soundFrames = 0;
};
MovieCount countMovie(const std::vector<uint8_t>& bytes) {
  MovieCount c;
  MovieSource source;
  if (!source.openMemory(bytes.data(), bytes.size()) || !source.enableAudio(44100)) return c;
  c.width = source.videoWidth();
  c.height = source.videoHeight();
  while (source.readMore() || !source.pictures.empty() || !source.audio.empty()) {
    c.pictures += static_cast<int>(source.pictures.size());
    c.soundFrames += source.audio.size() / 2;
    source.clearOutput();
    if (source.atEnd()) break;
  }
  return c;
}

class SampleAssets : public EngineTest {
 protected:
  static void SetUpTestSuite() {
    out_ = new TempDir;
    const ProcessResult r = TESTrun(QARN_SAMPLE_ASSETS, {out_->str()}, {}, 280);
    status_ = r.status;
    errors_ = r.stderrText;
  }
  static void TearDownTestSuite() {
    delete out_;
    out_ = nullptr;
  }
  static TempDir* out_;
  static int status_;
  static std::string errors_;
};
TempDir* SampleAssets::out_ = nullptr;
int SampleAssets::status_ = -1;
std::string SampleAssets::errors_;

TEST_F(SampleAssets, TheGeneratorReproducesEveryCommittedFile) {
  ASSERT_EQ(status_, 0) << errors_;
  int pictures = 0, others = 0;
  for (const auto& e : fs::recursive_directory_iterator(out_->path())) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), out_->path());
    SCOPED_TRACE(rel.string());
    const fs::path committed = kSample / rel;
    ASSERT_TRUE(fs::exists(committed)) << "generated but not committed";
    const std::string ext = rel.extension().string();
    const std::vector<uint8_t> made = bytesOf(e.path()), kept = bytesOf(committed);
    if (ext == ".png" || ext == ".FBX") {
      const std::vector<uint32_t> a = pixelsOf(made), b = pixelsOf(kept);
      ASSERT_FALSE(a.empty());
      EXPECT_TRUE(a == b) << "pictures differ";
      ++pictures;
    } else if (ext == ".ogg") {
      EXPECT_GT(oggFrames(made), 0u);
      EXPECT_EQ(oggFrames(made), oggFrames(kept));
    } else if (ext == ".mpg") {
      const MovieCount a = countMovie(made), b = countMovie(kept);
      EXPECT_EQ(a.pictures, b.pictures);
      EXPECT_EQ(a.soundFrames, b.soundFrames);
    } else {
      EXPECT_TRUE(made == kept) << "bytes differ";
      ++others;
    }
  }
  EXPECT_GT(pictures, 0);
  EXPECT_GT(others, 0);
}

TEST_F(SampleAssets, SoundsAndTheMovieHaveTheirLengths) {
  // Frames at each file's rate: the tones and the music at 44100 Hz.
  const std::map<std::string, size_t> ogg = {{"SEcmove", 2205},      {"SEok", 8379},      {"SEcancel", 8379},
                                             {"bgm_title", 529200}, {"bgm_town", 441000}, {"bgm_evening", 705600}};
  for (const auto& [name, frames] : ogg) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = bytesOf(kSample / "Sound" / (name + ".ogg"));
    EXPECT_EQ(oggFrames(bytes), frames);
    if (name.rfind("bgm_", 0) == 0) {
      EXPECT_TRUE(contains(bytes, "LOOPSTART=0"));
      EXPECT_TRUE(contains(bytes, "LOOPLENGTH=" + std::to_string(frames)));
    }
  }
  // The effects are 16-bit mono WAV at 22050 Hz: the data chunk follows a
  // 44-byte header.
  const std::map<std::string, double> wav = {{"SE001", 1.6}, {"SE002", 2.0}, {"SE003", 0.45},
                                             {"SE004", 1.0}, {"SE005", 2.8}, {"amb_evening", 6.0}};
  for (const auto& [name, seconds] : wav) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = bytesOf(kSample / "Sound" / (name + ".wav"));
    ASSERT_GT(bytes.size(), 46u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes.size() - 46, static_cast<size_t>(seconds * 22050) * 2);
  }
  const MovieCount movie = countMovie(bytesOf(kSample / "Movie/opening.mpg"));
  EXPECT_EQ(movie.width, 320);
  EXPECT_EQ(movie.height, 240);
  EXPECT_EQ(movie.pictures, 75);
  EXPECT_NEAR(static_cast<double>(movie.soundFrames), 3.0 * 44100, 1152);
}

// The opening through the movie command on a cell: it runs for its three
// seconds and shows the logo, bright over the darker sky, at its middle.
TEST_F(SampleAssets, TheOpeningMoviePlaysOnACell) {
  TempDir game;
  SAMPLEcopy(game);
  TESTwriteSources(game.str(), {{"movie_check.zjs", R"(SMake 150, 320, 240
CMake 300, 150, 0, 0, 320, 240, 0, 0, 0, 5
MovieS 0, 0, "opening", 300, 0, 0, 320, 240, 1, 0
Wait 1000
)"}});
  int endFrame = -1;
  uint32_t logo = 0, sky = 0;
  auto level = [](uint32_t px) { return ((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF); };
  ScriptRunOptions o;
  o.frames = 120;
  o.main = "movie_check.zjs";
  o.gameFolder = game.str();
  o.afterStart = [] { MOVinit(); };
  o.afterFrame = [&](int frame) {
    HOSTclock().advance(40);
    MOVsync(0);
    MOVpollEvents();
    if (endFrame < 0 && !MovieSlotTable[0].running) endFrame = frame;
    if (frame == 40) {
      const SurfRec* s = SURFget(150);
      const uint8_t* p = DXGLlock(150, 1);
      ASSERT_TRUE(s && p);
      // The brightest pixel of the logo's row against the sky above it.
      for (int x = 0; x < 320; ++x) {
        uint32_t v;
        std::memcpy(&v, p + 104 * s->pitch + x * 4, 4);
        logo = std::max(logo, level(v));
      }
      std::memcpy(&sky, p + 10 * s->pitch + 160 * 4, 4);
    }
  };
  const ScriptRunResult r = TESTrunScripts({}, o);
  MOVclose(-1);
  MOVterm();
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_NEAR(endFrame, 75, 3);
  EXPECT_GT(logo, 600u);
  EXPECT_LT(level(sky), 250u);
}

// The names the scripts use reach the generated files: the chime's WAV (no
// Ogg of that name is left to shadow it), the ambient WAV, loaded and then
// played as a loop, and the music.
TEST_F(SampleAssets, TheScriptsNamesFindTheNewSounds) {
  TempDir game;
  SAMPLEcopy(game);
  TESTwriteSources(game.str(), {{"sound_check.zjs", R"(PcmPlay 8, "SE001", -1, 0, 100, 100
PcmLoad 9, "amb_evening"
PcmLPlay 9, "amb_evening", 0, -1, 100, 100
MPlay 0, "bgm_town", 0, -1, 100, 100
Wait 1000
)"}});
  HOSTsetAudioBackend(AudioBackend::Manual);
  ScriptRunOptions o;
  o.frames = 2;
  o.main = "sound_check.zjs";
  o.gameFolder = game.str();
  o.afterStart = [] {
    ASSERT_EQ(DSLcreate(&HOSTvideo(), 0x800), 1);
    SoundAvailable = 1;
    OGGstartup();
  };
  bool playing = false;
  o.afterFrame = [&](int) {
    uint32_t status = 0;
    playing = DSLgetStatus(9, &status) && (status & SoundStatePlaying);
  };
  const ScriptRunResult r = TESTrunScripts({}, o);
  EXPECT_TRUE(r.started) << r.logText();
  EXPECT_TRUE(playing);
  EXPECT_STREQ(PcmChannelTable[8].path, "Sound\\SE001.WAV");
  EXPECT_STREQ(PcmChannelTable[9].path, "Sound\\amb_evening.WAV");
  EXPECT_STREQ(MusicState.path, "Sound\\bgm_town.ogg");
  OGGshutdown();
  DSLrelease();
  HOSTsetAudioBackend(AudioBackend::Automatic);
}

// Every text file of the game as checked out: Shift-JIS that converts to
// Unicode and back unchanged.
TEST(SampleText, EveryTextFileRoundTripsThroughCP932) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kSample / "Script"))
    if (e.path().extension() == ".zjs") files.push_back(e.path());
  for (const auto& e : fs::directory_iterator(kSample / "Dat"))
    if (e.is_regular_file()) files.push_back(e.path());
  for (const auto& e : fs::directory_iterator(kSample))
    if (e.is_directory() && fs::exists(e.path() / "README.txt")) files.push_back(e.path() / "README.txt");
  if (fs::exists(kSample / "README.txt")) files.push_back(kSample / "README.txt");
  ASSERT_GT(files.size(), 10u);
  auto convert = [](const std::string& in, const char* to, const char* from, bool* ok) {
    iconv_t cd = iconv_open(to, from);
    std::string out(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = out.data();
    size_t left = in.size(), room = out.size();
    *ok = cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && left == 0;
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    out.resize(out.size() - room);
    return out;
  };
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    const std::string text = TESTreadHostFile(f.string());
    bool there = false, back = false;
    const std::string unicode = convert(text, "UTF-8", "CP932", &there);
    ASSERT_TRUE(there) << "not CP932";
    EXPECT_EQ(convert(unicode, "CP932", "UTF-8", &back), text);
    EXPECT_TRUE(back);
  }
}

TEST(SampleText, EveryModuleCompilesWithoutAMessage) {
  int modules = 0;
  for (const auto& e : fs::directory_iterator(kSample / "Script")) {
    if (e.path().extension() != ".zjs") continue;
    SCOPED_TRACE(e.path().filename().string());
    const CompileView v = TESTcompile(TESTreadHostFile(e.path().string()));
    EXPECT_TRUE(v.ok);
    std::string log;
    for (const std::string& line : v.log) log += line + "\n";
    EXPECT_TRUE(v.log.empty()) << log;
    ++modules;
  }
  EXPECT_GT(modules, 0);
}

}  // namespace
