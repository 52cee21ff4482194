// The gallery of effects: the test card the effects draw, the masks and the
// guide they read, the number strip, the buttons with their hit mask, a
// palette file (raw little-endian words) and two line tables (point and
// multi-draw records written as word bit patterns).
#include <cstdio>
#include <cstring>
#include <vector>

#include "canvas.h"

namespace {

constexpr int CardW = 320, CardH = 240;
constexpr double Pi = 3.14159265358979323846;

// Colour bars, a grey ramp, a hue ramp, the engine's name, a grid and a ring:
// every effect shows on some part of it.
Canvas card() {
  Canvas c(CardW, CardH, rgb(0x404040));
  const uint32_t bars[8] = {0xC0C0C0, 0xC0C000, 0x00C0C0, 0x00C000, 0xC000C0, 0xC00000, 0x0000C0, 0x101010};
  for (int b = 0; b < 8; ++b) fillRect(c, b * 40, 0, 40, 120, rgb(bars[b]));
  for (int x = 0; x < CardW; ++x) {
    const double t = x / (CardW - 1.0);
    fillRect(c, x, 120, 1, 30, Colour{t, t, t, 1});
    // Hue around the wheel: red, yellow, green, cyan, blue, magenta.
    const double h = t * 6;
    const int k = static_cast<int>(h) % 6;
    const double f = h - static_cast<int>(h);
    const double up = f, down = 1 - f;
    const Colour hues[6] = {{1, up, 0, 1}, {down, 1, 0, 1}, {0, 1, up, 1}, {0, down, 1, 1}, {up, 0, 1, 1}, {1, 0, down, 1}};
    fillRect(c, x, 150, 1, 30, hues[k]);
  }
  fillRect(c, 0, 180, CardW, 60, rgb(0x182848));
  drawText(c, "QARN", (CardW - 23 * 6) / 2.0, 189, 6, true, [](double) { return rgb(0xF4F0E0); });
  for (int g = 40; g < CardW; g += 40) fillRect(c, g, 0, 1, CardH, rgb(0xFFFFFF, 0.35));
  for (int g = 40; g < CardH; g += 40) fillRect(c, 0, g, CardW, 1, rgb(0xFFFFFF, 0.35));
  for (int y = 0; y < CardH; ++y)
    for (int x = 0; x < CardW; ++x) {
      const double d = std::hypot(x + 0.5 - CardW / 2.0, y + 0.5 - CardH / 2.0);
      c.blend(x, y, rgb(0xFFFFFF), std::clamp(1.5 - std::abs(d - 100), 0.0, 1.0));
    }
  for (int x = 0; x < CardW; ++x) {
    c.at(x, 0) = rgb(0xFFFFFF);
    c.at(x, CardH - 1) = rgb(0xFFFFFF);
  }
  for (int y = 0; y < CardH; ++y) {
    c.at(0, y) = rgb(0xFFFFFF);
    c.at(CardW - 1, y) = rgb(0xFFFFFF);
  }
  return c;
}

// Three masks in one picture, chosen by the weights: blue a soft disc,
// green a ramp from left to right, red a checker of 40-pixel squares.
Canvas mask() {
  Canvas c(CardW, CardH, rgb(0));
  for (int y = 0; y < CardH; ++y)
    for (int x = 0; x < CardW; ++x) {
      const double d = std::hypot(x + 0.5 - CardW / 2.0, y + 0.5 - CardH / 2.0);
      const double disc = std::clamp((150 - d) / 90, 0.0, 1.0);
      const double ramp = x / (CardW - 1.0);
      const double check = ((x / 40 + y / 40) % 2) ? 1.0 : 0.0;
      c.at(x, y) = Colour{check, ramp, disc, 1};
    }
  return c;
}

// A spotlight twice the card's size: a soft disc in blue at its centre, read
// from a moving corner.
Canvas spot() {
  Canvas c(2 * CardW, 2 * CardH, rgb(0));
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const double d = std::hypot(x + 0.5 - CardW, y + 0.5 - CardH);
      c.at(x, y).b = std::clamp((130 - d) / 40, 0.0, 1.0);
    }
  return c;
}

// The parameter map's guide: red the ring (distance / 25, 0-7), green the
// direction (eight sectors), blue the sampling step (a checker of 0 and 1),
// each in the top three bits of its byte.
Canvas guide() {
  Canvas c(CardW, CardH, rgb(0));
  for (int y = 0; y < CardH; ++y)
    for (int x = 0; x < CardW; ++x) {
      const double dx = x + 0.5 - CardW / 2.0, dy = y + 0.5 - CardH / 2.0;
      const int ring = std::min(7, static_cast<int>(std::hypot(dx, dy) / 25));
      const int sector = static_cast<int>(std::floor((std::atan2(dy, dx) + Pi) / (2 * Pi) * 8 + 4)) % 8;
      const int step = (x / 20 + y / 20) % 2;
      c.at(x, y) = rgb(static_cast<uint32_t>(ring << 21 | sector << 13 | step << 5));
    }
  return c;
}

// Twelve glyphs of 24 x 36 for the number display: seven-segment digits 0-9,
// minus and plus, amber on a dark plate.
Canvas digits() {
  constexpr int W = 24, H = 36;
  Canvas c(12 * W, H, rgb(0x201810));
  // Segments a-g as bits: a top, b upper right, c lower right, d bottom,
  // e lower left, f upper left, g middle.
  const int shapes[12] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x40, 0x40};
  for (int g = 0; g < 12; ++g) {
    const int x0 = g * W;
    auto bar = [&](int x, int y, int w, int h) { fillRect(c, x0 + x, y, w, h, rgb(0xFFB030)); };
    for (int x = 0; x < W; ++x)
      for (int y = 0; y < H; ++y) c.at(x0 + x, y) = rgb(x == 0 || x == W - 1 ? 0x100C08 : 0x201810);
    const int s = shapes[g];
    if (s & 0x01) bar(6, 3, 12, 3);
    if (s & 0x02) bar(18, 6, 3, 11);
    if (s & 0x04) bar(18, 19, 3, 11);
    if (s & 0x08) bar(6, 30, 12, 3);
    if (s & 0x10) bar(3, 19, 3, 11);
    if (s & 0x20) bar(3, 6, 3, 11);
    if (s & 0x40) bar(6, 16, 12, 3);
    if (g == 11) bar(10, 11, 3, 13);  // the plus's upright
  }
  return c;
}

// Previous, next and back: three plates, normal in the top row and hovered
// in the bottom one, on the colour key; the script prints their labels.
constexpr int ButtonW = 120, ButtonH = 40;
constexpr int ButtonX[3] = {180, 340, 500}, ButtonY = 544;

Canvas buttons() {
  Canvas c(3 * ButtonW, 2 * ButtonH, rgb(0x00FF00));
  for (int b = 0; b < 3; ++b) {
    plate(c, b * ButtonW, 0, ButtonW, ButtonH, 8, rgb(0x6080A8), rgb(0xDCE6F2), rgb(0xB8C8DC));
    plate(c, b * ButtonW, ButtonH, ButtonW, ButtonH, 8, rgb(0xC8A050), rgb(0xFFF2D0), rgb(0xF0D890));
  }
  return c;
}

// The buttons' hit mask over the whole screen: blue / 4 names cell button
// 24 + b, plus one.
Canvas hitMask() {
  Canvas c(800, 600, rgb(0));
  for (int b = 0; b < 3; ++b) fillRect(c, ButtonX[b], ButtonY, ButtonW, ButtonH, rgb(4u * (25 + b)));
  return c;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// 256 false colours for the palette draw: black, blue, magenta, orange,
// yellow, white.
std::string palette() {
  const uint32_t stops[6] = {0x000000, 0x1830C0, 0xC020A0, 0xF07020, 0xF8E040, 0xFFFFFF};
  std::string out;
  for (int i = 0; i < 256; ++i) {
    const double t = i / 255.0 * 5;
    const int k = std::min(4, static_cast<int>(t));
    const Colour c = mix(rgb(stops[k]), rgb(stops[k + 1]), t - k);
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    const uint32_t v = byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    for (int s = 0; s < 4; ++s) out += static_cast<char>((v >> (8 * s)) & 0xFF);
  }
  return out;
}

uint32_t floatBits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// Words as a line table: eight to a line, so that no row is completed from
// the one above; `rows` lines in all, padded with zeros.
std::string lineTable(const char* comment, const std::vector<uint32_t>& words, size_t rows) {
  std::string out = std::string("// ") + comment + "\n";
  char buf[16];
  for (size_t r = 0; r < rows; ++r) {
    for (size_t i = 0; i < 8; ++i) {
      const size_t n = r * 8 + i;
      std::snprintf(buf, sizeof buf, "%s0x%08X", i ? ", " : "", n < words.size() ? words[n] : 0u);
      out += buf;
    }
    out += "\n";
  }
  return out;
}

// A five-pointed star about the origin for the polyline: ten corners and the
// first again, which ends the line (flag bit 0); six words a point.
std::string starPoints() {
  std::vector<uint32_t> w;
  for (int i = 0; i <= 10; ++i) {
    const double a = -Pi / 2 + (i % 10) * Pi / 5, r = i % 2 ? 44 : 108;
    const uint32_t point[6] = {i == 10 ? 1u : 0u, floatBits(static_cast<float>(std::round(r * std::cos(a)))),
                               floatBits(static_cast<float>(std::round(r * std::sin(a)))), 0, 0, 0};
    w.insert(w.end(), point, point + 6);
  }
  return lineTable("the star: flags, x, y and three spare words a point", w, 9);
}

// Four copies of the card for the multi-draw, eleven words a record: flags,
// x, y, z, order, zoom x, y and z, three spare. The third is skipped (a
// negative flags word), so three copies show.
std::string multiRecords() {
  const float at[5][3] = {{244, 154, 0.45f}, {404, 160, 0.5f}, {300, 300, 0.3f}, {252, 282, 0.4f}, {410, 290, 0.42f}};
  std::vector<uint32_t> w;
  for (int i = 0; i < 5; ++i) {
    const uint32_t rec[11] = {i == 2 ? 0xFFFFFFFFu : 0u, floatBits(at[i][0]), floatBits(at[i][1]), 0, 0,
                              floatBits(at[i][2]), floatBits(at[i][2]), floatBits(1.0f), 0, 0, 0};
    w.insert(w.end(), rec, rec + 11);
  }
  return lineTable("the copies: flags, x, y, z, order, zoom x, y, z and three spare words a record", w, 7);
}

}  // namespace

bool ASSETSextras(const std::string& root) {
  static const AssetPicture pictures[] = {{"extras_card", card},         {"extras_mask", mask},
                                          {"extras_spot", spot},         {"extras_guide", guide},
                                          {"extras_digits", digits},     {"extras_buttons", buttons},
                                          {"extras_hitmask", hitMask}};
  return ASSETSwritePictures(root + "/Graph", pictures, std::size(pictures)) &&
         writeBytes(root + "/Graph/extras.pal", palette()) &&
         writeBytes(root + "/Dat/extras_star.txt", starPoints()) &&
         writeBytes(root + "/Dat/extras_multi.txt", multiRecords());
}
