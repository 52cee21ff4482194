/*
 * Turns floating-point canvases into files on disk and supplies the shapes and block letters drawn
 * on them. Colours stay as doubles with straight alpha until writePng rounds each row to 8-bit
 * RGBA. Both the wrapped writer and the batch writer go through writePng, the former by way of a
 * temporary file. The text test works in font cells, not pixels, so the caller picks the scale and
 * the sampling. Failures come back as false.
 */
#include "canvas.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/fbx_encoder.h"

namespace {

// A 5 x 7 block font for the letters the title screen uses.
const char* glyph(char ch) {
  // Each string is seven rows of five cells, read as row * 5 + column. The default must also be 35
  // long, since inText indexes it without a length check.
  switch (ch) {
    case 'Q': return ".###.#...##...##...##.#.##..#..##.#";
    case 'A': return ".###.#...##...#######...##...##...#";
    case 'R': return "####.#...##...#####.#.#..#..#.#...#";
    case 'N': return "#...###..##.#.##..###...##...##...#";
    case 'S': return ".#####....#.....###.....#....#####.";
    case 'T': return "#####..#....#....#....#....#....#..";
    case 'E': return "######....#....####.#....#....#####";
    case 'X': return "#...##...#.#.#...#...#.#.#...##...#";
    case 'I': return "#####..#....#....#....#....#..#####";
    case 'C': return ".###.#...##....#....#....#...#.###.";
    case 'O': return ".###.#...##...##...##...##...#.###.";
    case 'F': return "######....#....####.#....#....#....";
    case 'G': return ".###.#...##....#.####...##...#.####";
    default: return "...................................";
  }
}

}  // namespace

Colour rgb(uint32_t v, double a) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a};
}
// Alpha is blended too, and t is not clamped: a value outside 0-1 extrapolates past the end
// colours.
Colour mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool writePng(const std::string& path, const Canvas& c) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in a later png call also
  // ends in this branch.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(c.w), static_cast<png_uint_32>(c.h), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(c.w) * 4);
  // Clamping comes first so that out-of-range colours cannot wrap in a byte; 0.5 becomes 127.5 and
  // rounds to 128.
  auto byte = [](double v) { return static_cast<png_byte>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const Colour& p = c.px[static_cast<size_t>(y) * c.w + x];
      png_byte* o = &row[static_cast<size_t>(x) * 4];
      o[0] = byte(p.r);
      o[1] = byte(p.g);
      o[2] = byte(p.b);
      o[3] = byte(p.a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a full disk may show up only here.
  return std::fclose(f) == 0;
}

// Coverage of the text's cells at a point, in cell units from the text's
// top-left; cells are squares with slightly rounded corners.
bool inText(const std::string& text, double u, double v) {
  // Negatives must go before the casts below, which would truncate -0.5 to cell 0.
  if (v < 0 || v >= 7 || u < 0) return false;
  // A letter takes six cells, five of glyph and one of gap: u = 13.5 is letter 2, column 1.
  const int letter = static_cast<int>(u / 6);
  const double lu = u - letter * 6;
  if (letter >= static_cast<int>(text.size()) || lu >= 5) return false;
  const int cx = static_cast<int>(lu), cy = static_cast<int>(v);
  const char* g = glyph(text[static_cast<size_t>(letter)]);
  if (g[cy * 5 + cx] != '#') return false;
  // Round the corners that have no neighbour.
  const double fx = lu - cx, fy = v - cy, r = 0.3;
  auto on = [&](int x, int y) { return x >= 0 && x < 5 && y >= 0 && y < 7 && g[y * 5 + x] == '#'; };
  const int sx = fx < 0.5 ? -1 : 1, sy = fy < 0.5 ? -1 : 1;
  // A corner is rounded only when both cells beside it are empty, so strokes stay joined.
  if (!on(cx + sx, cy) && !on(cx, cy + sy)) {
    const double dx = std::max(0.0, std::abs(fx - 0.5) - (0.5 - r)), dy = std::max(0.0, std::abs(fy - 0.5) - (0.5 - r));
    if (dx * dx + dy * dy > r * r) return false;
  }
  return true;
}

// A rounded plate of w x h at (x0, y0) on the colour key: a border of
// `edge` and a vertical blend from `top` to `bottom` (hard edges).
void plate(Canvas& c, int x0, int y0, int w, int h, double r, Colour edge, Colour top, Colour bottom) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distances are non-zero only within r of a side. Midway along an edge the outermost pixels
      // get d = -0.5, then -1.5 and -2.5, which makes the border two pixels wide.
      const double dx = std::max(std::abs(x + 0.5 - w / 2.0) - (w / 2.0 - r), 0.0);
      const double dy = std::max(std::abs(y + 0.5 - h / 2.0) - (h / 2.0 - r), 0.0);
      const double d = std::hypot(dx, dy) - r;
      // Pixels outside the corners keep the colour key untouched.
      if (d > 0) continue;
      c.at(x0 + x, y0 + y) = d > -2 ? edge : mix(top, bottom, static_cast<double>(y) / h);
    }
}

// Writes the picture as PNG, then wraps the file's bytes in place of it.
bool writeWrapped(const std::string& path, const Canvas& c) {
  const std::string plain = path + ".png";
  if (!writePng(plain, c)) return false;
  std::ifstream in(plain, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Closed before removal because Windows refuses to delete an open file.
  in.close();
  std::remove(plain.c_str());
  const std::vector<uint8_t> wrapped = FBXencode(bytes);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(wrapped.data(), 1, wrapped.size(), f) == wrapped.size();
  return std::fclose(f) == 0 && ok;
}

void fillRect(Canvas& c, int x0, int y0, int w, int h, Colour col) {
  // blend clips to the canvas, so the rectangle may overhang it.
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) c.blend(x, y, col, 1);
}

bool ASSETSwritePictures(const std::string& dir, const AssetPicture* pictures, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const std::string path = dir + "/" + pictures[i].name + ".png";
    if (!writePng(path, pictures[i].make())) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

bool ASSETSwriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Empty input never opens the path, so an existing file is not truncated.
  FILE* f = bytes.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write.
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}
