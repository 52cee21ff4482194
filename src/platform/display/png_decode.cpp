// PNG decoding through libpng's low-level read API. libpng reports errors by
// long-jumping out of its calls, so the functions that hold a jump buffer
// keep no object with a destructor alive across it.
#include <png.h>

#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "shared/debuglog.h"
#include "platform/display/pictures.h"

namespace {

// Largest ancillary chunk libpng may allocate (its own default).
constexpr png_alloc_size_t ChunkMallocMax = 8000000;
// Largest single block libpng gets at all: a chunk buffer or the rows of the
// widest picture fit. Some chunks (sPLT) ask for their declared length before
// reading it, so a few bytes could otherwise ask for 2 GB.
constexpr png_alloc_size_t AllocationMax = ChunkMallocMax + (png_alloc_size_t{1} << 20);

std::atomic<size_t> largestGranted{0};

png_voidp pngMalloc(png_structp, png_alloc_size_t size) {
  if (size > AllocationMax) return nullptr;
  size_t seen = largestGranted.load(std::memory_order_relaxed);
  while (size > seen && !largestGranted.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  return std::malloc(size);
}

void pngFree(png_structp, png_voidp p) { std::free(p); }

struct PngReadState {
  const uint8_t* start;
  size_t size;
  size_t cursor;
};

void PNGreadMem(png_structp png, png_bytep destination, size_t length) {
  auto* s = static_cast<PngReadState*>(png_get_io_ptr(png));
  if (length > s->size - s->cursor) png_error(png, "read past the end of the image");
  std::memcpy(destination, s->start + s->cursor, length);
  s->cursor += length;
}

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
  SYSdebugLog(0, 0x100, "PNG error: %s\n", message ? message : "");
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

bool hasSignature(const uint8_t* image, size_t size) { return image && size >= 8 && png_sig_cmp(image, 0, 8) == 0; }

// A read structure with its two information structures, the limits, the
// handlers and the memory reader installed; false when libpng had no memory.
bool openRead(png_structp* png, png_infop* info, png_infop* end, PngReadState* state) {
  *png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning, nullptr, pngMalloc,
                                  pngFree);
  if (!*png) return false;
  *info = png_create_info_struct(*png);
  *end = png_create_info_struct(*png);
  if (!*info || !*end) {
    png_destroy_read_struct(png, *info ? info : nullptr, *end ? end : nullptr);
    return false;
  }
  png_set_user_limits(*png, PictureMaxSide, PictureMaxSide);
  png_set_chunk_malloc_max(*png, ChunkMallocMax);
  png_set_read_fn(*png, state, PNGreadMem);
  return true;
}

}  // namespace

int PNGgetInfo(const uint8_t* image, size_t size, uint32_t* bitsPerPixel, uint32_t* width, uint32_t* height) {
  if (!hasSignature(image, size)) return 0;
  PngReadState state{image, size, 0};
  png_structp png;
  png_infop info, end;
  if (!openRead(&png, &info, &end, &state)) return 0;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, &end);
    return 0;
  }
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  png_destroy_read_struct(&png, &info, &end);
  if (!PICsizeAllowed(w, h)) return 0;
  if (bitsPerPixel) *bitsPerPixel = 32;
  if (width) *width = w;
  if (height) *height = h;
  return 1;
}

int PNGdecode(uint8_t* destination, int bytesPerPixel, int pitch, const uint8_t* image, size_t size, uint32_t width,
              uint32_t height) {
  if (!destination || bytesPerPixel != 4 || pitch <= 0) return 0;
  if (static_cast<uint64_t>(pitch) < static_cast<uint64_t>(width) * 4u) return 0;
  if (!hasSignature(image, size)) return 0;
  PngReadState state{image, size, 0};
  png_structp png;
  png_infop info, end;
  if (!openRead(&png, &info, &end, &state)) return 0;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    png_destroy_read_struct(&png, &info, &end);
    return 0;
  }
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
  if (w != width || h != height) png_error(png, "picture size differs from the surface");
  if (!PICsizeAllowed(w, h)) png_error(png, "picture too large");

  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * (h ? h : 1)));
  if (!rows) png_error(png, "no memory for the row table");
  for (png_uint_32 i = 0; i < h; ++i) rows[i] = destination + static_cast<size_t>(i) * static_cast<size_t>(pitch);

  if (colour & PNG_COLOR_MASK_PALETTE) png_set_palette_to_rgb(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (depth == 16) png_set_strip_16(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Every row must come out as exactly width B, G, R, A pixels.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4u) png_error(png, "unexpected row layout");
  png_read_image(png, rows);
  png_read_end(png, end);
  std::free(rows);
  rows = nullptr;
  png_destroy_read_struct(&png, &info, &end);
  return 1;
}

size_t PNGlargestAllocation(bool reset) {
  return reset ? largestGranted.exchange(0) : largestGranted.load();
}
