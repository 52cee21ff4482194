// Sound names: the class a name belongs to and the file it resolves to under
// the class's format level. Names are Shift-JIS: separators, dots and letters
// are found pair-aware, so a trail byte 0x5C is no folder separator.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int SoundPathBytes = 260;

// Sound formats by rank; only 4 and 3 have a player.
enum : int32_t { SoundFormatNone = 0, SoundFormatDA = 1, SoundFormatMID = 2, SoundFormatWAV = 3, SoundFormatOgg = 4 };
inline constexpr int SoundFormatCount = 5;

// The text after the last "\" or ":".
const char* SNDfileNamePart(const char* path);
// The text after the file name's last ".", or null when it has none.
const char* SNDextensionOf(const char* path);
// The format an extension names ("ogg", "WAV", "MID", "DA", any case), else 0.
int32_t SNDformatOfExtension(const char* ext);
// True when the file name begins with "SE", any case.
bool SNDisSeName(const char* path);
// Compares at most n bytes, folding ASCII letters outside double-byte characters.
bool SNDsameText(const char* a, const char* b, size_t n);
// Replaces the extension of `path` (its file name gains a "." when it has
// none) in place; false when the result would not fit.
bool SNDreplaceExtension(char* path, const char* ext);

// Finds the file a sound name means for format level `level` (0-4): a bare
// name is tried under "Sound" first, an extension-less or missing one with
// "ogg", "WAV", "MID" by level. Writes the path found into `out` and returns
// its format; 0 when nothing (or a file of another kind) was found.
int32_t SNDresolveSoundFile(const char* name, int level, char out[SoundPathBytes]);
