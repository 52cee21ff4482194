// Picture decoding: PNG through libpng into 32-bit B, G, R, A rows, and the
// uncompressed Windows bitmap reader with its row converters. Every decoder
// takes the file image with its size and never reads outside it.
#pragma once
#include <cstddef>
#include <cstdint>

// Pictures wider or taller than this are refused (PNG and BMP alike).
inline constexpr uint32_t PictureMaxSide = 16384;
// Pictures of more pixels than this are refused before anything is
// allocated: the sides alone would let a small file ask for a 1 GiB surface.
inline constexpr uint64_t PictureMaxPixels = 16u * 1024u * 1024u;
// True when a picture of that size is within both limits (sides of 1 or more).
inline bool PICsizeAllowed(uint64_t width, uint64_t height) {
  return width >= 1 && height >= 1 && width <= PictureMaxSide && height <= PictureMaxSide &&
         width * height <= PictureMaxPixels;
}

// 1 when the image starts with the PNG signature and its header reads; then
// the bits per pixel are 32 and width and height the picture's. A picture
// beyond the size limits gives 0. Any output pointer may be null.
int PNGgetInfo(const uint8_t* image, size_t size, uint32_t* bitsPerPixel, uint32_t* width, uint32_t* height);
// The largest single block libpng was given since the last reset (tests).
size_t PNGlargestAllocation(bool reset);
// Decodes into `width` x `height` destination rows of `pitch` bytes; 1 when
// every row was written. Refused: bytesPerPixel other than 4, a pitch below
// width * 4, a picture whose header gives another size or one beyond the
// size limits.
int PNGdecode(uint8_t* destination, int bytesPerPixel, int pitch, const uint8_t* image, size_t size, uint32_t width,
              uint32_t height);

// The fields of a BMP header that the reader uses.
struct BmpInfo {
  uint32_t dataOffset;
  int32_t width, height;
  uint16_t bitsPerPixel;
  uint64_t stride;  // bytes per stored row; 0 for depths that convert nothing
};
// Reads and checks the header: at least 54 bytes, width and height 1 to
// 16384 and at most PictureMaxPixels in all, an 8-bit picture's palette and every converted picture's rows
// inside the image. 1 or 0.
int BMPgetInfo(const uint8_t* image, size_t size, BmpInfo* info);
// Converts the rows of a checked BMP into a surface of `targetBpp` (16, 24 or
// 32) bits; depths without a converter leave the destination untouched.
void BMPdecode(const uint8_t* image, const BmpInfo& info, uint8_t* destination, int targetBpp, int pitch);

// Row converters: `height` rows of `width` pixels; after each row the source
// moves by srcStep bytes (negative for bottom-up rows) and the destination by
// dstPitch. Only the 8-bit sources read the palette (256 entries B, G, R, x).
using PixConv = void (*)(const uint8_t* src, int width, int height, uint8_t* dst, ptrdiff_t srcStep,
                         ptrdiff_t dstPitch, const uint8_t* palette);
void PIXconv8to16(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
void PIXconv8to24(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
void PIXconv8to32(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
void PIXconv16to16(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
void PIXconv16to24(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
void PIXconv16to32(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
void PIXconv24to16(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
void PIXconv24to24(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
void PIXconv24to32(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
void PIXconv32to16(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
void PIXconv32to24(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
void PIXconv32to32(const uint8_t*, int, int, uint8_t*, ptrdiff_t, ptrdiff_t, const uint8_t*);
// The converter from a BMP depth (8, 16, 24, 32) to a surface depth (16, 24,
// 32), or null.
PixConv PIXpickConverter(int sourceBpp, int targetBpp);
