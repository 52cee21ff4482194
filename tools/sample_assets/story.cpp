// The story: the memory, the message window, the speaker's faces and the
// stand scene.
#include "canvas.h"

#include <cstdio>

namespace {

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

bool ASSETSstory(const std::string& root) {
  static const AssetPicture pictures[] = {{"scene_memory", memory}, {"msgwin", msgwin},   {"meet_lane", meetLane},
                                          {"meet_river", meetRiver}, {"ch01000", standBody}};
  if (!ASSETSwritePictures(root + "/Graph", pictures, std::size(pictures))) return false;
  const struct {
    const char* name;
    Canvas picture;
  } faceLayers[] = {{"ch01010", standFace(false)}, {"ch01011", standFace(true)}};
  for (const auto& p : faceLayers)
    if (!writePng(root + "/Graph/" + p.name + ".png", p.picture)) {
      std::fprintf(stderr, "cannot write %s/Graph/%s.png\n", root.c_str(), p.name);
      return false;
    }
  if (!writeWrapped(root + "/Graph/face01.FBX", faces())) {
    std::fprintf(stderr, "cannot write %s/Graph/face01.FBX\n", root.c_str());
    return false;
  }
  return true;
}
