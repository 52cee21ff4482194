// The numbered save files of the slots: their checked image, and the table
// of save times the save and load menus show.
#pragma once
#include <cstdint>

#include "shared/types.h"

inline constexpr int SlotTimeEntries = 256;
// By the slot's low byte; a month of 0 marks a slot without a known save.
extern SysTime SlotTimeTable[SlotTimeEntries];

// Checksum, save time, magic, the snapshot block, the scrambler's trailer.
inline constexpr uint32_t SlotFileSize = 237892;
inline constexpr uint32_t SlotFilePlainSize = 237884;
inline constexpr uint32_t SlotFileTimeAt = 4;
inline constexpr uint32_t SlotFileMagicAt = 16;
inline constexpr uint32_t SlotFileBlockAt = 24;

// The whole file image (SlotFileSize bytes) of block, saved at time under
// magic; 0 when the scrambler refuses.
int SAVencodeSlot(uint8_t* out, const uint8_t* block, const SysTime& time, const uint8_t* magic);
// Checks an image against magic (unscrambling it in place); null when good,
// else why it was refused.
const char* SAVdecodeSlot(uint8_t* image, uint32_t size, const uint8_t* magic);
// The year, month, day, hour, minute and second of a checked image.
void SAVslotFileTime(const uint8_t* image, uint16_t fields[6]);
// Puts those six fields into the slot's SlotTimeTable entry; the file has no
// weekday or milliseconds, so the entry keeps its own.
void SAVnoteSlotTime(int32_t slot, const uint16_t fields[6]);
// Reads and checks the file of a slot (not a ring slot) into image, which
// holds SlotFileSize bytes; null when good, else why it was refused
// ("missing" when there is no such file).
const char* SAVreadSlot(int32_t slot, uint8_t* image);
// Writes the current snapshot block to the file of a slot and, once it is
// on disk, its time into SlotTimeTable; 1, or 0 with a log line.
int SAVwriteSlot(int32_t slot);
