// The lexical floor of the script engine: blanks and comments in Shift-JIS
// source, lines and their kinds, name lengths, and the hashed name tables of
// labels and #define values. Source is outside input: every reader takes the
// end of the text and stops there or at a zero byte, whichever comes first.
#pragma once
#include <cstddef>
#include <cstdint>

// Blank mask bits of SCRskipBlank.
inline constexpr int BlankComma = 1;
inline constexpr int BlankSpace = 2;
inline constexpr int BlankTab = 4;
inline constexpr int BlankLineEnd = 8;
inline constexpr int BlankComment = 16;

// Line kinds of SCRreadLine.
inline constexpr int LineEnd = 0;
inline constexpr int LineDirective = 0x10000;
inline constexpr int LineInclude = 0x10001;
inline constexpr int LineIncdef = 0x10002;
inline constexpr int LineDefine = 0x10003;
inline constexpr int LineLabel = 0x20000;
inline constexpr int LineRegister = 0x30000;
inline constexpr int LineBlock = 0x40000;
inline constexpr int LineOther = 0x7FFFFFFF;

inline constexpr int LineBufferSize = 8192;

// The first character the mask does not skip. A "//" comment (bit 16) runs to
// the line end, and the line ends behind it go with it.
const char* SCRskipBlank(const char* text, const char* end, int mask);
// Reads the next non-blank line into `buffer` (always terminated) and returns
// where the next line starts. An over-long line is logged, cut between
// characters, leaves *kind as it was and reading resumes where the copy stopped.
const char* SCRreadLine(const char* pos, const char* end, char* buffer, size_t size, int* kind, void* unused);
// Length of the name token at the text (an upper bound for command lookups).
int SCRnameLength(const char* text, const char* end);
// Length of the identifier at the text: ASCII letters, digits, "_" and
// Shift-JIS pairs.
int SCRidentLength(const char* text, const char* end);
// Bucket number 0-4013 of a name's exact bytes.
uint32_t SCRhashName(const char* text, int length);

struct NameEntry {
  NameEntry* next;
  const char* name;  // into the text that holds it
  int length;
  int32_t value;
};

struct NameTable {
  NameEntry* entries;
  int capacity;
  int count;
  NameEntry** buckets;
  int bucketCount;
  int32_t spare;
};

// The global #define table (8192 entries, 4096 buckets), made by SCRinit.
extern NameTable DefineTable;

int SCRallocNames(NameTable* table, int capacity, int buckets);
int SCRfreeNames(NameTable* table);
// Adds the identifier at `name` (text ends at `end`); a later equal name hides
// an earlier one. 0 when the table is full.
int SCRaddName(NameTable* table, const char* name, const char* end, int32_t value);
// Walks the bucket of the name's exact bytes for an entry of that length
// whose name is equal ignoring case. 1 and *value when found.
int SCRfindName(const NameTable* table, const char* name, int length, int32_t* value);
// The value of the #define named by the identifier at `name`, from the
// module's own entries (slot 1-31 or -1 to -63) and then DefineTable.
int SCRfindDefine(int32_t* value, int slot, const char* name, const char* end);

// Behind the last "\" of a path (pairs stepped over), or the path itself.
const char* SCRfilePart(const char* path);
// Every ":" and "/" becomes "\", in place.
void SCRfixPath(char* name);
