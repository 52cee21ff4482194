/*
 * Turns a sound name into the path of an existing file and the number of its format.
 * SNDresolveSoundFile builds a candidate path in a local buffer, tryCandidate swaps extensions in
 * that buffer until a file exists, and the format is then read back from the extension the buffer
 * ended with. The text helpers walk from the start, because a Shift-JIS trail byte can only be
 * told from a plain character by what precedes it.
 */
#include "scene/sound/sound_names.h"

#include <cstring>

#include "platform/files/fileio.h"
#include "platform/sound/ogg_module.h"
#include "shared/debuglog.h"
#include "shared/sjis.h"

namespace {

constexpr uint32_t kSoundLog = 0x7000000;

char fold(unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }

// The first byte after the last separator at or after `from`, walking pairs.
const char* afterLast(const char* from, const char* separators) {
  const char* part = from;
  for (const char* p = from; *p;) {
    const auto c = static_cast<unsigned char>(*p);
    // A lead byte directly before the terminator counts as a single byte; skipping two there would
    // carry the walk past the end.
    if (SJISisLead(c) && p[1]) {
      p += 2;
      continue;
    }
    ++p;
    if (std::strchr(separators, c)) part = p;
  }
  return part;
}

bool exists(const char* path, int32_t format) {
  return format == SoundFormatOgg ? OGGfileExists(path) != 0 : FILEexistsA(path, 1, 1) != 0;
}

// Tries one candidate: as it is when it names an extension (or is empty),
// else with the extensions the level allows.
int32_t tryCandidate(char* w, int level) {
  // A name whose own extension exists is accepted whatever the level. When it does not, the loop
  // below still replaces the extension: at level 3, a.ogg goes on to a.WAV and a.MID.
  if ((SNDextensionOf(w) || !*w) && FILEexistsA(w, 1, 1)) return 1;
  static const struct {
    const char* ext;
    int32_t format;
  } kTries[] = {{"ogg", SoundFormatOgg}, {"WAV", SoundFormatWAV}, {"MID", SoundFormatMID}};
  for (const auto& t : kTries) {
    if (level != 0 && level < t.format) continue;
    if (SNDreplaceExtension(w, t.ext) && exists(w, t.format)) return 1;
  }
  return 0;
}

}  // namespace

const char* SNDfileNamePart(const char* path) { return afterLast(path, "\\:"); }

const char* SNDextensionOf(const char* path) {
  const char* name = SNDfileNamePart(path);
  const char* ext = afterLast(name, ".");
  return ext == name ? nullptr : ext;
}

int32_t SNDformatOfExtension(const char* ext) {
  if (!ext) return SoundFormatNone;
  static const char* const kNames[] = {nullptr, "DA", "MID", "WAV", "ogg"};
  for (int32_t f = SoundFormatDA; f < SoundFormatCount; ++f)
    if (std::strlen(ext) == std::strlen(kNames[f]) && SNDsameText(ext, kNames[f], 4)) return f;
  return SoundFormatNone;
}

bool SNDisSeName(const char* path) { return SNDsameText(SNDfileNamePart(path), "SE", 2); }

bool SNDsameText(const char* a, const char* b, size_t n) {
  bool trail = false;
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    // Trail bytes must match exactly, since one may have the value of an ASCII letter and folding
    // it would make two different characters equal.
    if (trail ? ca != cb : fold(ca) != fold(cb)) return false;
    if (ca == 0) return true;
    trail = !trail && SJISisLead(ca);
  }
  return true;
}

bool SNDreplaceExtension(char* path, const char* ext) {
  const char* old = SNDextensionOf(path);
  // Without an extension the stem includes the terminator, which the dot then overwrites: "a"
  // gives 2, the same as "a.mid".
  const size_t stem = old ? static_cast<size_t>(old - path) : std::strlen(path) + 1;
  if (stem + std::strlen(ext) >= SoundPathBytes) return false;
  path[stem - 1] = '.';
  std::strcpy(path + stem, ext);
  return true;
}

int32_t SNDresolveSoundFile(const char* name, int level, char out[SoundPathBytes]) {
  const char* b = name ? name : "";
  char w[SoundPathBytes];
  bool found = false;
  // "Sound\" + name, only for a name without a folder; a path that does not
  // fit does not exist.
  if (SNDfileNamePart(b) == b && std::strlen(b) + 6 < SoundPathBytes) {
    std::memcpy(w, "Sound\\", 6);
    std::strcpy(w + 6, b);
    found = tryCandidate(w, level);
  }
  if (!found && std::strlen(b) < SoundPathBytes) {
    std::strcpy(w, b);
    found = tryCandidate(w, level);
  }
  if (!found) {
    if (*b) SYSdebugLog(0, kSoundLog, "Sound Load Error:[%s]\n", b);
    return SoundFormatNone;
  }
  const int32_t format = SNDformatOfExtension(SNDextensionOf(w));
  // The caller's buffer is written only for a known format, so it holds no path when the result is
  // 0.
  if (format != SoundFormatNone) std::memcpy(out, w, SoundPathBytes);
  return format;
}
