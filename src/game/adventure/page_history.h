// The page history's upkeep that the page start and the history commands
// share: which registered scenario file a module is, where a page was last
// visited, and the recording of a page start.
#pragma once
#include <cstdint>

#include "script/vm/page_words.h"

inline constexpr uint32_t PageNumberMask = 0x0FFFFFFF;  // the id's page number; bits 28-31 its group

// Argument-word bits.
inline constexpr uint32_t PageContinues = 1u << 0;     // continues the group of the page before
inline constexpr uint32_t PageHistoryStop = 1u << 1;   // a revisit's cut ends after this page
inline constexpr uint32_t PageNoSnapshot = 1u << 16;   // neither the scene nor the history is taken
inline constexpr uint32_t PageNotRecorded = 1u << 17;  // left out of the history

// The raw argument word and the registered file id of a page id's page; 0
// for a page number outside the tables.
uint32_t PAGEwordOf(uint32_t pageId);
uint32_t PAGEscriptIdOf(uint32_t pageId);

// The stored id of the module's registry entry, or 0: the first registered
// name equal to the module's, ignoring case, over the module name up to and
// including the dot of its extension.
uint32_t PAGEregistryId(const char* module);
// Index of the newest history entry of the page (its number, held by the
// file of that id), or -1.
int PAGEfindInHistory(uint32_t pageId, uint32_t scriptId);
// HistoryCount within 0 to PageHistorySize.
int PAGEhistoryCount();
// Records CurrentPage as the page start of the file of scriptId: the earlier
// visit and what followed it up to a history stop are cut, a full history
// drops its oldest group, and the page is appended.
void PAGErecordHistory(uint32_t scriptId);
