// The week: the town map with its ten places, their hit map and pictures,
// the event pins, the three bars and the day counter's digit strip.
#include <cstdio>

#include "canvas.h"

namespace {

// The three bars, 体力, 知力 and 友好 from the top, each 16 pixels high and
// 200 wide (two pixels a point); a cell shows as much of a bar as its
// value reaches.
Canvas bars() {
  Canvas c(200, 48, rgb(0, 0));
  const uint32_t tops[3] = {0xF07050, 0x60A0F0, 0xF088B0}, bottoms[3] = {0xA02818, 0x2048A0, 0xB03868};
  for (int b = 0; b < 3; ++b)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 200; ++x) {
        // A capsule 2 pixels inside the bar's cell: rounded at both ends.
        const double cy = 8, r = 6, px = x + 0.5, py = y + 0.5;
        const double ex = std::clamp(px, 2 + r, 198 - r);
        const double k = std::clamp(r + 0.5 - std::hypot(px - ex, py - cy), 0.0, 1.0);
        if (k > 0) c.blend(x, b * 16 + y, mix(rgb(tops[b]), rgb(bottoms[b]), std::clamp((py - 2) / 12, 0.0, 1.0)), k);
      }
  return c;
}

// ---- the town map ----
// Ten places in two rows of five blocks, numbered 1-10 from the top left
// (school, library, park, shrine, station; shopping street, café, bakery,
// riverbank, ハルカ's house). Place k's flat colour in the hit map has red
// 16k + 8, so the script finds it as red / 16 = k. week.zjs places the
// pins and pictures by the same grid.
constexpr int BlockW = 136, BlockH = 140, Row0 = 84, Row1 = 292;
constexpr uint32_t PlaceColours[10] = {0xC8B088, 0xB07850, 0x58A848, 0xC04838, 0x9098A8,
                                       0xD08868, 0x8868B0, 0xE0B060, 0x6090C0, 0xE0A0B0};
int blockX(int k) { return 20 + (k % 5) * 156; }
int blockY(int k) { return k < 5 ? Row0 : Row1; }

Canvas townMap() {
  Canvas c(800, 600, rgb(0xA8C890));
  fillRect(c, 0, 236, 800, 44, rgb(0xB8B0A0));  // the main street
  for (int x = 0; x < 800; x += 40) fillRect(c, x + 8, 256, 20, 4, rgb(0xF0F0E8));
  for (int k = 0; k < 4; ++k) fillRect(c, 158 + k * 156, 64, 16, 392, rgb(0xB8B0A0));  // the lanes
  for (int k = 0; k < 10; ++k) {
    const int x = blockX(k), y = blockY(k);
    fillRect(c, x + 6, y + 6, BlockW, BlockH, rgb(0x506040, 0.4));  // a soft shadow
    fillRect(c, x, y, BlockW, BlockH, rgb(PlaceColours[k]));
    fillRect(c, x, y, BlockW, 14, mix(rgb(PlaceColours[k]), rgb(0x302018), 0.45));  // the roofs' edge
  }
  // The park's pond and the river's water.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const double d = std::hypot((x - 420) / 34.0, (y - 190) / 20.0);
      c.blend(x, y, rgb(0x5890D0), std::clamp((1 - d) * 12, 0.0, 1.0));
    }
  fillRect(c, blockX(8) + 10, Row1 + 90, BlockW - 20, 30, rgb(0x4878B8));
  return c;
}

Canvas townHitMap() {
  Canvas c(800, 600, rgb(0));
  for (int k = 0; k < 10; ++k) fillRect(c, blockX(k), blockY(k), BlockW, BlockH, rgb(static_cast<uint32_t>(16 * (k + 1) + 8) << 16));
  return c;
}

// The event pins: two 48 x 48 tiles, a pin at rest and lit under the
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

// The place pictures that grow from a pin: 200 x 130 cards of each place.
Canvas placeCard(int k) {
  Canvas c(200, 130, rgb(0xF4EEE0));
  fillRect(c, 6, 6, 188, 118, rgb(PlaceColours[k]));
  const Colour dark = mix(rgb(PlaceColours[k]), rgb(0x201810), 0.55), light = rgb(0xFFF8E8);
  auto disc = [&](double cx, double cy, double rx, double ry, Colour col) {
    for (int y = 0; y < 130; ++y)
      for (int x = 0; x < 200; ++x)
        c.blend(x, y, col, std::clamp((1 - std::hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry)) * std::min(rx, ry), 0.0, 1.0));
  };
  switch (k) {
    case 0:  // the school: a building with a clock
      fillRect(c, 30, 40, 140, 74, light);
      for (int w = 0; w < 6; ++w) fillRect(c, 40 + w * 22, 70, 14, 14, dark);
      disc(100, 40, 16, 16, light);
      disc(100, 40, 12, 12, dark);
      break;
    case 1:  // the library: shelves of books
      for (int r = 0; r < 3; ++r)
        for (int b = 0; b < 14; ++b) fillRect(c, 20 + b * 12, 20 + r * 34, 9, 26, (b + r) % 3 ? dark : light);
      break;
    case 2:  // the park: a tree
      fillRect(c, 92, 70, 16, 44, dark);
      disc(100, 52, 50, 36, rgb(0x2E7028));
      break;
    case 3:  // the shrine: a gate
      fillRect(c, 40, 30, 120, 12, dark);
      fillRect(c, 50, 50, 100, 8, dark);
      fillRect(c, 60, 30, 12, 90, dark);
      fillRect(c, 128, 30, 12, 90, dark);
      break;
    case 4:  // the station: a platform and a train
      fillRect(c, 16, 88, 168, 10, dark);
      fillRect(c, 30, 50, 140, 34, light);
      for (int w = 0; w < 5; ++w) fillRect(c, 40 + w * 26, 58, 16, 14, dark);
      break;
    case 5:  // the shopping street: striped awnings
      for (int s = 0; s < 3; ++s)
        for (int x = 0; x < 52; ++x) fillRect(c, 16 + s * 58 + x, 30, 1, 20, (x / 6) % 2 ? light : dark);
      fillRect(c, 16, 50, 168, 60, mix(dark, light, 0.4));
      break;
    case 6:  // the café: a cup
      fillRect(c, 70, 50, 50, 50, light);
      fillRect(c, 120, 62, 14, 6, light);
      fillRect(c, 120, 62, 6, 26, light);
      fillRect(c, 120, 82, 14, 6, light);
      fillRect(c, 60, 100, 70, 6, light);
      break;
    case 7:  // the bakery: loaves
      for (int l = 0; l < 3; ++l) disc(50 + l * 50, 70, 20, 12, mix(dark, rgb(0xE0A040), 0.5));
      break;
    case 8:  // the riverbank: water and the far bank
      fillRect(c, 6, 60, 188, 40, rgb(0x4878B8));
      for (int x = 0; x < 188; x += 24) fillRect(c, 12 + x, 76, 12, 3, light);
      break;
    default:  // ハルカ's house: a roof and a door
      for (int y = 0; y < 40; ++y) fillRect(c, 100 - 2 * y, 20 + y, 4 * y, 1, dark);
      fillRect(c, 40, 60, 120, 56, light);
      fillRect(c, 90, 80, 20, 36, dark);
      break;
  }
  return c;
}
template <int K>
Canvas place() {
  return placeCard(K);
}
// Before a place is hovered its records hold this empty picture.
Canvas placeNone() { return Canvas(8, 8, rgb(0, 0)); }

// The day counter's digit strip: 13 glyphs of 20 x 32 side by side, the
// digits 0-9, minus, plus and a slash, lit segments of a seven-segment
// display on a dark panel (the unlit segments faint).
Canvas digits() {
  // Segments a-g as bits 0-6: top, upper right, lower right, bottom, lower
  // left, upper left, middle.
  static const int codes[13] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x40, 0x40, 0};
  Canvas c(13 * 20, 32, rgb(0x202830));
  const Colour on = rgb(0xFF7048), off = rgb(0x2E2C34);
  for (int g = 0; g < 13; ++g) {
    const int x0 = g * 20;
    auto seg = [&](int s, bool lit) {
      const Colour col = lit ? on : off;
      switch (s) {
        case 0: fillRect(c, x0 + 5, 3, 10, 3, col); break;
        case 1: fillRect(c, x0 + 15, 6, 3, 9, col); break;
        case 2: fillRect(c, x0 + 15, 17, 3, 9, col); break;
        case 3: fillRect(c, x0 + 5, 26, 10, 3, col); break;
        case 4: fillRect(c, x0 + 2, 17, 3, 9, col); break;
        case 5: fillRect(c, x0 + 2, 6, 3, 9, col); break;
        default: fillRect(c, x0 + 5, 15, 10, 2, col); break;
      }
    };
    for (int s = 0; s < 7; ++s) seg(s, (codes[g] >> s) & 1);
    if (g == 11) fillRect(c, x0 + 9, 10, 2, 12, on);  // the plus's upright
    if (g == 12)
      for (int y = 4; y < 28; ++y) fillRect(c, x0 + 14 - (y - 4) * 8 / 24, y, 2, 1, on);
  }
  return c;
}

}  // namespace

bool ASSETSweek(const std::string& root) {
  static const AssetPicture pictures[] = {
      {"week_bars", bars},       {"week_map", townMap},        {"week_hitmap", townHitMap},
      {"week_icons", icons},     {"week_iconmask", iconMask},  {"week_digits", digits},
      {"mppos001", place<0>},    {"mppos002", place<1>},       {"mppos003", place<2>},
      {"mppos004", place<3>},    {"mppos005", place<4>},       {"mppos006", place<5>},
      {"mppos007", place<6>},    {"mppos008", place<7>},       {"mppos009", place<8>},
      {"mppos010", place<9>},    {"mppos999", placeNone}};
  return ASSETSwritePictures(root + "/Graph", pictures, std::size(pictures));
}
