// The status screen: its bars and the town map with its places.
#include "canvas.h"

#include <cstdio>

namespace {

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

}  // namespace

bool ASSETSweek(const std::string& root) {
  static const AssetPicture pictures[] = {
      {"status_bars", bars},         {"status_map", townMap},   {"status_hitmap", townHitMap},
      {"status_icons", icons},       {"status_iconmask", iconMask}, {"mppos001", placeLibrary},
      {"mppos002", placePark},       {"mppos003", placeStreet}, {"mppos004", placeCafe},
      {"mppos999", placeNone}};
  return ASSETSwritePictures(root + "/Graph", pictures, std::size(pictures));
}
