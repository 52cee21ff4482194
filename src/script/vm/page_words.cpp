// The page words' storage: below the scene, so the message windows and the
// text commands that read them link without the game layer that writes them.
#include "script/vm/page_words.h"
#include "script/vm/vm.h"

int32_t PageRead;
int32_t ReplayPage = -1;
int32_t ReplayMessageIndex;
int32_t ReplayWindowCell;
int32_t CurrentPage = -1;
int32_t PageKind;
int32_t PageStartOffset;
uint32_t PageHistory[PageHistorySize];
uint8_t PageHistoryMarks[PageHistorySize];
int32_t HistoryCount;
int32_t HistoryCursor;
uint32_t PageArgs[PageCount];
int32_t PageTextState = 1;
int32_t ReplayPageGroup;
int32_t SkipPageInterval;
int32_t AutoCallSetting;
