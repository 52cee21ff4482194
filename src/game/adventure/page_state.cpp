// The page system's words that the page start and end, the loads and the
// play-mode commands share.
#include "game/adventure/pages.h"

int32_t PreviousPageRead;
int32_t AutoWaitElapsed;
int32_t SkipPageCountdown;
uint32_t PageModeWord;
char AutoCallFile[AutoCallNameSize];
char AutoCallLabel[AutoCallNameSize];
char LoadCallFile[LoadCallNameSize];
char LoadCallLabel[LoadCallNameSize];
