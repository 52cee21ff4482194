// The title screen, its menu plates, the picture glyphs, the quit window,
// the quick menu and the configuration screen.
#include "canvas.h"

#include <cstdio>

namespace {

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

// The title menu's plates, 200 x 40 each: five dimmed by tone in the upper
// half and the same five lit in the lower; the labels are printed on them
// at run time.
Canvas titlePlates() {
  Canvas c(200, 400, rgb(0x00FF00));
  for (int b = 0; b < 5; ++b) {
    plate(c, 0, 40 * b, 200, 40, 10, rgb(0x8070A0), rgb(0xF4EEF8), rgb(0xD8CCE8));
    plate(c, 0, 200 + 40 * b, 200, 40, 10, rgb(0xC8A050), rgb(0xFFF6DC), rgb(0xF0D890));
  }
  return c;
}

// The picture glyphs: ♪, ♥, ☆ and ★ at 24 x 24 along the top, then the same
// at 48 x 48 for double-size text, hard-edged on the colour key. The note and
// the outlined star are white (the text tints them), the heart and the
// filled star keep their colours.
Canvas glyphs() {
  Canvas c(192, 72, rgb(0x00FF00));
  auto starAt = [](double u, double v, double outer, double inner) {
    // A five-pointed star centred at (0.5, 0.53), as the points' polygon.
    double pts[10][2];
    for (int i = 0; i < 10; ++i) {
      const double a = -3.14159265358979 / 2 + i * 3.14159265358979 / 5, r = i % 2 ? inner : outer;
      pts[i][0] = 0.5 + r * std::cos(a);
      pts[i][1] = 0.53 + r * std::sin(a);
    }
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++)
      if ((pts[i][1] > v) != (pts[j][1] > v) &&
          u < (pts[j][0] - pts[i][0]) * (v - pts[i][1]) / (pts[j][1] - pts[i][1]) + pts[i][0])
        in = !in;
    return in;
  };
  auto note = [](double u, double v) {
    const double hx = (u - 0.36) / 0.19, hy = (v - 0.76) / 0.13;
    const double rx = hx * 0.94 + hy * 0.34, ry = -hx * 0.34 + hy * 0.94;
    if (rx * rx + ry * ry <= 1) return true;               // the head, tilted
    if (u >= 0.50 && u <= 0.57 && v >= 0.10 && v <= 0.76) return true;  // the stem
    const double fy = 0.10 + (u - 0.57) * 0.9;              // the flag
    return u >= 0.57 && u <= 0.80 && v >= fy && v <= fy + 0.16;
  };
  auto heart = [](double u, double v) {
    const double x = (u - 0.5) * 2.5, y = (0.48 - v) * 2.5;
    const double k = x * x + y * y - 1;
    return k * k * k - x * x * y * y * y <= 0;
  };
  for (int size : {24, 48}) {
    const int top = size == 24 ? 0 : 24;
    for (int g = 0; g < 4; ++g)
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const double u = (x + 0.5) / size, v = (y + 0.5) / size;
          bool in = false;
          Colour col = rgb(0xFFFFFF);
          switch (g) {
            case 0: in = note(u, v); break;
            case 1: in = heart(u, v), col = rgb(0xE8506A); break;
            case 2: in = starAt(u, v, 0.47, 0.19) && !starAt(u, v, 0.33, 0.12); break;
            default: in = starAt(u, v, 0.47, 0.19), col = rgb(0xF4C838); break;
          }
          if (in) c.at(g * size + x, top + y) = col;
        }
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

// The quick menu's frame, 280 x 240, and its four button plates of 220 x 40,
// normal left and hovered right, one row a button.
Canvas quickWindow() {
  Canvas c(280, 240, rgb(0x00FF00));
  plate(c, 0, 0, 280, 240, 14, rgb(0x6A5A80), rgb(0xF4EEF8), rgb(0xDCD2EA));
  return c;
}

// A sheet of `rows` button plates of w x 40, normal left and hovered right.
Canvas buttonSheet(int w, int rows) {
  Canvas c(2 * w, 40 * rows, rgb(0x00FF00));
  for (int b = 0; b < rows; ++b) {
    plate(c, 0, 40 * b, w, 40, 8, rgb(0x8070A0), rgb(0xE6DDF2), rgb(0xC8BCDC));
    plate(c, w, 40 * b, w, 40, 8, rgb(0xC8A050), rgb(0xFFF2D0), rgb(0xF0D890));
  }
  return c;
}

Canvas quickButtons() { return buttonSheet(220, 4); }

// The configuration panel, 560 x 440, with a groove behind each of the four
// sliders.
Canvas configPanel() {
  Canvas c(560, 440, rgb(0x00FF00));
  plate(c, 0, 0, 560, 440, 16, rgb(0x6A5A80), rgb(0xF4EEF8), rgb(0xDCD2EA));
  for (int row = 0; row < 4; ++row) plate(c, 180, 60 + 56 * row, 320, 40, 8, rgb(0xA898C0), rgb(0xD0C6E0), rgb(0xD0C6E0));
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

// The four buttons (back, README and the two switches): 160 x 40 plates,
// normal left and hovered right, one row each.
Canvas configButtons() { return buttonSheet(160, 4); }

// The buttons' hit mask over the whole screen: opaque black, with blue 4 (b + 1)
// over button b (blue / 4 = button + 1).
Canvas configMask() {
  Canvas c(800, 600, rgb(0));
  constexpr int At[4][2] = {{220, 470}, {420, 470}, {440, 370}, {440, 420}};
  for (int b = 0; b < 4; ++b)
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 160; ++x) c.at(At[b][0] + x, At[b][1] + y) = rgb(4u * (b + 1));
  return c;
}

}  // namespace

bool ASSETStitle(const std::string& root) {
  static const AssetPicture pictures[] = {
      {"title_bg", background},     {"title_moon", moon},           {"title_logo", logo},
      {"title_star", stars},        {"title_plates", titlePlates},  {"snowflake", snowflake},
      {"glyphs", glyphs},           {"quick_window", quickWindow},  {"quick_buttons", quickButtons},
      {"cursor", cursor},           {"sys_window", sysWindow},      {"sys_buttons", sysButtons},
      {"config_panel", configPanel}, {"config_parts", configParts}, {"config_buttons", configButtons},
      {"config_mask", configMask}};
  return ASSETSwritePictures(root + "/Graph", pictures, std::size(pictures));
}
