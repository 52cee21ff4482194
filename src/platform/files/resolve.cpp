/*
 * Finds what a short resource name and a kind stand for by building candidate paths in a fixed
 * order and returning the first one the probe accepts. FILEresolveA splits the name, takes one of
 * three routes (drive, leading separator, relative) and leaves each through finish, which fills
 * the caller's buffer. Search keeps the archive bits of a hit and, for relative names, the path to
 * report on failure. Text is CP932, so scans run forward by whole characters. The probe and the
 * FileOpen flags are globals used here without a lock.
 */
#include "platform/files/resolve.h"

#include <cstring>
#include <string>

#include "shared/environment.h"
#include "platform/files/fileio.h"
#include "shared/sjis.h"

// Rows of one kind are tried from top to bottom, so their order is the priority: Graph prefers
// .FBX to .PNG. ScrBin has no row with a null extension, so its rows always replace the name's
// own. The row with the empty kind serves callers that pass none; the null row ends the loop.
const FileKindRec FileKindTable[FileKindRows + 1] = {
    {"Script", "", nullptr},        {"Script", "Script\\", nullptr}, {"Script", "Script\\", ".FBX"},
    {"Script", "Script\\", ".ZJS"}, {"Script", "Script\\", ".ZJH"},  {"Script", "Script\\", ".ZJI"},
    {"ScrBin", "ScrBin\\", ".FBX"}, {"ScrBin", "ScrBin\\", ".ZJX"},  {"ScrBin", "ScrBin\\", ".IPT"},
    {"Graph", "", nullptr},         {"Graph", "Graph\\", nullptr},   {"Graph", "Graph\\", ".FBX"},
    {"Graph", "Graph\\", ".BMP"},   {"Graph", "Graph\\", ".PNG"},    {"Graph", "Graph\\", ".DDS"},
    {"Sound", "", nullptr},         {"Sound", "Sound\\", nullptr},   {"Sound", "Sound\\", ".WAV"},
    {"Sound", "Sound\\", ".OGG"},   {"BGM", "", nullptr},            {"BGM", "Sound\\", nullptr},
    {"BGM", "Sound\\", ".WAV"},     {"BGM", "Sound\\", ".OGG"},      {"SE", "", nullptr},
    {"SE", "Sound\\", nullptr},     {"SE", "Sound\\", ".WAV"},       {"SE", "Sound\\", ".OGG"},
    {"Voice", "", nullptr},         {"Voice", "Sound\\", nullptr},   {"Voice", "Sound\\", ".WAV"},
    {"Voice", "Sound\\", ".OGG"},   {"Movie", "", nullptr},          {"Movie", "Movie\\", nullptr},
    {"Movie", "Movie\\", ".MPG"},   {"Movie", "Movie\\", ".MPE"},    {"Movie", "Movie\\", ".MPA"},
    {"Movie", "Movie\\", ".MPEG"},  {"Movie", "Movie\\", ".AVI"},    {"Movie", "Movie\\", ".WMV"},
    {"Dat", "", nullptr},           {"Dat", "Dat\\", nullptr},       {"Dat", "Dat\\", ".FBX"},
    {"Dat", "Dat\\", ".DAT"},       {"Dat", "Dat\\", ".TXT"},        {"Dat", "Dat\\", ".CPD"},
    {"", "", nullptr},              {nullptr, nullptr, nullptr},
};

namespace {

ResolveProbe probe = FILEexistsA;

constexpr size_t MaxPath = 259;

inline bool isSep(char c) { return c == ':' || c == '\\' || c == '.'; }

// Steps one character: a lead byte with a trail byte is two, else one.
inline const char* step(const char* p) {
  // A CP932 trail byte can be 0x5C, the code of '\'; in 83 5C it is half a character, not a
  // separator. A lead byte just before the terminator counts as one, so the scan cannot pass the
  // end.
  if (SJISisLead(static_cast<unsigned char>(*p)) && p[1] != 0) return p + 2;
  return p + 1;
}

// Case-insensitive comparison with double-byte characters compared whole.
bool kindEquals(const char* a, const char* b) {
  while (*a && *b) {
    // Trail bytes can lie between 'A' and 'Z'; folding their case would make different characters
    // equal.
    if (SJISisLead(static_cast<unsigned char>(*a)) && a[1] != 0) {
      if (a[0] != b[0] || a[1] != b[1]) return false;
      a += 2;
      b += 2;
      continue;
    }
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
    ++a;
    ++b;
  }
  return *a == *b;
}

struct NameParts {
  std::string drive, folder, base, ext;
};

// Loses no byte: the four parts joined give the name again. "Q:\a\b.c.d" becomes "Q:", "\a\",
// "b.c" and ".d".
NameParts splitName(const char* name) {
  NameParts parts;
  const char* p = name;
  if (p[0] != 0 && !SJISisLead(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    parts.drive.assign(p, 2);
    p += 2;
  }
  const char* lastSlash = nullptr;
  for (const char* q = p; *q; q = step(q))
    if (*q == '\\' || *q == '/') lastSlash = q;
  const char* file = p;
  if (lastSlash) {
    parts.folder.assign(p, static_cast<size_t>(lastSlash + 1 - p));
    file = lastSlash + 1;
  }
  const char* dot = nullptr;
  const char* q = file;
  for (; *q; q = step(q))
    if (*q == '.') dot = q;
  if (dot) {
    parts.base.assign(file, static_cast<size_t>(dot - file));
    parts.ext.assign(dot);
  } else {
    parts.base.assign(file);
  }
  return parts;
}

struct Search {
  int archiveMode;
  std::string last;  // the last candidate's form for a failure
  uint32_t archiveBits = 0;

  // Tests one candidate; a candidate longer than a path counts as missing.
  bool test(const std::string& candidate) {
    if (candidate.size() > MaxPath) return false;
    // The probe reports through these globals, so a value left by an earlier call must not pass
    // for this candidate's.
    FileOpenInArchive = 0;
    FileOpenScrambled = 0;
    if (!probe(candidate.c_str(), archiveMode, 0)) return false;
    archiveBits = (FileOpenInArchive ? ResolvedInArchive : 0) | (FileOpenScrambled ? ResolvedScrambled : 0);
    return true;
  }
  // Relative candidates: archive mode tests R, disk mode A.
  bool test(const std::string& relative, const std::string& absolute, std::string* hit) {
    // Holds the disk form in both modes, so a failed archive search still reports a full path.
    last = absolute;
    const std::string& c = archiveMode ? relative : absolute;
    if (!test(c)) return false;
    *hit = c;
    return true;
  }
};

int finish(char* out, uint32_t outSize, uint32_t* outFlags, const std::string& path, uint32_t flags, int result) {
  // The terminator needs a byte, so 260 bytes hold a path of at most 259. A hit that does not fit
  // returns 0 with empty text; a plain miss returns 0 with the last candidate in out.
  if (path.size() >= outSize) {  // never cut a path, perhaps mid-character
    out[0] = 0;
    if (outFlags) *outFlags = 0;
    return 0;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  if (outFlags) *outFlags = result ? flags : 0;
  return result;
}

}  // namespace

void FILEsetResolveProbe(ResolveProbe p) { probe = p ? p : FILEexistsA; }

const char* PATHlastSepA(const char* end, const char* start) {
  const char* found = start;
  const char* p = start;
  while (p < end && *p != 0) {
    if (!isSep(*p)) {
      p = step(p);
      continue;
    }
    const char* runLast = p;
    while (p < end && *p != 0 && isSep(*p)) runLast = p++;
    // A run counts only if a name character follows it before end: "ab\c." gives the '\', not the
    // final dot.
    if (p < end && *p != 0) found = runLast;
  }
  return found;
}

const char* PATHextA(const char* path) {
  const char* e = path + std::strlen(path);
  const char* s = PATHlastSepA(e, path);
  // A result equal to path means no separator was found, so ".txt" counts as having no extension.
  if (s > path && *s == '.') return s + 1;
  return e;
}

const char* PATHfileA(const char* path) {
  const char* e = path + std::strlen(path);
  const char* lastChar = nullptr;
  for (const char* p = path; *p; p = step(p)) lastChar = p;
  // A path ending in a separator has an empty file name; PATHlastSepA would pass over that
  // separator and find an earlier one.
  if (lastChar && e - lastChar == 1 && (*lastChar == ':' || *lastChar == '\\')) return e;
  // Each dot found becomes the new end: "Dat\a.b.c" goes back over both dots to the '\' and gives
  // "a.b.c".
  const char* s = PATHlastSepA(e, path);
  while (s > path && *s == '.') s = PATHlastSepA(s, path);
  if (s == path) return path;
  return s + 1;
}

int FILEresolve(char* out, uint32_t outSize, uint32_t* outFlags, const char* name, const char* kind, uint32_t flags) {
  return FILEresolveA(out, outSize, outFlags, name, kind, flags);
}

int FILEresolveA(char* out, uint32_t outSize, uint32_t* outFlags, const char* name, const char* kind,
                 uint32_t flags) {
  if (!out || !name || outSize == 0) return 0;
  if (!kind) kind = "";
  const size_t moduleLen = strnlen(ModuleFolder, PathSize);
  // Checked before the name is looked at, so without a usable program folder even a name with a
  // drive fails.
  if (moduleLen == 0 || moduleLen >= PathSize - 1) {
    out[0] = 0;
    if (outFlags) *outFlags = 0;
    return 0;
  }
  // The program's drive and folder, as the program file's path splits them.
  std::string programDrive, programFolder;
  if (moduleLen >= 2 && ModuleFolder[1] == ':') {
    programDrive.assign(ModuleFolder, 2);
    programFolder.assign(ModuleFolder + 2);
  } else {
    programFolder.assign(ModuleFolder);
  }
  programFolder += "\\";

  const NameParts n = splitName(name);
  Search search;
  search.archiveMode = (flags & ResolveArchives) ? 1 : 0;
  const bool alternate = (flags & ResolveAlternate) && AltFolder[0] != 0;
  const std::string alt = AltFolder;

  // A name with a drive is tested only as given; kind and alternate folder play no part.
  if (!n.drive.empty()) {
    if (search.test(name)) return finish(out, outSize, outFlags, name, search.archiveBits, 1);
    return finish(out, outSize, outFlags, name, 0, 0);
  }
  if (!n.folder.empty() && (n.folder[0] == '\\' || n.folder[0] == '/')) {
    std::string c = programDrive + n.folder + n.base + n.ext;
    if (search.test(c)) return finish(out, outSize, outFlags, c, search.archiveBits, 1);
    if (alternate) {
      // Only the file name is carried over: "\x\y.bmp" is looked for as y.bmp directly in the
      // alternate folder.
      c = alt + "\\" + n.base + n.ext;
      if (search.test(c)) return finish(out, outSize, outFlags, c, ResolvedAlternate | search.archiveBits, 1);
    }
    return finish(out, outSize, outFlags, c, 0, 0);
  }

  const std::string prog = programDrive + programFolder;
  std::string hit;
  // A row's extension replaces the name's own, so "title.bmp" of kind Graph is also tried as
  // title.PNG.
  auto ext = [&](const FileKindRec& row) { return row.extension ? std::string(row.extension) : n.ext; };
  // Stops at the first hit. A kind that is not in the table yields no candidates, which leaves
  // only the name as given.
  auto rows = [&](auto&& each) -> bool {
    for (int i = 0; FileKindTable[i].kind; ++i)
      if (kindEquals(FileKindTable[i].kind, kind) && each(FileKindTable[i])) return true;
    return false;
  };

  // 1. The name as given.
  const std::string r1 = n.folder + n.base + n.ext;
  if (search.test(r1, prog + r1, &hit)) return finish(out, outSize, outFlags, hit, search.archiveBits, 1);
  // 2. Each row's extension beside the name.
  if (rows([&](const FileKindRec& row) {
        const std::string r = n.folder + n.base + ext(row);
        return search.test(r, prog + r, &hit);
      }))
    return finish(out, outSize, outFlags, hit, ResolvedByKind | search.archiveBits, 1);
  // 3. Each row's folder and extension.
  if (rows([&](const FileKindRec& row) {
        // For "title" of kind Graph under "Q:\GAME", the disk candidates are Q:\GAME\title,
        // Q:\GAME\Graph\title, then Q:\GAME\Graph\title.FBX, .BMP, .PNG and .DDS.
        const std::string r = std::string(row.folder) + n.folder + n.base + ext(row);
        return search.test(r, prog + r, &hit);
      }))
    return finish(out, outSize, outFlags, hit, ResolvedByKind | search.archiveBits, 1);
  // 4. The alternate data folder.
  if (alternate) {
    // The disk form drops the name's folder here and in the next pass; the last pass keeps it. The
    // alternate folder never enters the relative form that archive mode tests.
    if (search.test(r1, alt + "\\" + n.base + n.ext, &hit))
      return finish(out, outSize, outFlags, hit, ResolvedAlternate | search.archiveBits, 1);
    if (rows([&](const FileKindRec& row) {
          return search.test(n.folder + n.base + ext(row), alt + "\\" + n.base + ext(row), &hit);
        }))
      return finish(out, outSize, outFlags, hit, ResolvedAlternate | ResolvedByKind | search.archiveBits, 1);
    if (rows([&](const FileKindRec& row) {
          const std::string tail = std::string(row.folder) + n.folder + n.base + ext(row);
          return search.test(tail, alt + "\\" + tail, &hit);
        }))
      return finish(out, outSize, outFlags, hit, ResolvedAlternate | ResolvedByKind | search.archiveBits, 1);
  }
  return finish(out, outSize, outFlags, search.last, 0, 0);
}
