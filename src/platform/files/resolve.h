// Resource kinds and path resolution: a short name and a kind become the
// path of an existing archive entry or disk file, by the folders and
// extensions of the resource-kind table. Also the path-cutting helpers.
#pragma once
#include <cstdint>

struct FileKindRec {
  const char* kind;
  const char* folder;
  const char* extension;  // null: the name keeps its own extension
};

inline constexpr int FileKindRows = 46;
extern const FileKindRec FileKindTable[FileKindRows + 1];

// Request flags of FILEresolve.
inline constexpr uint32_t ResolveArchives = 0x100;
inline constexpr uint32_t ResolveAlternate = 0x1000000;
// Result flags.
inline constexpr uint32_t ResolvedInArchive = 0x100;
inline constexpr uint32_t ResolvedScrambled = 0x200;
inline constexpr uint32_t ResolvedByKind = 0x10000;
inline constexpr uint32_t ResolvedAlternate = 0x1000000;

int FILEresolve(char* out, uint32_t outSize, uint32_t* outFlags, const char* name, const char* kind, uint32_t flags);
int FILEresolveA(char* out, uint32_t outSize, uint32_t* outFlags, const char* name, const char* kind, uint32_t flags);

// The existence test resolution runs for each candidate (FILEexistsA unless
// replaced; null restores it). After a hit it reads FileOpenInArchive and
// FileOpenScrambled.
using ResolveProbe = int (*)(const char* candidate, int searchArchives, int tryAlternate);
void FILEsetResolveProbe(ResolveProbe probe);

// Pointer to the extension (after its dot), or to the terminator.
const char* PATHextA(const char* path);
// Pointer to the file-name part (after the last ':' or '\').
const char* PATHfileA(const char* path);
// The last separator (':', '\', '.') before end that starts a run followed by
// a name character, or start.
const char* PATHlastSepA(const char* end, const char* start);
