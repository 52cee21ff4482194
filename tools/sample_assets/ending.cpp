// The ending: the equinox evening, the week's photo of the town with
// ハルカ, and the petal sheet.
#include "canvas.h"

namespace {

double cover(double d) { return std::clamp(d + 0.5, 0.0, 1.0); }

// A house of w x h with its base centred at (cx, base) and a gable roof.
void house(Canvas& c, double cx, double base, double w, double h, Colour wall, Colour roof, Colour window) {
  for (int y = static_cast<int>(base - h); y < base; ++y)
    for (int x = static_cast<int>(cx - w / 2); x < cx + w / 2; ++x) c.blend(x, y, wall, 1);
  const double top = base - h - w * 0.45;
  for (int y = static_cast<int>(top); y < base - h + 1; ++y)
    for (int x = static_cast<int>(cx - w / 2 - 6); x < cx + w / 2 + 6; ++x) {
      const double half = (y + 0.5 - top) * (w / 2 + 6) / (base - h - top);
      c.blend(x, y, roof, cover(half - std::abs(x + 0.5 - cx)));
    }
  for (int k = -1; k <= 1; k += 2)
    for (int y = static_cast<int>(base - h * 0.75); y < base - h * 0.45; ++y)
      for (int x = static_cast<int>(cx + k * w / 4 - w / 10); x < cx + k * w / 4 + w / 10; ++x) c.blend(x, y, window, 1);
}

// A filled ellipse, antialiased at its edge.
void ellipse(Canvas& c, double cx, double cy, double rx, double ry, Colour col) {
  for (int y = static_cast<int>(cy - ry) - 1; y <= cy + ry + 1; ++y)
    for (int x = static_cast<int>(cx - rx) - 1; x <= cx + rx + 1; ++x) {
      const double d = std::hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry);
      c.blend(x, y, col, cover((1 - d) * std::min(rx, ry)));
    }
}

// The equinox evening, 800 x 600: the sky from indigo to the sunset's
// orange, the sun on the horizon at the end of the road, the town's roofs
// dark against it with a few lit windows.
Canvas evening() {
  Canvas c(800, 600, rgb(0x000000));
  constexpr double horizon = 380;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const double t = y / horizon;
      c.at(x, y) = t < 0.55 ? mix(rgb(0x2A2858), rgb(0x9A5A88), t / 0.55) : mix(rgb(0x9A5A88), rgb(0xF8A858), (t - 0.55) / 0.45);
      if (y >= horizon) c.at(x, y) = mix(rgb(0x5A3A48), rgb(0x3A2838), (y - horizon) / 220);
    }
  for (int y = 300; y < horizon; ++y)
    for (int x = 330; x < 470; ++x) c.blend(x, y, rgb(0xFFE8A0), cover(54 - std::hypot(x + 0.5 - 400, y + 0.5 - horizon)));
  for (int x = 0; x < 800; ++x) {
    const double hill = horizon - 14 - 10 * std::sin(x / 90.0 + 1.3) - 6 * std::sin(x / 37.0);
    for (int y = static_cast<int>(hill) - 1; y < horizon + 1; ++y) c.blend(x, y, rgb(0x6A4060), cover(y - hill));
  }
  // The road runs from the bottom's width to the sun.
  for (int y = static_cast<int>(horizon); y < 600; ++y) {
    const double half = 8 + (y - horizon) * 1.2;
    for (int x = 0; x < 800; ++x) c.blend(x, y, mix(rgb(0x8A6A78), rgb(0x6A5060), (y - horizon) / 220), cover(half - std::abs(x + 0.5 - 400)));
  }
  const Colour roof = rgb(0x3A2440), wall = rgb(0x4A3050), lit = rgb(0xFFD878);
  const double left[][3] = {{60, 150, 110}, {170, 120, 90}, {265, 90, 70}};
  for (const auto& h : left) {
    house(c, h[0], horizon + 40 + (300 - h[0]) * 0.35, h[1], h[2], wall, roof, lit);
    house(c, 800 - h[0], horizon + 40 + (300 - h[0]) * 0.35, h[1], h[2], wall, roof, lit);
  }
  return c;
}

// The week's photo, 400 x 300: the town in spring daylight, a cherry tree
// in bloom, and ハルカ in front of it, smiling.
Canvas photo() {
  Canvas c(400, 300, rgb(0x000000));
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) c.at(x, y) = y < 200 ? mix(rgb(0x6AB0E8), rgb(0xD8ECF8), y / 200.0) : mix(rgb(0xC8B898), rgb(0xA89878), (y - 200) / 100.0);
  ellipse(c, 330, 50, 22, 22, rgb(0xFFF0B0));
  house(c, 60, 200, 90, 70, rgb(0xF0E0C0), rgb(0xB04838), rgb(0x88B8E0));
  house(c, 170, 200, 80, 60, rgb(0xE8E8E0), rgb(0x486890), rgb(0x88B8E0));
  house(c, 340, 200, 100, 80, rgb(0xF0D8B8), rgb(0x607838), rgb(0x88B8E0));
  // The cherry tree: a trunk and a crown of pale pink blossom.
  for (int y = 150; y < 230; ++y)
    for (int x = 108; x < 120; ++x) c.blend(x, y, rgb(0x6A4430), 1);
  const double puffs[][3] = {{114, 120, 40}, {84, 138, 28}, {146, 136, 30}, {100, 100, 26}, {132, 98, 26}};
  for (const auto& p : puffs) ellipse(c, p[0], p[1], p[2], p[2] * 0.85, rgb(0xF8C8D8));
  for (const auto& p : puffs) ellipse(c, p[0] + 4, p[1] + 6, p[2] * 0.5, p[2] * 0.4, rgb(0xF0A8C0));
  // ハルカ: long hair, a navy uniform with a red scarf, a smile.
  const double hx = 250, hy = 128;
  const Colour hair = rgb(0x4A3426), skin = rgb(0xF6D7B8), navy = rgb(0x2A3868), ink = rgb(0x3A2A30);
  for (int y = 120; y < 200; ++y)
    for (int x = 222; x < 279; ++x) c.blend(x, y, hair, cover(std::min(x + 0.5 - 224, 277 - x - 0.5)) * (y < 196));
  ellipse(c, hx, hy, 24, 27, skin);
  ellipse(c, hx, hy - 16, 27, 16, hair);
  for (const double ex : {-9.0, 9.0}) ellipse(c, hx + ex, hy + 2, 2.6, 3.2, ink);
  for (int y = static_cast<int>(hy + 10); y < hy + 16; ++y)
    for (int x = static_cast<int>(hx - 8); x < hx + 8; ++x) {
      const double d = std::hypot((x + 0.5 - hx) / 8, (y + 0.5 - hy - 9) / 5);
      c.blend(x, y, ink, cover((1 - std::abs(d - 0.8) * 6)));
    }
  for (const double ex : {-15.0, 15.0}) ellipse(c, hx + ex, hy + 10, 5, 3, rgb(0xF2A0A0, 0.7));
  for (int y = 156; y < 262; ++y) {
    const double half = y < 215 ? 24 + (y - 156) * 0.1 : 30 + (y - 215) * 0.45;
    for (int x = static_cast<int>(hx - half) - 1; x <= hx + half + 1; ++x) c.blend(x, y, navy, cover(half - std::abs(x + 0.5 - hx)));
  }
  for (int y = 156; y < 180; ++y)
    for (int x = static_cast<int>(hx - 12); x < hx + 12; ++x) c.blend(x, y, rgb(0xD03838), cover(12 - (y - 156) * 0.5 - std::abs(x + 0.5 - hx)));
  for (int k = -1; k <= 1; k += 2)
    for (int y = 262; y < 292; ++y)
      for (int x = static_cast<int>(hx + k * 11 - 5); x < hx + k * 11 + 5; ++x) c.blend(x, y, skin, 1);
  return c;
}

// The petal sheet, 96 x 24: four 24 x 24 tiles of one petal turned by
// 45 degrees each, pink premultiplied by its coverage (the chips draw
// additively, so the empty corners add nothing).
Canvas petals() {
  Canvas c(96, 24, rgb(0, 0));
  for (int t = 0; t < 4; ++t) {
    const double a = t * 3.14159265358979 / 4, ca = std::cos(a), sa = std::sin(a);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const double dx = x + 0.5 - 12, dy = y + 0.5 - 12;
        const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
        // A drop with a notch at its wide end.
        const double body = 1 - std::hypot(u / 9, v / (5.5 - u * 0.18));
        const double notch = std::hypot(u - 9.5, v) - 2.5;
        const double k = std::clamp(std::min(body * 5, notch), 0.0, 1.0) * 0.85;
        const double shade = 0.85 + 0.15 * std::clamp(-u / 9, 0.0, 1.0);
        c.at(t * 24 + x, y) = {k * shade, k * 0.62 * shade, k * 0.74 * shade, k};
      }
  }
  return c;
}

}  // namespace

bool ASSETSending(const std::string& root) {
  static const AssetPicture pictures[] = {{"end_evening", evening}, {"end_photo", photo}, {"end_petals", petals}};
  return ASSETSwritePictures(root + "/Graph", pictures, std::size(pictures));
}
