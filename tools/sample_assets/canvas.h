// The sample game's asset generator: a canvas of floating-point colours,
// its PNG and wrapped-picture writers, and the shapes and block letters the
// pictures share. Each scene's pictures and sounds are in their own file.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct Colour {
  double r, g, b, a;
};

struct Canvas {
  int w, h;
  std::vector<Colour> px;
  Canvas(int width, int height, Colour fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  Colour& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  // Paints `c` over the pixel with coverage `k` (0-1), source-over.
  void blend(int x, int y, Colour c, double k) {
    if (x < 0 || y < 0 || x >= w || y >= h || k <= 0) return;
    Colour& d = at(x, y);
    const double sa = c.a * std::min(k, 1.0);
    const double oa = sa + d.a * (1 - sa);
    if (oa <= 0) return;
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
  }
};

Colour rgb(uint32_t v, double a = 1);
Colour mix(Colour a, Colour b, double t);
bool writePng(const std::string& path, const Canvas& c);
// Writes the picture as PNG, then wraps the file's bytes in place of it.
bool writeWrapped(const std::string& path, const Canvas& c);
// A rounded plate of w x h at (x0, y0) on the colour key: a border of
// `edge` and a vertical blend from `top` to `bottom` (hard edges).
void plate(Canvas& c, int x0, int y0, int w, int h, double r, Colour edge, Colour top, Colour bottom);
void fillRect(Canvas& c, int x0, int y0, int w, int h, Colour col);
// Coverage of the text's cells at a point, in cell units from the text's
// top-left; cells are squares with slightly rounded corners (a 5 x 7 block
// font for the letters the pictures use).
bool inText(const std::string& text, double u, double v);

// Draws text of `cell` pixels per font cell with its top-left at (x0, y0);
// `smooth` takes 4 x 4 samples per pixel, else one (hard edges for keyed
// pictures). `shade` gives the colour at a height 0-1 within the letters.
template <typename Shade>
void drawText(Canvas& c, const std::string& text, double x0, double y0, double cell, bool smooth, Shade shade) {
  const int n = smooth ? 4 : 1;
  const int x1 = static_cast<int>(x0 + cell * (text.size() * 6.0 - 1)) + 1, y1 = static_cast<int>(y0 + cell * 7) + 1;
  for (int y = static_cast<int>(y0); y <= y1; ++y)
    for (int x = static_cast<int>(x0); x <= x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx) {
          const double px = x + (sx + 0.5) / n, py = y + (sy + 0.5) / n;
          hits += inText(text, (px - x0) / cell, (py - y0) / cell);
        }
      if (hits) c.blend(x, y, shade((y + 0.5 - y0) / (cell * 7)), static_cast<double>(hits) / (n * n));
    }
}

// A named picture and what draws it, and a folder's worth written as PNG.
struct AssetPicture {
  const char* name;
  Canvas (*make)();
};
bool ASSETSwritePictures(const std::string& dir, const AssetPicture* pictures, size_t count);
// Writes a whole file; false (and a message) when it cannot, or when `bytes`
// is empty (its encoder failed).
bool ASSETSwriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Each scene's assets, written under the game folder `root`.
bool ASSETStitle(const std::string& root);
bool ASSETSstory(const std::string& root);
bool ASSETSsaveload(const std::string& root);
bool ASSETSweek(const std::string& root);
bool ASSETSending(const std::string& root);
bool ASSETSextras(const std::string& root);
bool ASSETSsounds(const std::string& root);
bool ASSETSmovie(const std::string& root);
