// The page index: for each page number the registered scenario file that
// holds it, where its page-start statement lies in that module's code, and
// its argument word (PageArgs, declared with the other page words). Loaded
// from the compiled-script folder's index file or rebuilt from the modules.
#pragma once
#include <cstdint>

#include "script/modules.h"
#include "script/vm/page_words.h"

inline constexpr uint32_t PageInfoSize = 8 + 3 * PageCount * 4;  // stamp, then three tables
inline constexpr uint32_t PageInfoIdsAt = 8;
inline constexpr uint32_t PageInfoOffsetsAt = PageInfoIdsAt + PageCount * 4;
inline constexpr uint32_t PageInfoArgsAt = PageInfoOffsetsAt + PageCount * 4;

extern uint32_t PageScriptIds[PageCount];
extern uint32_t PageCodeOffsets[PageCount];

// Copies the three tables from an index file image; false (tables untouched)
// unless it is exactly PageInfoSize bytes.
bool PAGEreadIndex(const uint8_t* image, uint32_t size);
// Loads the index file, or rebuilds the tables from the registered modules
// when it is missing or of another size; 1.
int PAGEbuildIndex();
// codeStart plus the page's offset, and its raw argument word into *outWord
// when given. Unchecked: page must be below PageCount.
const uint8_t* PAGElookup(const uint8_t* codeStart, uint32_t page, uint32_t* outWord);
// The op index of the page's start statement in slot, or -1 when the page
// number is out of range or its offset is misaligned or past the op table
// (an index made for another build of the scripts): such a page is missing.
int64_t PAGEstartOp(const ScriptSlot* slot, uint32_t page);
