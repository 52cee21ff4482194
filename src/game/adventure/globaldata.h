// Global flags, values, page-read marks and taken choices: the state that
// outlives every play-through, kept in one global save file that is
// rewritten after each change once scripts have enabled writing.
#pragma once
#include <cstdint>

inline constexpr int GlobalFlagCount = 3200;
inline constexpr int GlobalValueCount = 400;
inline constexpr int GlobalPageCount = 24000;
inline constexpr int SelectionWordCount = 400;  // 200 pairs {page number, choice bits}

extern uint32_t GlobalFlags[GlobalFlagCount / 32];
extern int32_t GlobalValues[GlobalValueCount];
extern uint32_t PageReadBits[GlobalPageCount / 32];
extern int32_t SelectionTable[SelectionWordCount];
extern int32_t GlobalSaveEnabled;  // the global save file is written only while 1

// The file: local time, magic, scrambler trailer (only bytes 0-19 are
// scrambled), then the four tables as they lie in memory.
inline constexpr uint32_t GlobalFileSize = 6628;
inline constexpr uint32_t GlobalFileMagicAt = 12;
inline constexpr uint32_t GlobalFileHeader = 28;
inline constexpr uint32_t GlobalFilePagesAt = 28;
inline constexpr uint32_t GlobalFileFlagsAt = 3028;
inline constexpr uint32_t GlobalFileValuesAt = 3428;
inline constexpr uint32_t GlobalFileSelectionAt = 5028;
static_assert(GlobalFilePagesAt + sizeof PageReadBits == GlobalFileFlagsAt);
static_assert(GlobalFileFlagsAt + sizeof GlobalFlags == GlobalFileValuesAt);
static_assert(GlobalFileValuesAt + sizeof GlobalValues == GlobalFileSelectionAt);
static_assert(GlobalFileSelectionAt + sizeof SelectionTable == GlobalFileSize);

// Numbers outside the tables read 0 and change nothing.
int SAVgetGlobalFlag(int n);
void SAVsetGlobalFlag(int n);    // writes the file when the flag was clear
void SAVclearGlobalFlag(int n);  // writes the file when the flag was set
int32_t SAVgetGlobalValue(int n);
void SAVsetGlobalValue(int n, int32_t value);  // writes the file when the value changes
int SAVisPageRead(int page);
void SAVmarkPageRead(int page);  // writes the file when the page was unread

// Writes the file; 1, or 0 when writing is disabled or the header cannot be
// made. A failed write is logged; the tables keep the change.
int SAVwriteGlobal();
// Reads the file into the tables (a file on disk before one in the
// archives); 1, or 0 with the tables unchanged. A bad file on disk is logged
// and kept beside it with ".bad" added.
int SAVreadGlobal();

// Builds the whole file image (time and magic scrambled) into out; 0 when
// the scrambler refuses.
int SAVencodeGlobal(uint8_t* out);
// Checks a file image (unscrambling its header in place) and, when good,
// copies its tables out. Returns null, or why the image was refused.
const char* SAVdecodeGlobal(uint8_t* image, uint32_t size);
