// Draws the sample game's title-screen pictures and writes them as PNG files
// into a folder (sample/Graph when run from the repository root):
//   make_sample_pictures [folder]
// Shapes only; the letters come from a small block font defined here.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/fbx_encoder.h"

namespace {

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

Colour rgb(uint32_t v, double a = 1) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a};
}
Colour mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool writePng(const std::string& path, const Canvas& c) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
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
  return std::fclose(f) == 0;
}

// A 5 x 7 block font for the letters the title screen uses.
const char* glyph(char ch) {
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

// Coverage of the text's cells at a point, in cell units from the text's
// top-left; cells are squares with slightly rounded corners.
bool inText(const std::string& text, double u, double v) {
  if (v < 0 || v >= 7 || u < 0) return false;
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
  if (!on(cx + sx, cy) && !on(cx, cy + sy)) {
    const double dx = std::max(0.0, std::abs(fx - 0.5) - (0.5 - r)), dy = std::max(0.0, std::abs(fy - 0.5) - (0.5 - r));
    if (dx * dx + dy * dy > r * r) return false;
  }
  return true;
}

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

Canvas background() {
  Canvas c(800, 600, rgb(0));
  const Colour top = rgb(0x081040), horizon = rgb(0x583478);
  for (int y = 0; y < 600; ++y) {
    const double t = std::pow(std::min(1.0, y / 520.0), 1.6);
    for (int x = 0; x < 800; ++x) c.at(x, y) = mix(top, horizon, t);
  }
  // A few faint fixed stars.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  for (int i = 0; i < 90; ++i) {
    const int x = static_cast<int>(next() % 800), y = static_cast<int>(next() % 380);
    c.blend(x, y, rgb(0xC8D0FF), 0.25 + (next() % 100) / 250.0);
  }
  // The hill line, smoothed along its edge.
  const Colour hill = rgb(0x0C0818);
  for (int x = 0; x < 800; ++x) {
    const double edge = 528 + 22 * std::sin(x / 95.0) + 10 * std::sin(x / 41.0 + 1.3) + 4 * std::sin(x / 13.0);
    for (int y = static_cast<int>(edge) - 1; y < 600; ++y) c.blend(x, y, hill, std::clamp(y + 1 - edge, 0.0, 1.0));
  }
  return c;
}

Canvas moon() {
  Canvas c(160, 160, rgb(0, 0));
  const Colour face = rgb(0xF4EED2), shade = rgb(0xD8D0B4);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      const double dx = x + 0.5 - 80, dy = y + 0.5 - 80, d = std::sqrt(dx * dx + dy * dy);
      // The disc, a soft rim, then a faint halo.
      const double disc = std::clamp(56.5 - d, 0.0, 1.0);
      const double halo = d < 56 ? 0 : 0.35 * std::pow(std::clamp((78 - d) / 22, 0.0, 1.0), 2);
      Colour p = face;
      constexpr std::array<std::array<double, 3>, 3> Craters{{{-18, -10, 12}, {14, 16, 9}, {10, -22, 6}}};
      for (const auto& [mx, my, mr] : Craters) {
        const double md = std::hypot(dx - mx, dy - my);
        if (md < mr) p = mix(p, shade, 0.6 * (1 - md / mr));
      }
      p.a = std::max(disc, halo);
      c.at(x, y) = p;
    }
  return c;
}

Canvas logo() {
  Canvas c(480, 140, rgb(0, 0));
  const double cell = 18.5, x0 = (480 - cell * 23) / 2, y0 = (140 - cell * 7) / 2;
  drawText(c, "QARN", x0 + 4, y0 + 4, cell, true, [](double) { return rgb(0x100818, 0.55); });
  drawText(c, "QARN", x0, y0, cell, true, [](double t) { return mix(rgb(0xFFF6D8), rgb(0xE0A848), t); });
  return c;
}

Canvas stars() {
  Canvas c(128, 32, rgb(0, 0));
  const double arms[4] = {5, 9, 14, 9}, cores[4] = {2.0, 2.6, 3.4, 2.6};
  for (int f = 0; f < 4; ++f)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const double dx = std::abs(x + 0.5 - 16), dy = std::abs(y + 0.5 - 16);
        const double d = std::hypot(dx, dy);
        const double core = std::clamp(1.2 - d / cores[f], 0.0, 1.0);
        auto arm = [&](double along, double across) {
          return along < arms[f] ? std::clamp(1 - across / 1.3, 0.0, 1.0) * (1 - along / arms[f]) : 0.0;
        };
        const double k = std::max({core, arm(dx, dy), arm(dy, dx)});
        if (k > 0) c.blend(f * 32 + x, y, mix(rgb(0xFFFFFF), rgb(0xB8D0FF), d / 16), k);
      }
  return c;
}

Canvas menu() {
  Canvas c(240, 168, rgb(0x00FF00));
  const char* labels[3] = {"START", "EXIT", "CONFIG"};
  for (int b = 0; b < 3; ++b) {
    const int top = b * 56;
    // A plate with rounded corners and a thin border, hard-edged on the key.
    for (int y = 0; y < 56; ++y)
      for (int x = 0; x < 240; ++x) {
        const double dx = std::max(0.0, std::abs(x + 0.5 - 120) - 98), dy = std::max(0.0, std::abs(y + 0.5 - 28) - 14);
        const double d = std::hypot(dx, dy);
        if (d <= 10) c.at(x, top + y) = d > 8.5 ? rgb(0xC8A050) : mix(rgb(0x2A2050), rgb(0x141030), y / 56.0);
      }
    const std::string text = labels[b];
    const double cell = 5.5, x0 = 120 - cell * (text.size() * 6.0 - 1) / 2, y0 = top + 28 - cell * 3.5;
    drawText(c, text, x0, y0, cell, true, [](double t) { return mix(rgb(0xFFF6E0), rgb(0xE8C070), t); });
  }
  return c;
}

// A soft snowflake for the title's snow, drawn additively: its colour is
// premultiplied, so the transparent corners add nothing.
Canvas snowflake() {
  Canvas c(16, 16, rgb(0, 0));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double d = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
      const double k = std::clamp(1.15 - d / 6.5, 0.0, 1.0) * 0.9;
      c.at(x, y) = {k, k, k * 1.02 > 1 ? 1 : k * 1.02, k};
    }
  return c;
}

// The first scene's memory: a summer afternoon by a house, in colour (the
// scene shows it through the sepia filter).
Canvas memory() {
  Canvas c(800, 600, rgb(0x000000));
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) c.at(x, y) = mix(rgb(0x5FA8E8), rgb(0xCFE8F8), y / 420.0);
  const Colour sun = rgb(0xFFE070);
  for (int y = 40; y < 200; ++y)
    for (int x = 560; x < 720; ++x) c.blend(x, y, sun, std::clamp(56.5 - std::hypot(x + 0.5 - 640, y + 0.5 - 120), 0.0, 1.0));
  for (int x = 0; x < 800; ++x) {
    const double far = 400 + 30 * std::sin(x / 120.0 + 0.7), near = 450 + 18 * std::sin(x / 70.0);
    for (int y = static_cast<int>(far) - 1; y < 600; ++y) c.blend(x, y, rgb(0x4C9A48), std::clamp(y + 1 - far, 0.0, 1.0));
    for (int y = static_cast<int>(near) - 1; y < 600; ++y)
      c.blend(x, y, mix(rgb(0x6CC050), rgb(0x3C8030), (y - near) / 150), std::clamp(y + 1 - near, 0.0, 1.0));
  }
  // The house: walls, a door, two windows and a roof.
  for (int y = 330; y < 470; ++y)
    for (int x = 180; x < 380; ++x) c.at(x, y) = rgb(0xE8D8B0);
  for (int y = 390; y < 470; ++y)
    for (int x = 260; x < 300; ++x) c.at(x, y) = rgb(0x7A4A28);
  for (int w = 0; w < 2; ++w)
    for (int y = 360; y < 400; ++y)
      for (int x = 200 + w * 120; x < 240 + w * 120; ++x) c.at(x, y) = rgb(0x88B8E0);
  for (int y = 250; y < 332; ++y)
    for (int x = 160; x < 400; ++x) {
      const double half = (y - 250) * 120.0 / 82;
      c.blend(x, y, rgb(0xC04030), std::clamp(half - std::abs(x + 0.5 - 280) + 0.5, 0.0, 1.0));
    }
  // A tree with a round crown.
  for (int y = 380; y < 480; ++y)
    for (int x = 520; x < 540; ++x) c.at(x, y) = rgb(0x6A4020);
  for (int y = 260; y < 420; ++y)
    for (int x = 450; x < 610; ++x)
      c.blend(x, y, mix(rgb(0x58B040), rgb(0x2E7028), (y - 260) / 160.0),
              std::clamp(70.5 - std::hypot(x + 0.5 - 530, y + 0.5 - 330), 0.0, 1.0));
  return c;
}

// The status screen's three bars, 体力, 知力 and 友好 from the top, each 16
// pixels high and the full 256 wide; a cell shows as much of a bar as its
// value reaches.
Canvas bars() {
  Canvas c(256, 48, rgb(0, 0));
  const uint32_t tops[3] = {0xF07050, 0x60A0F0, 0x70D058}, bottoms[3] = {0xA02818, 0x2048A0, 0x2E7028};
  for (int b = 0; b < 3; ++b)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 256; ++x) {
        // A capsule 2 pixels inside the bar's cell: rounded at both ends.
        const double cy = 8, r = 6, px = x + 0.5, py = y + 0.5;
        const double ex = std::clamp(px, 2 + r, 254 - r);
        const double k = std::clamp(r + 0.5 - std::hypot(px - ex, py - cy), 0.0, 1.0);
        if (k > 0) c.blend(x, b * 16 + y, mix(rgb(tops[b]), rgb(bottoms[b]), std::clamp((py - 2) / 12, 0.0, 1.0)), k);
      }
  return c;
}

// The message window's frame, 760 x 150: a pale plate (the text palettes
// start black) with a rounded darker border, opaque; the corners outside it
// are the colour key 0xFF00FF00 and the script makes the frame translucent.
Canvas msgwin() {
  Canvas c(760, 150, rgb(0x00FF00));
  const double r = 14;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 760; ++x) {
      // Distance outside the rounded rectangle's inner edge.
      const double dx = std::max(std::abs(x + 0.5 - 380) - (380 - r), 0.0);
      const double dy = std::max(std::abs(y + 0.5 - 75) - (75 - r), 0.0);
      const double d = std::hypot(dx, dy) - r;
      if (d > 0) continue;
      c.at(x, y) = mix(rgb(0xF4EEF8), rgb(0x6A5A80), std::clamp(d + 3.5, 0.0, 1.0));
    }
  return c;
}

// The picture cursors, 112 x 24 on the colour key 0xFF00FF00 (hard edges:
// the key allows no blending): at x 0 a 16 x 24 arrow with its tip at the
// top-left corner, then four 24 x 24 frames of a wait icon, eight dots on a
// ring whose bright dot moves on by two each frame.
Canvas cursor() {
  Canvas c(112, 24, rgb(0x00FF00));
  // The arrow: a white body with a dark outline, inside this outline.
  auto inArrow = [](double x, double y) {
    static const double pts[7][2] = {{0, 0}, {0, 17}, {4, 13.5}, {7, 20.5}, {10, 19.5}, {7, 12.5}, {12, 12.5}};
    bool in = false;
    for (int i = 0, j = 6; i < 7; j = i++) {
      const double xi = pts[i][0], yi = pts[i][1], xj = pts[j][0], yj = pts[j][1];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 16; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      if (!inArrow(px, py)) continue;
      const bool edge = !inArrow(px - 1, py) || !inArrow(px + 1, py) || !inArrow(px, py - 1) || !inArrow(px, py + 1);
      c.at(x, y) = edge ? rgb(0x201830) : rgb(0xFFFFFF);
    }
  for (int f = 0; f < 4; ++f)
    for (int d = 0; d < 8; ++d) {
      const double a = d * 3.14159265358979 / 4, cx = 16 + f * 24 + 12 + 8 * std::cos(a), cy = 12 + 8 * std::sin(a);
      const bool bright = d == (f * 2) % 8 || d == (f * 2 + 1) % 8;
      for (int y = 0; y < 24; ++y)
        for (int x = 16 + f * 24; x < 40 + f * 24; ++x)
          if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= 2.6) c.at(x, y) = bright ? rgb(0xFFF0B0) : rgb(0x806A9A);
    }
  return c;
}

// The speaker's face sheet, 384 x 96: four 96 x 96 faces in a row (calm,
// smiling, surprised, eyes closed) on an opaque pale ground.
Canvas faces() {
  Canvas c(384, 96, rgb(0xF4EEF8));
  const Colour skin = rgb(0xF6D7B8), hair = rgb(0x4A3426), ink = rgb(0x3A2A30), cheek = rgb(0xF2A0A0);
  for (int f = 0; f < 4; ++f) {
    const double cx = f * 96 + 48, cy = 52;
    for (int y = 0; y < 96; ++y)
      for (int x = f * 96; x < f * 96 + 96; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const double face = std::hypot(dx / 30, dy / 34);
        const double hairline = std::hypot(dx / 36, (dy + 8) / 38);
        if (hairline < 1 && (dy < -12 || std::abs(dx) > 26)) c.blend(x, y, hair, std::clamp((1 - hairline) * 30, 0.0, 1.0));
        if (face < 1) c.blend(x, y, skin, std::clamp((1 - face) * 30, 0.0, 1.0));
        // Eyes: dots, wide rings when surprised, lines when closed.
        for (const double ex : {-11.0, 11.0}) {
          const double d = std::hypot(dx - ex, dy - 2);
          if (f == 3) {
            if (std::abs(dy - 3) < 1.2 && std::abs(dx - ex) < 5) c.blend(x, y, ink, 1);
          } else if (f == 2) {
            if (std::abs(d - 4.5) < 1.2) c.blend(x, y, ink, 1);
          } else if (d < 3.5) {
            c.blend(x, y, ink, 1);
          }
          if (std::hypot(dx - ex * 1.5, dy - 12) < 4) c.blend(x, y, cheek, 0.5);
        }
        // Mouth: a line, a smile, an open round mouth, a small smile.
        const double my = dy - 20;
        if (f == 0 && std::abs(my) < 1.2 && std::abs(dx) < 7) c.blend(x, y, ink, 1);
        if ((f == 1 || f == 3) && std::abs(my - 3 + dx * dx / 40) < 1.3 && std::abs(dx) < (f == 1 ? 10 : 6)) c.blend(x, y, ink, 1);
        if (f == 2 && std::hypot(dx, my) < 4.5) c.blend(x, y, ink, 1);
      }
  }
  return c;
}

// A rounded plate of w x h at (x0, y0) on the colour key: a border of
// `edge` and a vertical blend from `top` to `bottom` (hard edges).
void plate(Canvas& c, int x0, int y0, int w, int h, double r, Colour edge, Colour top, Colour bottom) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = std::max(std::abs(x + 0.5 - w / 2.0) - (w / 2.0 - r), 0.0);
      const double dy = std::max(std::abs(y + 0.5 - h / 2.0) - (h / 2.0 - r), 0.0);
      const double d = std::hypot(dx, dy) - r;
      if (d > 0) continue;
      c.at(x0 + x, y0 + y) = d > -2 ? edge : mix(top, bottom, static_cast<double>(y) / h);
    }
}

// The quit confirmation's frame: a pale 360 x 160 panel; its question and
// the buttons' words are printed at run time.
Canvas sysWindow() {
  Canvas c(360, 160, rgb(0x00FF00));
  plate(c, 0, 0, 360, 160, 14, rgb(0x6A5A80), rgb(0xF4EEF8), rgb(0xDCD2EA));
  return c;
}

// Its two button plates of 120 x 40, normal above and hovered below.
Canvas sysButtons() {
  Canvas c(240, 80, rgb(0x00FF00));
  for (int b = 0; b < 2; ++b) {
    plate(c, 120 * b, 0, 120, 40, 8, rgb(0x8070A0), rgb(0xE6DDF2), rgb(0xC8BCDC));
    plate(c, 120 * b, 40, 120, 40, 8, rgb(0xC8A050), rgb(0xFFF2D0), rgb(0xF0D890));
  }
  return c;
}

// The volume screen's panel, 560 x 400, with a groove behind each slider.
Canvas configPanel() {
  Canvas c(560, 400, rgb(0x00FF00));
  plate(c, 0, 0, 560, 400, 16, rgb(0x6A5A80), rgb(0xF4EEF8), rgb(0xDCD2EA));
  for (int row = 0; row < 2; ++row) plate(c, 180, 110 + 90 * row, 320, 40, 8, rgb(0xA898C0), rgb(0xD0C6E0), rgb(0xD0C6E0));
  return c;
}

// The sliders' tiles: a 320 x 40 track, normal and hovered, then the 20 x 40
// knob below them.
Canvas configParts() {
  Canvas c(320, 120, rgb(0x00FF00));
  plate(c, 0, 0, 320, 40, 8, rgb(0x8070A0), rgb(0xBCAED4), rgb(0x9C8CB8));
  plate(c, 0, 40, 320, 40, 8, rgb(0xC8A050), rgb(0xF0D890), rgb(0xD8B868));
  plate(c, 0, 80, 20, 40, 6, rgb(0x403060), rgb(0xFFF6E0), rgb(0xE8C070));
  return c;
}

// The back and default buttons: 160 x 40 plates, normal left and hovered
// right, one row each.
Canvas configButtons() {
  Canvas c(320, 80, rgb(0x00FF00));
  for (int b = 0; b < 2; ++b) {
    plate(c, 0, 40 * b, 160, 40, 8, rgb(0x8070A0), rgb(0xE6DDF2), rgb(0xC8BCDC));
    plate(c, 160, 40 * b, 160, 40, 8, rgb(0xC8A050), rgb(0xFFF2D0), rgb(0xF0D890));
  }
  return c;
}

// The buttons' hit mask over the whole screen: opaque black, with blue 4 over
// the back button and 8 over the default button (blue / 4 = button + 1).
Canvas configMask() {
  Canvas c(800, 600, rgb(0));
  for (int b = 0; b < 2; ++b)
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 160; ++x) c.at(220 + 200 * b + x, 410 + y) = rgb(4u * (b + 1));
  return c;
}

// Writes the picture as PNG, then wraps the file's bytes in place of it.
bool writeWrapped(const std::string& path, const Canvas& c) {
  const std::string plain = path + ".png";
  if (!writePng(plain, c)) return false;
  std::ifstream in(plain, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  std::remove(plain.c_str());
  const std::vector<uint8_t> wrapped = FBXencode(bytes);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(wrapped.data(), 1, wrapped.size(), f) == wrapped.size();
  return std::fclose(f) == 0 && ok;
}

// ---- the status screen's town map ----
// Four places: 1 library, 2 park, 3 shopping street, 4 café, each a block
// of the map whose flat colour in the hit map has red 0x20, 0x60, 0xA0 or
// 0xE0 (the script reads red / 64 as the place's number less one).
struct TownPlace {
  int x, y, w, h;
  uint32_t colour;
};
constexpr TownPlace TownPlaces[4] = {{90, 110, 200, 130, 0xB07850},
                                     {500, 90, 220, 160, 0x58A848},
                                     {110, 360, 240, 140, 0xD08868},
                                     {520, 370, 180, 120, 0x8868B0}};

void fillRect(Canvas& c, int x0, int y0, int w, int h, Colour col) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) c.blend(x, y, col, 1);
}

Canvas townMap() {
  Canvas c(800, 600, rgb(0xA8C890));
  fillRect(c, 0, 290, 800, 40, rgb(0xB8B0A0));  // the roads
  fillRect(c, 385, 0, 40, 600, rgb(0xB8B0A0));
  for (int x = 0; x < 800; x += 40) fillRect(c, x + 8, 308, 20, 4, rgb(0xF0F0E8));
  for (const TownPlace& p : TownPlaces) {
    fillRect(c, p.x + 6, p.y + 6, p.w, p.h, rgb(0x506040, 0.4));  // a soft shadow
    fillRect(c, p.x, p.y, p.w, p.h, rgb(p.colour));
    fillRect(c, p.x, p.y, p.w, 14, mix(rgb(p.colour), rgb(0x302018), 0.45));  // the roofs' edge
  }
  // The park's pond.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const double d = std::hypot((x - 650) / 40.0, (y - 190) / 24.0);
      c.blend(x, y, rgb(0x5890D0), std::clamp((1 - d) * 12, 0.0, 1.0));
    }
  return c;
}

Canvas townHitMap() {
  Canvas c(800, 600, rgb(0));
  const uint32_t reds[4] = {0x200000, 0x600000, 0xA00000, 0xE00000};
  for (int k = 0; k < 4; ++k) fillRect(c, TownPlaces[k].x, TownPlaces[k].y, TownPlaces[k].w, TownPlaces[k].h, rgb(reds[k]));
  return c;
}

// The event icons: two 48 x 48 tiles, a pin at rest and lit under the
// pointer; the mask is white where the pin is.
bool inPin(double x, double y) {
  const double cx = 24, cy = 18, r = 14;
  if (std::hypot(x - cx, y - cy) <= r) return true;
  return y > cy && y < 46 && std::fabs(x - cx) <= r * (46 - y) / (46 - cy) * 0.75;
}
Canvas pinSheet(bool mask) {
  Canvas c(96, 48, rgb(0));
  for (int t = 0; t < 2; ++t)
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        int n = 0;
        for (int s = 0; s < 16; ++s) n += inPin(x + (s % 4 + 0.5) / 4, y + (s / 4 + 0.5) / 4);
        if (!n) continue;
        const bool dot = std::hypot(x + 0.5 - 24, y + 0.5 - 18) < 6;
        const Colour col = mask ? rgb(0xFFFFFF) : dot ? rgb(0xFFFFFF) : t ? rgb(0xFFB020) : rgb(0xE03838);
        c.blend(t * 48 + x, y, col, n / 16.0);
      }
  return c;
}
Canvas icons() { return pinSheet(false); }
Canvas iconMask() { return pinSheet(true); }

// The place pictures that grow from an icon: 200 x 130 cards of each place.
Canvas placeCard(int k) {
  Canvas c(200, 130, rgb(0xF4EEE0));
  fillRect(c, 6, 6, 188, 118, rgb(TownPlaces[k].colour));
  const Colour dark = mix(rgb(TownPlaces[k].colour), rgb(0x201810), 0.55), light = rgb(0xFFF8E8);
  switch (k) {
    case 0:  // shelves of books
      for (int r = 0; r < 3; ++r)
        for (int b = 0; b < 14; ++b)
          fillRect(c, 20 + b * 12, 20 + r * 34, 9, 26, (b + r) % 3 ? dark : light);
      break;
    case 1:  // a tree
      fillRect(c, 92, 70, 16, 44, dark);
      for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 200; ++x)
          c.blend(x, y, rgb(0x2E7028), std::clamp((1 - std::hypot((x - 100) / 50.0, (y - 52) / 36.0)) * 10, 0.0, 1.0));
      break;
    case 2:  // striped awnings
      for (int s = 0; s < 3; ++s)
        for (int x = 0; x < 52; ++x) fillRect(c, 16 + s * 58 + x, 30, 1, 20, (x / 6) % 2 ? light : dark);
      fillRect(c, 16, 50, 168, 60, mix(dark, light, 0.4));
      break;
    default:  // a cup
      fillRect(c, 70, 50, 50, 50, light);
      fillRect(c, 120, 62, 14, 6, light);
      fillRect(c, 120, 62, 6, 26, light);
      fillRect(c, 120, 82, 14, 6, light);
      fillRect(c, 60, 100, 70, 6, light);
      break;
  }
  return c;
}
Canvas placeLibrary() { return placeCard(0); }
Canvas placePark() { return placeCard(1); }
Canvas placeStreet() { return placeCard(2); }
Canvas placeCafe() { return placeCard(3); }
// Before a place is hovered its records hold this empty picture.
Canvas placeNone() { return Canvas(8, 8, rgb(0, 0)); }

// ---- the stand scene: two backgrounds, Natsu's body and two faces ----
// The evening lane the scene opens on, and the riverbank it fades to.
Canvas meetLane() {
  Canvas c(800, 600, rgb(0));
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) c.at(x, y) = mix(rgb(0x3A2858), rgb(0xF0A060), std::min(1.0, y / 430.0));
  // Roofs and walls in silhouette, a lit window in each.
  const int houses[5][3] = {{0, 150, 300}, {150, 310, 340}, {310, 470, 280}, {470, 640, 350}, {640, 800, 310}};
  for (const auto& [x0, x1, top] : houses) {
    for (int y = top; y < 600; ++y)
      for (int x = x0 + 6; x < x1 - 6; ++x) c.at(x, y) = rgb(0x2A1C30);
    for (int y = top + 40; y < top + 80; ++y)
      for (int x = (x0 + x1) / 2 - 20; x < (x0 + x1) / 2 + 20; ++x) c.at(x, y) = rgb(0xFFD878);
  }
  for (int y = 520; y < 600; ++y)
    for (int x = 0; x < 800; ++x) c.at(x, y) = rgb(0x4A3A48);
  return c;
}

Canvas meetRiver() {
  Canvas c(800, 600, rgb(0));
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) c.at(x, y) = mix(rgb(0x6FB8F0), rgb(0xDDEFFA), std::min(1.0, y / 380.0));
  for (int x = 0; x < 800; ++x) {
    const double bank = 380 + 20 * std::sin(x / 90.0), water = 450 + 8 * std::sin(x / 50.0 + 1);
    for (int y = static_cast<int>(bank) - 1; y < 600; ++y) c.blend(x, y, rgb(0x5CA848), std::clamp(y + 1 - bank, 0.0, 1.0));
    for (int y = static_cast<int>(water) - 1; y < 540; ++y)
      c.blend(x, y, mix(rgb(0x4890D0), rgb(0x2C6098), (y - water) / 90), std::clamp(y + 1 - water, 0.0, 1.0));
    for (int y = 540; y < 600; ++y) c.at(x, y) = rgb(0x7CB858);
  }
  return c;
}

// The figure, 360 x 560 with alpha: the hot spot is her feet, the bottom
// centre. The body draws hair, neck, dress, arms and legs; the head's face
// comes from a face picture blended over it at the origin.
constexpr double HeadX = 180, HeadY = 118, HeadRX = 54, HeadRY = 62;
const Colour StandSkin = rgb(0xF6D7B8), StandHair = rgb(0x4A3426), StandInk = rgb(0x3A2A30);

double edgeCover(double inside) { return std::clamp(inside, 0.0, 1.0); }

Canvas standBody() {
  Canvas c(360, 560, rgb(0, 0));
  for (int y = 0; y < 560; ++y)
    for (int x = 0; x < 360; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      // Long hair behind everything, down to the shoulders.
      const double hair = std::hypot((px - HeadX) / 76, (py - 150) / 118);
      if (hair < 1 && py < 250) c.blend(x, y, StandHair, edgeCover((1 - hair) * 40));
      // Legs, then the dress over them: a trapezoid from the shoulders.
      if (py > 440 && py < 556 && (std::abs(px - 160) < 11 || std::abs(px - 200) < 11)) c.blend(x, y, StandSkin, 1);
      if (py > 520 && py < 560 && (std::abs(px - 160) < 13 || std::abs(px - 200) < 13)) c.blend(x, y, rgb(0x6A3A2A), 1);
      if (py > 170 && py < 200 && std::abs(px - HeadX) < 16) c.blend(x, y, StandSkin, 1);
      if (py >= 196 && py < 450) {
        const double half = 56 + (py - 196) * 0.26;
        c.blend(x, y, mix(rgb(0x5878D0), rgb(0x34489A), (py - 196) / 254), edgeCover(half - std::abs(px - HeadX) + 0.5));
      }
      // A white collar and the arms at her sides.
      if (py >= 196 && py < 220) c.blend(x, y, rgb(0xF8F4F0), edgeCover(40 - std::abs(px - HeadX) - (py - 196)));
      for (const double side : {-1.0, 1.0}) {
        const double ax = HeadX + side * (68 + (py - 210) * 0.24);
        if (py > 206 && py < 400) c.blend(x, y, py < 330 ? rgb(0x5878D0) : StandSkin, edgeCover(13 - std::abs(px - ax)));
      }
      // The head under the face, and the fringe over its top.
      const double head = std::hypot((px - HeadX) / HeadRX, (py - HeadY) / HeadRY);
      if (head < 1) c.blend(x, y, StandSkin, edgeCover((1 - head) * 40));
      if (head < 1.04 && py < HeadY - 26 + 6 * std::sin(px / 9)) c.blend(x, y, StandHair, edgeCover((1.04 - head) * 40));
    }
  return c;
}

// A face on the transparent picture, where the body's head is: calm (dot
// eyes, a short line) or smiling (closed arcs, an open smile, blush).
Canvas standFace(bool smiling) {
  Canvas c(360, 560, rgb(0, 0));
  for (int y = 60; y < 190; ++y)
    for (int x = 110; x < 250; ++x) {
      const double px = x + 0.5, py = y + 0.5, dx = px - HeadX, dy = py - HeadY;
      const double head = std::hypot(dx / HeadRX, dy / HeadRY);
      if (head >= 1 || py < HeadY - 20) continue;
      c.blend(x, y, StandSkin, edgeCover((1 - head) * 40));
      for (const double ex : {-20.0, 20.0}) {
        const double ey = dy - 4, ed = std::hypot(dx - ex, ey);
        if (smiling) {
          if (std::abs(ed - 8) < 1.8 && ey < -1) c.blend(x, y, StandInk, 1);
          if (std::hypot(dx - ex * 1.4, dy - 22) < 8) c.blend(x, y, rgb(0xF29090), 0.6);
        } else if (std::hypot((dx - ex) / 5, ey / 7) < 1) {
          c.blend(x, y, StandInk, 1);
        }
      }
      const double my = dy - 32;
      if (smiling) {
        if (my > -1 && std::hypot(dx / 16, my / 10) < 1) c.blend(x, y, rgb(0xC04858), 1);
      } else if (std::abs(my) < 1.6 && std::abs(dx) < 10) {
        c.blend(x, y, StandInk, 1);
      }
    }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "sample/Graph";
  const struct {
    const char* name;
    Canvas (*make)();
  } pictures[] = {{"title_bg", background}, {"title_moon", moon}, {"title_logo", logo},
                  {"title_star", stars},    {"title_menu", menu},  {"snowflake", snowflake},
                  {"scene_memory", memory}, {"status_bars", bars}, {"msgwin", msgwin},
                  {"cursor", cursor},
                  {"status_map", townMap}, {"status_hitmap", townHitMap}, {"status_icons", icons},
                  {"status_iconmask", iconMask}, {"mppos001", placeLibrary}, {"mppos002", placePark},
                  {"mppos003", placeStreet}, {"mppos004", placeCafe}, {"mppos999", placeNone},
                  {"sys_window", sysWindow}, {"sys_buttons", sysButtons},
                  {"config_panel", configPanel}, {"config_parts", configParts}, {"config_buttons", configButtons},
                  {"config_mask", configMask}};
  for (const auto& p : pictures) {
    const std::string path = dir + "/" + p.name + ".png";
    if (!writePng(path, p.make())) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (!writeWrapped(dir + "/face01.FBX", faces())) {
    std::fprintf(stderr, "cannot write %s/face01.FBX\n", dir.c_str());
    return 1;
  }
  // The stand scene's pictures.
  const struct {
    const char* name;
    Canvas picture;
  } stand[] = {{"meet_lane", meetLane()},       {"meet_river", meetRiver()},       {"ch01000", standBody()},
               {"ch01010", standFace(false)}, {"ch01011", standFace(true)}};
  for (const auto& p : stand)
    if (!writePng(dir + "/" + p.name + ".png", p.picture)) {
      std::fprintf(stderr, "cannot write %s/%s.png\n", dir.c_str(), p.name);
      return 1;
    }
  return 0;
}
