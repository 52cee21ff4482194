/*
 * Turns a loose game folder into archives in place, and writes a one-picture add-on archive.
 * Packing first reads and converts the files into maps held in memory, sorted by entry name. It
 * then builds and writes the archives from those maps, and the loose originals go only after the
 * last archive is written. One turn counter runs through all the archive building of a call, so
 * scrambled and plain entries alternate across nested and neighbouring archives. Both public
 * functions set the key mode and the start key before they build anything.
 */
#include "e2e/e2e_archive.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/files/scramble.h"
#include "platform/files/scramble_settings.h"
#include "script/compiled_image.h"
#include "script/compiler/compiler.h"
#include "support/fbx_encoder.h"
#include "support/fpk_writer.h"
#include "support/picture_writer.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t EntryNameMax = 12;

using Files = std::map<std::string, std::vector<uint8_t>>;  // entry name -> bytes

// An archive of one folder: names of up to 12 bytes go in as they are; a
// longer one goes into a nested archive whose prefix carries its head (up to
// its first '_' where that leaves 12 bytes, else what is over 12).
FpkWriter folderArchive(const std::string& prefix, const Files& files, int* scrambleTurn) {
  FpkWriter w(prefix);
  std::map<std::string, Files> heads;
  for (const auto& [name, bytes] : files) {
    if (name.size() <= EntryNameMax) {
      // Even turns go in plain and odd ones scrambled. The counter belongs to the caller, so the
      // alternation carries on into nested archives and the next folder.
      w.add(name, bytes, (*scrambleTurn)++ % 2 == 1);
      continue;
    }
    size_t cut = name.find('_');
    // The head ends at index cut, inclusive. "bgm_evening.ogg" splits after the '_' into "bgm_"
    // and "evening.ogg" (11 bytes). "bgm_longtitle.ogg" would leave 13 bytes, so cut becomes 17 -
    // 12 - 1 = 4, giving "bgm_l" and "ongtitle.ogg".
    if (cut == std::string::npos || name.size() - (cut + 1) > EntryNameMax) cut = name.size() - EntryNameMax - 1;
    heads[name.substr(0, cut + 1)][name.substr(cut + 1)] = bytes;
  }
  int n = 0;
  // Each rest is at most 12 bytes, so the recursive call finds nothing to split and nesting stops
  // one level down.
  for (const auto& [head, rest] : heads) w.nest("N" + std::to_string(n++) + ".FPK", folderArchive(head, rest, scrambleTurn));
  return w;
}

// False when the source does not compile or yields no image; *image is then left as it was.
bool compileScript(const std::vector<uint8_t>& source, std::vector<uint8_t>* image) {
  SCRinitCompiler();
  auto context = std::make_unique<CompilerContext>();
  std::vector<char> text(source.begin(), source.end());
  // data() of an empty vector may be null, so an empty source gets one byte to point at. The
  // length passed on is still source.size(), that is 0.
  if (text.empty()) text.push_back(0);
  if (SCRcompile(context.get(), 0, text.data(), static_cast<uint32_t>(source.size())) != 1) return false;
  uint32_t size = 0;
  uint8_t* block = SCRbuildImage(*context, &size);
  if (!block) return false;
  image->assign(block, block + size);
  std::free(block);
  return true;
}

std::vector<uint8_t> bytesOf(const fs::path& p) {
  const std::string s = TESTreadHostFile(p.string());
  return {s.begin(), s.end()};
}

// A voice file: NN_NNNNN and an extension.
bool isVoice(const std::string& name) {
  // "01_00012.ogg" passes. The length test comes first because it guards the fixed indexes; ten
  // bytes leave at least one character after the dot.
  if (name.size() < 10 || name[2] != '_' || name[8] != '.') return false;
  for (size_t i : {0, 1, 3, 4, 5, 6, 7})
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

bool isPicture(const std::string& name) {
  const std::string ext = fs::path(name).extension().string();
  return ext == ".png" || ext == ".PNG" || ext == ".bmp" || ext == ".BMP";
}

}  // namespace

// *error should be empty on entry, since the fallback reason is written only then. On failure the
// loose files are all still there.
bool E2EpackSample(const std::string& folder, std::string* error) {
  const fs::path root(folder);
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  Files scripts, dat, graph, sounds, voices, music;
  std::vector<fs::path> packed;
  auto each = [&](const char* sub, auto&& take) {
    if (!fs::is_directory(root / sub)) return true;
    for (const auto& e : fs::directory_iterator(root / sub)) {
      const std::string name = e.path().filename().string();
      if (!e.is_regular_file() || name == "README.txt") continue;
      if (!take(name, bytesOf(e.path()))) return false;
      // Reached for each file that take accepted, stored or not; this is how ScrBin's files leave
      // the folder without being packed.
      packed.push_back(e.path());
    }
    return true;
  };
  // The && chain stops at the first failure, before anything has been written or removed.
  const bool read =
      each("Script", [&](const std::string& name, const std::vector<uint8_t>& b) {
        if (fs::path(name).extension() != ".zjs") return true;
        std::vector<uint8_t> image;
        if (!compileScript(b, &image)) {
          *error = "Script/" + name + " does not compile";
          return false;
        }
        scripts[fs::path(name).stem().string() + ".zjx"] = image;
        return true;
      }) &&
      // A compiled file left beside the game would stand over the archive's.
      each("ScrBin", [](const std::string&, const std::vector<uint8_t>&) { return true; }) &&
      each("Dat", [&](const std::string& name, const std::vector<uint8_t>& b) { return dat.emplace(name, b), true; }) &&
      each("Graph", [&](const std::string& name, const std::vector<uint8_t>& b) {
        // Every other picture wrapped, under the name the wrapper takes.
        if (isPicture(name) && graph.size() % 2 == 1)
          graph[fs::path(name).stem().string() + ".FBX"] = FBXencode(b);
        else
          graph[name] = b;
        return true;
      }) &&
      each("Sound", [&](const std::string& name, const std::vector<uint8_t>& b) {
        if (isVoice(name)) voices[name] = b;
        else if (name.rfind("bgm_", 0) == 0) music[name] = b;
        else sounds[name] = b;
        return true;
      });
  if (!read) return false;
  int turn = 0;
  FpkWriter sys;
  sys.nest("SCR.FPK", folderArchive("ScrBin\\", scripts, &turn)).nest("DAT.FPK", folderArchive("Dat\\", dat, &turn));
  // A braced list is evaluated left to right, so the turn counter moves through the folders in a
  // fixed order.
  const std::pair<const char*, FpkWriter> archives[] = {
      {"QARN_Sys.fpk", sys},
      {"QARN_Grp.fpk", folderArchive("Graph\\", graph, &turn)},
      {"QARN_Snd.fpk", folderArchive("Sound\\", sounds, &turn)},
      {"QARN_Vo1.fpk", folderArchive("Sound\\", voices, &turn)},
      {"QARN_Bgm.fpk", folderArchive("Sound\\", music, &turn)},
  };
  for (const auto& [name, w] : archives) {
    std::vector<uint8_t> bytes;
    if (!w.build(&bytes, error) || !TESTwriteFile((root / name).string(), bytes)) {
      if (error->empty()) *error = std::string("cannot write ") + name;
      return false;
    }
  }
  for (const fs::path& p : packed) fs::remove(p);
  return true;
}

bool E2EaddOn(const std::string& folder, const std::string& picture, int width, int height,
              const std::vector<uint32_t>& pixels) {
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  int turn = 0;
  // Both forms, so that the add-on stands over a wrapped or a plain base
  // picture alike (a wrapped one is looked for first).
  const std::vector<uint8_t> png = PNGTfromPixels(width, height, pixels);
  // The map sorts "title.FBX" before "title.png", so with turn starting at 0 the wrapped form goes
  // in plain and the PNG scrambled.
  const Files one = {{picture + ".png", png}, {picture + ".FBX", FBXencode(png)}};
  return folderArchive("Graph\\", one, &turn).write((fs::path(folder) / "QARN_AD1.fpk").string());
}
