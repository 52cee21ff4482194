/*
 * Splits Shift-JIS script text into lines and names and looks names up in hashed tables.
 * SCRreadLine skips blanks and comments, classifies a line by its first character and copies it;
 * SCRidentLength measures the names that SCRaddName stores and SCRfindDefine looks up. Table
 * entries point into the source text instead of copying it, so that text must outlive them.
 * SCRallocNames has to run before a table accepts a name.
 */
#include "script/source_reader.h"

#include <cstdlib>

#include "shared/debuglog.h"
#include "script/modules.h"
#include "shared/sjis.h"

NameTable DefineTable;

namespace {

// Tests the bound before reading, so a text that fills its range needs no zero byte behind it.
inline bool atEnd(const char* p, const char* end) { return p >= end || *p == 0; }
inline unsigned char byteAt(const char* p) { return static_cast<unsigned char>(*p); }
inline bool isWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline bool isLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }
inline bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool isWord(unsigned char c) { return isLetter(c) || isDigit(c) || c == '_'; }
inline int lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Bytes of the character at p: 2 for a complete Shift-JIS pair, else 1. A
// lead byte before a line end stays one byte, so it never swallows the line end.
inline int unitLength(const char* p, const char* end) {
  if (SJISisLead(byteAt(p)) && p + 1 < end && p[1] != 0 && !isLineEnd(byteAt(p + 1))) return 2;
  return 1;
}

// Checks neither an end nor a zero byte, so both texts must hold n bytes: SCRreadLine tests the
// room first, the lookups compare lengths first.
bool sameIgnoringCase(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i)
    if (lowerAscii(byteAt(a + i)) != lowerAscii(byteAt(b + i))) return false;
  return true;
}

const char* wordRun(const char* p, const char* end) {
  while (!atEnd(p, end) && isWord(byteAt(p))) ++p;
  return p;
}

}  // namespace

const char* SCRskipBlank(const char* text, const char* end, int mask) {
  const char* p = text;
  while (!atEnd(p, end)) {
    const unsigned char c = byteAt(p);
    if ((c == ',' && (mask & BlankComma)) || (c == ' ' && (mask & BlankSpace)) || (c == '\t' && (mask & BlankTab)) ||
        (isLineEnd(c) && (mask & BlankLineEnd))) {
      ++p;
      continue;
    }
    if (c == '/' && (mask & BlankComment) && p + 1 < end && p[1] == '/') {
      while (!atEnd(p, end) && !isLineEnd(byteAt(p))) p += unitLength(p, end);
      while (!atEnd(p, end) && isLineEnd(byteAt(p))) ++p;
      continue;
    }
    break;
  }
  return p;
}

const char* SCRreadLine(const char* pos, const char* end, char* buffer, size_t size, int* kind, void*) {
  const char* p = SCRskipBlank(pos, end, BlankSpace | BlankTab | BlankLineEnd | BlankComment);
  int k = LineOther;
  if (atEnd(p, end)) {
    k = LineEnd;
  } else {
    switch (*p) {
      case '#': {
        k = LineDirective;
        static const char* const words[3] = {"include", "incdef", "define"};
        static const int kinds[3] = {LineInclude, LineIncdef, LineDefine};
        const char* w = p + 1;
        if (!atEnd(w, end) && !SJISisLead(byteAt(w))) {
          for (int i = 0; i < 3; ++i) {
            const int n = static_cast<int>(__builtin_strlen(words[i]));
            // The ">" leaves room for the white byte after the word: "#define" at the very end of
            // the text, or "#defined", stays LineDirective.
            if (end - w > n && sameIgnoringCase(w, words[i], n) && isWhite(byteAt(w + n))) {
              k = kinds[i];
              break;
            }
          }
        }
        break;
      }
      case ':': k = LineLabel; break;
      case '@': k = LineRegister; break;
      case '{': k = LineBlock; break;
      default: break;
    }
  }
  // Without a buffer the call returns the start of the line it found and leaves *kind unwritten.
  if (!buffer || size == 0) return p;
  size_t n = 0;
  while (!atEnd(p, end) && !isLineEnd(byteAt(p))) {
    const int u = unitLength(p, end);
    // One byte is kept for the terminator: with size 8 and n = 6, a pair gives 6 + 2 >= 8 and is
    // left whole for the next call.
    if (n + static_cast<size_t>(u) >= size) {
      buffer[n] = 0;
      SYSdebugLog(-1, 0x10, "Line Buffer Overflow.\n");
      return p;
    }
    for (int i = 0; i < u; ++i) buffer[n++] = p[i];
    p += u;
  }
  buffer[n] = 0;
  while (!atEnd(p, end) && isLineEnd(byteAt(p))) ++p;
  if (kind) *kind = k;
  return p;
}

int SCRnameLength(const char* text, const char* end) {
  if (!text || atEnd(text, end)) return 0;
  const unsigned char c = byteAt(text);
  if (isWhite(c) || SJISisLead(c) || isDigit(c)) return 0;
  const char* p = text;
  if (isLetter(c) || c == '_') {
    p = wordRun(p, end);
  } else {
    // A "\" or "%" joins the word behind it, and one "(" is counted too: "%ab(" gives 4, while the
    // plain symbols of "+=x" give 2.
    const bool prefixed = c == '\\' || c == '%';
    while (!atEnd(p, end)) {
      const unsigned char d = byteAt(p);
      if (isWhite(d) || SJISisLead(d) || isWord(d) || (prefixed && d == '(')) break;
      ++p;
    }
    if (prefixed) p = wordRun(p, end);
  }
  if (!atEnd(p, end) && *p == '(') ++p;
  return static_cast<int>(p - text);
}

// Unlike SCRnameLength it accepts a leading digit: "12ab;" gives 4.
int SCRidentLength(const char* text, const char* end) {
  if (!text) return 0;
  const char* p = text;
  while (!atEnd(p, end)) {
    const unsigned char c = byteAt(p);
    if (isWord(c)) {
      ++p;
    } else if (SJISisLead(c)) {
      p += unitLength(p, end);
    } else {
      break;
    }
  }
  return static_cast<int>(p - text);
}

// Bytes are added signed, so 0x82 counts as -126, and the sum wraps at 32 bits. "ab" gives 97 *
// 137 + 98 = 13387, and 13387 % 4014 = 1345.
uint32_t SCRhashName(const char* text, int length) {
  uint32_t h = 0;
  for (int i = 0; i < length; ++i)
    h = h * 137u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
  return h % 4014u;
}

int SCRfreeNames(NameTable* table) {
  if (!table) return 1;
  std::free(table->entries);
  std::free(table->buckets);
  *table = NameTable{};
  return 1;
}

// Frees the old arrays first, so earlier entries are lost even when this fails. A capacity or
// bucket count below 1 leaves a table that refuses additions.
int SCRallocNames(NameTable* table, int capacity, int buckets) {
  if (!table) return 0;
  SCRfreeNames(table);
  if (capacity >= 1) {
    table->entries = static_cast<NameEntry*>(std::calloc(static_cast<size_t>(capacity), sizeof(NameEntry)));
    if (!table->entries) return 0;
  }
  if (buckets >= 1) {
    table->buckets = static_cast<NameEntry**>(std::calloc(static_cast<size_t>(buckets), sizeof(NameEntry*)));
    if (!table->buckets) {
      SCRfreeNames(table);
      return 0;
    }
  }
  table->capacity = capacity >= 1 ? capacity : 0;
  table->bucketCount = buckets >= 1 ? buckets : 0;
  return 1;
}

int SCRaddName(NameTable* table, const char* name, const char* end, int32_t value) {
  if (!table || !name || table->count >= table->capacity || table->bucketCount <= 0) return 0;
  const int n = SCRidentLength(name, end);
  NameEntry& e = table->entries[table->count++];
  // The buckets hold pointers into entries, so that array must not move while the table is in use.
  NameEntry*& head = table->buckets[SCRhashName(name, n) % static_cast<uint32_t>(table->bucketCount)];
  e.name = name;
  e.length = n;
  e.value = value;
  e.next = head;
  head = &e;
  return 1;
}

int SCRfindName(const NameTable* table, const char* name, int length, int32_t* value) {
  if (!table || !table->buckets || table->bucketCount <= 0 || !name) return 0;
  for (const NameEntry* e = table->buckets[SCRhashName(name, length) % static_cast<uint32_t>(table->bucketCount)]; e;
       e = e->next) {
    if (e->length == length && sameIgnoringCase(e->name, name, length)) {
      if (value) *value = e->value;
      return 1;
    }
  }
  return 0;
}

// Slot 0 searches DefineTable alone. Among a module's own entries the first equal name wins, and a
// slot without a record returns 0 without trying DefineTable.
int SCRfindDefine(int32_t* value, int slot, const char* name, const char* end) {
  if (!name) return 0;
  const int n = SCRidentLength(name, end);
  if (slot != 0) {
    const ScriptSlot* s = SCRslotRecord(slot);
    if (!s) return 0;
    for (int i = 0; i < s->defineCount; ++i) {
      const NameEntry& e = s->defines[i];
      if (e.length == n && e.name && sameIgnoringCase(e.name, name, n)) {
        if (value) *value = e.value;
        return 1;
      }
    }
  }
  return SCRfindName(&DefineTable, name, n, value);
}

const char* SCRfilePart(const char* path) {
  if (!path) return path;
  const char* part = path;
  const char* p = path;
  while (*p) {
    if (*p == '\\') {
      part = p + 1;
      ++p;
    } else if (SJISisLead(byteAt(p)) && p[1] != 0) {
      // The second byte of a pair can be 0x5C, the code of "\"; read alone it would split the path
      // inside a character.
      p += 2;
    } else {
      ++p;
    }
  }
  return part;
}

// Needs no stepping over pairs: their second byte is 0x40 or higher, above "/" (0x2F) and ":"
// (0x3A).
void SCRfixPath(char* name) {
  if (!name) return;
  for (char* p = name; *p; ++p)
    if (*p == ':' || *p == '/') *p = '\\';
}
