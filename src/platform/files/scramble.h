// The keyed data scrambler of archive entries and save files. A scrambled
// block is the plain bytes, zero filler to a multiple of 4, the plain size and
// a stamp, transformed as 32-bit words from the last to the first.
#pragma once
#include <cstdint>

// Modes of the key and stamp words: 0 the value given, 1 derived from a text,
// 2 taken from the clock. Any other mode leaves the mode; both return the mode
// in force (so -1 reads it).
int FILEsetKeyMode(int mode);
int FILEsetStampMode(int mode);
// Sets the word by its mode: mode 0 takes value, mode 1 derives it from text
// (at most 12 bytes; null counts as empty), mode 2 ignores both.
void FILEsetKey(uint32_t value, const char* text = nullptr);
void FILEsetStamp(uint32_t value, const char* text = nullptr);
uint32_t FILEkeyWord();
uint32_t FILEstampWord();

// The stored length of n plain bytes, or 0 when n cannot be scrambled.
uint32_t FILEscrambledSize(uint32_t n);

// Scrambles the *size plain bytes of block in place; *size := the stored
// length T. With grow the block (a heap block of this layer) is grown in place
// to T; without it the block must have `capacity` >= T bytes. Returns 0 and
// leaves everything unchanged on failure.
int FILEscramble(void* block, uint32_t* size, int grow, uint32_t capacity);
// Unscrambles the *size stored bytes of block in place; on success *size :=
// the plain size. A length that is below 8, not a multiple of 4, or does not
// agree with the trailer gives 0 (in the last case the words are transformed).
int FILEunscramble(void* block, uint32_t* size, int option);

// The generator steps, exposed for the fixture writers and tests.
uint32_t FILEderiveKey(const char* text);
uint32_t FILEclockWord();
