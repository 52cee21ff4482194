// The story's pictures: the station at dusk and the room, ハルカ's stand
// pictures and face sheet, the message window's nine frame parts, the name
// plate and the page buttons with their hit mask.
#include "canvas.h"

#include <cstdio>

namespace {

double edgeCover(double inside) { return std::clamp(inside, 0.0, 1.0); }

void sky(Canvas& c, Colour top, Colour mid, Colour low, int horizon) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const double t = std::min(1.0, static_cast<double>(y) / horizon);
      c.at(x, y) = t < 0.6 ? mix(top, mid, t / 0.6) : mix(mid, low, (t - 0.6) / 0.4);
    }
}

void disc(Canvas& c, double cx, double cy, double r, Colour col) {
  for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
    for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x)
      c.blend(x, y, col, edgeCover(r + 0.5 - std::hypot(x + 0.5 - cx, y + 0.5 - cy)));
}

// The station at dusk: a violet sky turning orange at the horizon, the low
// sun, the town's roofs in silhouette with lit windows, the platform with
// its yellow edge line, a canopy on two pillars, the rails and a name board.
Canvas station() {
  Canvas c(800, 600, rgb(0));
  sky(c, rgb(0x2E2350), rgb(0xB0607A), rgb(0xF6A860), 400);
  disc(c, 600, 372, 34, rgb(0xFFD890, 0.95));
  const int roofs[][3] = {{0, 120, 330}, {120, 230, 352}, {230, 300, 318}, {300, 420, 340},
                          {420, 520, 326}, {520, 660, 356}, {660, 800, 334}};
  for (const auto& [x0, x1, top] : roofs) {
    fillRect(c, x0 + 4, top, x1 - x0 - 8, 420 - top, rgb(0x3A2840));
    for (int wy = top + 14; wy < 400; wy += 30)
      for (int wx = x0 + 16; wx + 12 < x1 - 8; wx += 34)
        if ((wx / 34 + wy / 30 + x0) % 3 != 0) fillRect(c, wx, wy, 12, 12, rgb(0xFFD878));
  }
  // The platform, its edge and the rails below it.
  fillRect(c, 0, 420, 800, 120, rgb(0x8A8490));
  for (int y = 420; y < 540; ++y)
    for (int x = 0; x < 800; ++x) c.at(x, y) = mix(rgb(0x9A92A0), rgb(0x6E6878), (y - 420) / 120.0);
  fillRect(c, 0, 532, 800, 8, rgb(0xE8C838));
  fillRect(c, 0, 540, 800, 60, rgb(0x3A3440));
  for (int x = 10; x < 800; x += 40) fillRect(c, x, 550, 14, 50, rgb(0x4A3A34));
  for (const int ry : {556, 584}) fillRect(c, 0, ry, 800, 5, rgb(0xB8B0C0));
  // The canopy and its pillars.
  fillRect(c, 0, 170, 470, 26, rgb(0x5A4A5A));
  fillRect(c, 0, 196, 470, 6, rgb(0x3A2E3A));
  for (const int px : {70, 390}) fillRect(c, px, 202, 14, 218, rgb(0x4A3E4C));
  // The name board hanging from it: a white board with a dark frame.
  fillRect(c, 170, 214, 150, 50, rgb(0x2A2030));
  fillRect(c, 174, 218, 142, 42, rgb(0xF4F0E8));
  fillRect(c, 180, 236, 130, 4, rgb(0x3050A0));
  for (const int hx : {200, 290}) fillRect(c, hx, 202, 3, 12, rgb(0x2A2030));
  // A lamp under the canopy.
  disc(c, 230, 206, 8, rgb(0xFFF0C0));
  return c;
}

// The room she shows him: a warm wall, the floor, a window on the evening
// sky, a desk with a lamp, a shelf and the door.
Canvas room() {
  Canvas c(800, 600, rgb(0));
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) c.at(x, y) = mix(rgb(0xF0E0C8), rgb(0xD8C0A0), y / 420.0);
  for (int y = 420; y < 600; ++y)
    for (int x = 0; x < 800; ++x) c.at(x, y) = mix(rgb(0xB07C50), rgb(0x8A5A38), (y - 420) / 180.0);
  for (int x = 0; x < 800; x += 100) fillRect(c, x, 420, 2, 180, rgb(0x7A4E30));
  fillRect(c, 0, 414, 800, 8, rgb(0x8A6044));
  // The window: frame, evening sky, a cross bar.
  fillRect(c, 470, 90, 250, 200, rgb(0xF8F4EC));
  Canvas view(234, 184, rgb(0));
  sky(view, rgb(0x5A4A8A), rgb(0xD0809A), rgb(0xF8B870), 184);
  for (int y = 0; y < 184; ++y)
    for (int x = 0; x < 234; ++x) c.at(478 + x, 98 + y) = view.at(x, y);
  disc(c, 640, 250, 18, rgb(0xFFE0A0, 0.9));
  fillRect(c, 478, 230, 234, 52, rgb(0x4A3A58));
  fillRect(c, 592, 98, 6, 184, rgb(0xF8F4EC));
  fillRect(c, 478, 186, 234, 6, rgb(0xF8F4EC));
  // The desk and its lamp.
  fillRect(c, 440, 330, 300, 20, rgb(0x7A4A2A));
  for (const int lx : {452, 716}) fillRect(c, lx, 350, 12, 110, rgb(0x6A3E22));
  fillRect(c, 520, 318, 40, 12, rgb(0x4A6A9A));
  disc(c, 680, 300, 16, rgb(0xFFF0B0));
  fillRect(c, 676, 300, 8, 30, rgb(0x5A5A60));
  // A shelf of books on the left wall.
  fillRect(c, 230, 150, 180, 10, rgb(0x7A4A2A));
  const Colour books[] = {rgb(0xC04848), rgb(0x4868B0), rgb(0x58A058), rgb(0xD8B048), rgb(0x8858A8)};
  for (int i = 0; i < 9; ++i) fillRect(c, 236 + i * 19, 96 + (i % 3) * 6, 15, 54 - (i % 3) * 6, books[i % 5]);
  // The door, ajar on the far left.
  fillRect(c, 20, 120, 150, 300, rgb(0x8A5A38));
  fillRect(c, 30, 130, 130, 290, rgb(0xA8744C));
  disc(c, 146, 280, 7, rgb(0xE8C860));
  return c;
}

// ---- ハルカ: 360 x 560 with alpha, the hot spot at her feet ----
// The body draws hair, neck, dress, arms and legs; each expression draws its
// face over the head. The face sheet cuts the same head out of each.
constexpr double HeadX = 180, HeadY = 118, HeadRX = 54, HeadRY = 62;
const Colour Skin = rgb(0xF6D7B8), Hair = rgb(0x4A3426), Ink = rgb(0x3A2A30), Dress = rgb(0x5878D0);
enum Expression { Calm, Smiling, Surprised, Troubled, EyesClosed, Back, Happy };

void body(Canvas& c, bool back) {
  for (int y = 0; y < 560; ++y)
    for (int x = 0; x < 360; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double hair = std::hypot((px - HeadX) / 76, (py - 150) / 118);
      if (!back && hair < 1 && py < 250) c.blend(x, y, Hair, edgeCover((1 - hair) * 40));
      if (py > 440 && py < 556 && (std::abs(px - 160) < 11 || std::abs(px - 200) < 11)) c.blend(x, y, Skin, 1);
      if (py > 520 && py < 560 && (std::abs(px - 160) < 13 || std::abs(px - 200) < 13)) c.blend(x, y, rgb(0x6A3A2A), 1);
      if (py > 170 && py < 200 && std::abs(px - HeadX) < 16) c.blend(x, y, Skin, 1);
      if (py >= 196 && py < 450) {
        const double half = 56 + (py - 196) * 0.26;
        c.blend(x, y, mix(Dress, rgb(0x34489A), (py - 196) / 254), edgeCover(half - std::abs(px - HeadX) + 0.5));
      }
      if (!back && py >= 196 && py < 220) c.blend(x, y, rgb(0xF8F4F0), edgeCover(40 - std::abs(px - HeadX) - (py - 196)));
      for (const double side : {-1.0, 1.0}) {
        const double ax = HeadX + side * (68 + (py - 210) * 0.24);
        if (py > 206 && py < 400) c.blend(x, y, py < 330 ? Dress : Skin, edgeCover(13 - std::abs(px - ax)));
      }
      const double head = std::hypot((px - HeadX) / HeadRX, (py - HeadY) / HeadRY);
      if (head < 1) c.blend(x, y, Skin, edgeCover((1 - head) * 40));
      if (head < 1.04 && py < HeadY - 26 + 6 * std::sin(px / 9)) c.blend(x, y, Hair, edgeCover((1.04 - head) * 40));
      // Seen from behind the long hair covers the head and the back, with a
      // ribbon where it is tied.
      if (back && hair < 1 && py < 300) c.blend(x, y, Hair, edgeCover((1 - hair) * 40));
      if (back && std::hypot((px - HeadX) / 22, (py - 196) / 9) < 1) c.blend(x, y, rgb(0xE05070), 1);
    }
}

void face(Canvas& c, Expression e) {
  for (int y = 60; y < 190; ++y)
    for (int x = 110; x < 250; ++x) {
      const double px = x + 0.5, py = y + 0.5, dx = px - HeadX, dy = py - HeadY;
      if (std::hypot(dx / HeadRX, dy / HeadRY) >= 1 || py < HeadY - 20) continue;
      for (const double ex : {-20.0, 20.0}) {
        const double ey = dy - 4, ed = std::hypot(dx - ex, ey);
        switch (e) {
          case Smiling:
          case Happy:
            if (std::abs(ed - 8) < 1.8 && ey < -1) c.blend(x, y, Ink, 1);
            break;
          case Surprised:
            if (std::abs(std::hypot((dx - ex) / 7, ey / 9) - 1) < 0.22) c.blend(x, y, Ink, 1);
            if (std::hypot((dx - ex) / 3, ey / 4) < 1) c.blend(x, y, Ink, 1);
            break;
          case EyesClosed:
            if (std::abs(ed - 8) < 1.6 && ey > 1) c.blend(x, y, Ink, 1);
            break;
          default:
            if (std::hypot((dx - ex) / 5, ey / 7) < 1) c.blend(x, y, Ink, 1);
        }
        // Brows: raised when surprised, slanting up to the middle when troubled.
        const double brow = e == Surprised ? -16 : e == Troubled ? -10 - (ex > 0 ? -1 : 1) * (dx - ex) * 0.35 : -11;
        if (std::abs(dy - brow) < 1.3 && std::abs(dx - ex) < 8) c.blend(x, y, Hair, 1);
        if ((e == Smiling || e == Happy) && std::hypot(dx - ex * 1.4, dy - 22) < 8) c.blend(x, y, rgb(0xF29090), 0.6);
      }
      const double my = dy - 32;
      switch (e) {
        case Smiling:
        case Happy:
          if (my > -1 && std::hypot(dx / 16, my / 10) < 1) c.blend(x, y, rgb(0xC04858), 1);
          break;
        case Surprised:
          if (std::hypot(dx / 6, (my + 1) / 8) < 1) c.blend(x, y, rgb(0xA03848), 1);
          break;
        case Troubled:
          if (std::abs(my - 2 + dx * dx / 60) < 1.5 && std::abs(dx) < 10) c.blend(x, y, Ink, 1);
          break;
        default:
          if (std::abs(my) < 1.6 && std::abs(dx) < 10) c.blend(x, y, Ink, 1);
      }
    }
}

Canvas figure(Expression e) {
  Canvas c(360, 560, rgb(0, 0));
  body(c, e == Back);
  if (e != Back) face(c, e);
  return c;
}

Canvas ch01000() { return figure(Calm); }
Canvas ch01001() { return figure(Smiling); }
Canvas ch01002() { return figure(Surprised); }
Canvas ch01003() { return figure(Troubled); }
Canvas ch01004() { return figure(EyesClosed); }
Canvas ch01005() { return figure(Back); }

// The face sheet, 3 x 2 faces of 120 x 120 on an opaque pale ground: calm,
// smiling, surprised, troubled, eyes closed and happy, each the figure's
// head cut out.
Canvas faceSheet() {
  Canvas c(360, 240, rgb(0xF4EEF8));
  const Expression faces[] = {Calm, Smiling, Surprised, Troubled, EyesClosed, Happy};
  for (int i = 0; i < 6; ++i) {
    const Canvas f = figure(faces[i]);
    const int ox = (i % 3) * 120, oy = (i / 3) * 120;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) {
        const Colour p = f.px[static_cast<size_t>(y + 52) * 360 + x + 120];
        c.blend(ox + x, oy + y, p, p.a);
      }
  }
  return c;
}

// ---- the message window ----
// Nine 16 x 16 frame parts side by side (corners, edges and the middle, in
// the order the frame builder takes them): a pale plate with a rounded
// darker border; outside the corners the colour key 0xFF00FF00.
Canvas frameParts() {
  Canvas c(144, 16, rgb(0x00FF00));
  const int order[9][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  for (int i = 0; i < 9; ++i) {
    const auto [col, row] = order[i];
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Distance outside the plate's inner rounded edge in a 48 x 48 box
        // whose nine 16 x 16 squares are the parts.
        const double bx = col * 16 + x + 0.5, by = row * 16 + y + 0.5, r = 12;
        const double dx = std::max(std::abs(bx - 24) - (24 - r), 0.0), dy = std::max(std::abs(by - 24) - (24 - r), 0.0);
        const double d = std::hypot(dx, dy) - r;
        if (d > 0) continue;
        c.at(i * 16 + x, y) = mix(rgb(0xF6F0FA), rgb(0x5A4A78), std::clamp(d + 3.5, 0.0, 1.0));
      }
  }
  return c;
}

// The name plate the speaker's name is typed onto, 180 x 36, keyed.
Canvas namePlate() {
  Canvas c(180, 36, rgb(0x00FF00));
  plate(c, 0, 0, 180, 36, 10, rgb(0x5A4A78), rgb(0xFFF6E8), rgb(0xF0DCC8));
  return c;
}

// The page buttons: six 64 x 22 plates in a row, in three looks (rows):
// normal, under the pointer, and on (Auto or Skip in force). The script
// prints the labels. The hit mask has the same layout with 4 pixels
// between buttons: blue 4 x (button + 1) for buttons 8-13, transparent
// elsewhere.
constexpr int ButtonW = 64, ButtonH = 22, ButtonGap = 4;
Canvas buttons() {
  Canvas c(6 * ButtonW, 3 * ButtonH, rgb(0x00FF00));
  const Colour looks[3][2] = {{rgb(0xE8E0F0), rgb(0xC8B8DC)}, {rgb(0xFFFFFF), rgb(0xE8DCF8)}, {rgb(0xFFF0B0), rgb(0xF0C860)}};
  for (int look = 0; look < 3; ++look)
    for (int b = 0; b < 6; ++b)
      plate(c, b * ButtonW, look * ButtonH, ButtonW, ButtonH, 6, rgb(0x5A4A78), looks[look][0], looks[look][1]);
  return c;
}

Canvas buttonMask() {
  Canvas c(6 * (ButtonW + ButtonGap) - ButtonGap, ButtonH, rgb(0, 0));
  for (int b = 0; b < 6; ++b) fillRect(c, b * (ButtonW + ButtonGap), 0, ButtonW, ButtonH, rgb(4 * (9 + b)));
  return c;
}

}  // namespace

bool ASSETSstory(const std::string& root) {
  static const AssetPicture pictures[] = {
      {"story_station", station}, {"story_room", room},       {"ch01000", ch01000},         {"ch01001", ch01001},
      {"ch01002", ch01002},       {"ch01003", ch01003},       {"ch01004", ch01004},         {"ch01005", ch01005},
      {"story_frame", frameParts}, {"story_plate", namePlate}, {"story_buttons", buttons}, {"story_btnmask", buttonMask}};
  if (!ASSETSwritePictures(root + "/Graph", pictures, std::size(pictures))) return false;
  if (!writeWrapped(root + "/Graph/face01.FBX", faceSheet())) {
    std::fprintf(stderr, "cannot write %s/Graph/face01.FBX\n", root.c_str());
    return false;
  }
  return true;
}
