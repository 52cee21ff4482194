// The installed Japanese fixed-pitch faces, listed through fontconfig, and
// the Windows face names that scripts ask for, mapped onto installed files.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/host/fonts.h"
#include "shared/cp932.h"
#include "shared/sjis.h"

namespace {

// Owned here: HOSTfontsUsePrivate creates it and HOSTfontsUseSystem destroys it.
FcConfig* PrivateConfig = nullptr;  // null: the system's configuration

FcConfig* activeConfig() { return PrivateConfig ? PrivateConfig : FcConfigGetCurrent(); }

struct Candidate {
  std::vector<std::string> families;  // UTF-8, in fontconfig's order
  std::string file;
  int index = 0;
  bool fixed = false;
};

// The n-th value of a string property, copied so that it outlives the pattern. A missing value
// gives an empty string, which listJapanese takes as the end of the family names or as a face
// without a file.
std::string patternString(FcPattern* p, const char* object, int n) {
  FcChar8* s = nullptr;
  return FcPatternGetString(p, object, n, &s) == FcResultMatch && s ? reinterpret_cast<const char*>(s) : "";
}

// Fixed pitch by fontconfig's spacing, the face's post table or its PANOSE
// proportion (some fixed faces carry only the last).
bool fixedPitch(FcPattern* p, FT_Library lib, const Candidate& c) {
  int spacing = 0;
  if (FcPatternGetInteger(p, FC_SPACING, 0, &spacing) == FcResultMatch && (spacing == FC_MONO || spacing == FC_DUAL))
    return true;
  FT_Face face = nullptr;
  // Without a FreeType library or a readable face the spacing test above decides alone, and the
  // face counts as not fixed.
  if (!lib || FT_New_Face(lib, c.file.c_str(), c.index, &face) != 0) return false;
  bool fixed = false;
  if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
    fixed = post->isFixedPitch != 0;
  // FreeType marks a missing OS/2 table with version 0xFFFF, and its PANOSE bytes mean nothing
  // then. Proportion 9 is monospaced.
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF)
    fixed = fixed || os2->panose[3] == 9;
  FT_Done_Face(face);
  return fixed;
}

// Every outline face with Japanese coverage in the active configuration.
std::vector<Candidate> listJapanese(FcConfig* cfg, const char* family) {
  // With a family name the result is that family's outline faces whatever their language, and
  // fixed stays false. With null it is the Japanese faces, with fixed worked out. A null cfg gives
  // an empty list.
  std::vector<Candidate> out;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  if (family) {
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  } else {
    FcLangSet* ls = FcLangSetCreate();
    FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pat, FC_LANG, ls);
    FcLangSetDestroy(ls);
  }
  // FcFontList returns just the properties named here, so whatever is read from the patterns below
  // must be listed, including the FC_SPACING that fixedPitch reads.
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_SPACING, nullptr);
  FcFontSet* set = cfg ? FcFontList(cfg, pat, os) : nullptr;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    Candidate c;
    c.file = patternString(p, FC_FILE, 0);
    FcPatternGetInteger(p, FC_INDEX, 0, &c.index);
    for (int n = 0;; ++n) {
      std::string f = patternString(p, FC_FAMILY, n);
      if (f.empty()) break;
      c.families.push_back(f);
    }
    if (c.file.empty() || c.families.empty()) continue;
    // The pitch test may have to open the font file, so a lookup by family name skips it.
    c.fixed = !family && fixedPitch(p, lib, c);
    out.push_back(std::move(c));
  }
  if (lib) FT_Done_FreeType(lib);
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  // fontconfig's order depends on its cache; files give a stable one.
  std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
    return a.file != b.file ? a.file < b.file : a.index < b.index;
  });
  return out;
}

bool hasFamily(const Candidate& c, const char* family) {
  return std::find(c.families.begin(), c.families.end(), family) != c.families.end();
}

constexpr const char* DefaultChain[] = {"IPAGothic", "VL Gothic", "Noto Sans Mono CJK JP"};

// Position in DefaultChain, lower being preferred, or 3 when no name matches: a VL Gothic face
// gets 1. The 3 here and in HOSTenumFonts must equal the length of the chain.
int rank(const Candidate& c) {
  for (int i = 0; i < 3; ++i)
    if (hasFamily(c, DefaultChain[i])) return i;
  return 3;
}

// The first entry under a name wins, so the order of calls in HOSTenumFonts sets the precedence.
// Names are compared after conversion and cutting, so two long families that differ only past the
// cut also become one entry.
void addEntry(std::vector<HostFontFace>* list, const std::string& utf8, const Candidate& c) {
  HostFontFace f{};
  if (!HOSTengineFaceName(utf8, f.name)) return;
  for (const HostFontFace& e : *list)
    if (std::strcmp(e.name, f.name) == 0) return;  // one family from two files
  f.file = c.file;
  f.faceIndex = c.index;
  list->push_back(std::move(f));
}

}  // namespace

bool HOSTengineFaceName(const std::string& utf8, char out[32]) {
  std::string s;
  if (!HOSTutf8ToCp932(utf8, &s) || s.empty() || s[0] == '@' || s.find('\0') != std::string::npos) return false;
  // The limit of 31 bytes leaves room for the terminator in out. When the name is refused above,
  // out is left unwritten.
  const size_t n = SJIScutLength(s.data(), s.size(), 31);
  std::memcpy(out, s.data(), n);
  out[n] = 0;
  return true;
}

void HOSTfontsUseSystem() {
  if (PrivateConfig) FcConfigDestroy(PrivateConfig);
  PrivateConfig = nullptr;
}

bool HOSTfontsUsePrivate(const std::vector<std::string>& families) {
  // Files are located once per family through the system configuration.
  static std::map<std::string, std::string> located;
  HOSTfontsUseSystem();
  PrivateConfig = FcConfigCreate();
  bool all = true;
  for (const std::string& family : families) {
    auto it = located.find(family);
    if (it == located.end()) {
      // PrivateConfig is still being filled, so the search goes to the system's configuration. A
      // miss is stored as an empty path and not searched for again while the process runs; of
      // several files the first by path is taken.
      std::vector<Candidate> found = listJapanese(FcConfigGetCurrent(), family.c_str());
      it = located.emplace(family, found.empty() ? std::string() : found.front().file).first;
    }
    // A family that fails does not stop the loop: the others are still added and the result turns
    // false.
    if (it->second.empty() || !FcConfigAppFontAddFile(PrivateConfig, reinterpret_cast<const FcChar8*>(it->second.c_str())))
      all = false;
  }
  return all;
}

std::vector<HostFontFace> HOSTenumFonts() {
  std::vector<Candidate> all = listJapanese(activeConfig(), nullptr);
  // These pointers, like those in others, gothic and mincho, point into all, which must not change
  // while they are in use.
  std::vector<const Candidate*> fixed;
  for (const Candidate& c : all)
    if (c.fixed) fixed.push_back(&c);
  // A stable sort keeps the order by path and index among faces of equal rank.
  std::stable_sort(fixed.begin(), fixed.end(), [](const Candidate* a, const Candidate* b) { return rank(*a) < rank(*b); });

  std::vector<HostFontFace> list;
  std::vector<std::pair<std::string, const Candidate*>> others;  // by name bytes
  for (const Candidate* c : fixed) {
    for (const std::string& f : c->families) {
      if (rank(*c) < 3) {
        addEntry(&list, f, *c);
      } else {
        std::string s;
        // Families that CP932 cannot express drop out here. The converted bytes are the sort key,
        // and they are turned back into UTF-8 below because addEntry expects that.
        if (HOSTutf8ToCp932(f, &s)) others.emplace_back(s, c);
      }
    }
  }
  std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, c] : others) addEntry(&list, HOSTtoUtf8(name), *c);

  // The chain is the outer loop, so its order beats file order: with VL Gothic and Noto Sans Mono
  // CJK JP installed, VL Gothic is taken. The search covers proportional faces too.
  const Candidate* gothic = nullptr;
  for (const char* family : DefaultChain) {
    for (const Candidate& c : all)
      if (!gothic && hasFamily(c, family)) gothic = &c;
  }
  // Without IPAMincho the mincho names share the gothic face.
  const Candidate* mincho = gothic;
  for (const Candidate& c : all)
    if (hasFamily(c, "IPAMincho")) {
      mincho = &c;
      break;
    }
  struct Alias {
    const char* name;
    bool mincho;
  };
  static const Alias aliases[] = {
      {"ＭＳ ゴシック", false}, {"ＭＳ 明朝", true},  {"ＭＳ Ｐゴシック", false}, {"MS UI Gothic", false},
      {"MS Gothic", false},       {"MS Mincho", true}, {"MS PGothic", false},
  };
  // Aliases come last, so an installed face that already has one of these names keeps it. With no
  // target found, the alias is left out.
  for (const Alias& a : aliases) {
    const Candidate* target = a.mincho ? mincho : gothic;
    if (target) addEntry(&list, a.name, *target);
  }
  return list;
}
