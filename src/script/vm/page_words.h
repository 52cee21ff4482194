// The page state that the message windows, the text commands, the snapshot
// and the page commands all read: declared below the scene so each of them can
// reach it; the page commands own and write it.
#pragma once
#include <cstdint>

inline constexpr int PageCount = 24000;         // page numbers 0-23999
inline constexpr int PageHistorySize = 8000;    // history entries
inline constexpr int PageKindCount = 16;        // page groups (the id's top four bits)

// The page in force: PageKind << 28 | page number; -1 between a page end and
// the next page start.
extern int32_t CurrentPage;
// The page group that the text's page-kind command sets.
extern int32_t PageKind;
// Offset from the module's code start of the statement that began the page.
extern int32_t PageStartOffset;
// Pages in the order they started, their marks (0xFF recorded, else the
// chosen option), entries in use, and where a re-display started.
extern uint32_t PageHistory[PageHistorySize];
extern uint8_t PageHistoryMarks[PageHistorySize];
extern int32_t HistoryCount;
extern int32_t HistoryCursor;
// Each page's argument word (continuation, history stop, icon kind, ...).
extern uint32_t PageArgs[PageCount];
// Page text flags: bit 1, bit 4 continuation, bit 5 a face shown, bit 6 its
// name plate drawn.
extern int32_t PageTextState;
// The 4-bit page group of the entry being re-displayed.
extern int32_t ReplayPageGroup;
// While skipping, the pages between two frame breaks, as the configuration
// sets it.
extern int32_t SkipPageInterval;
// The automatic-call setting that the configuration writes beside register 23
// and the save commands read and write.
extern int32_t AutoCallSetting;
