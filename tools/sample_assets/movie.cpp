// The opening movie: the game's logo 『春分の週』, drawn from strokes (no
// font), fading in and out over a dusk sky, with a soft chord; 320 x 240,
// three seconds at 25 pictures a second, MPEG-1 with MPEG audio layer II.
#include <string>
#include <vector>

#include "canvas.h"
#include "support/movie_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 320, kHeight = 240, kFrames = 75, kRate = 44100;

struct Point {
  double x, y;
};
using Stroke = std::vector<Point>;
// A glyph in a 10 x 10 box (the brackets use less width), as brush strokes.
struct Glyph {
  double width;
  std::vector<Stroke> strokes;
  bool smooth;  // strokes are curves through their points, not straight lines
};

const Stroke kBracket = {{8, 2}, {4.6, 2}, {4.6, 8.6}, {3, 8.6}, {3, 0.5}, {8, 0.5}, {8, 2}};

Stroke turned(const Stroke& s) {
  Stroke out;
  for (const Point& p : s) out.push_back({10 - p.x, 10 - p.y});
  return out;
}

const Glyph kLogo[] = {
    {7, {kBracket}, false},  // 『
    {10,                     // 春
     {{{2.6, 1.4}, {7.4, 1.4}},
      {{3, 2.9}, {7, 2.9}},
      {{1, 4.5}, {9, 4.5}},
      {{5, 0.3}, {5, 4.5}, {3.2, 6.3}, {1, 7.7}},
      {{5.2, 4.7}, {7, 6.3}, {9, 7.6}},
      {{3.7, 6.4}, {3.7, 9.8}},
      {{3.7, 6.4}, {6.3, 6.4}, {6.3, 9.8}},
      {{3.7, 8.1}, {6.3, 8.1}},
      {{3.7, 9.8}, {6.3, 9.8}}},
     false},
    {10,  // 分
     {{{4, 0.5}, {3, 2.5}, {1, 4.5}},
      {{6, 0.5}, {7, 2.5}, {9, 4.5}},
      {{2.6, 5.2}, {7.6, 5.2}, {7.4, 9.2}, {6.2, 9.8}},
      {{5, 5.2}, {4.6, 7.6}, {2, 9.8}}},
     false},
    {10,  // の
     {{{5.6, 2.4}, {5, 5.5}, {3.8, 8.2}, {2.6, 8.6}, {1.7, 7.4}, {1.7, 5.4}, {2.7, 3.5}, {4.6, 2.4}, {6.6, 2.4},
       {8.3, 3.6}, {8.9, 5.6}, {8.1, 7.7}, {6.2, 9.1}}},
     true},
    {10,  // 週
     {{{4.1, 0.9}, {4.1, 5.6}, {3.6, 7}},
      {{4.1, 0.9}, {9.2, 0.9}, {9.2, 6.6}, {8.5, 7.1}},
      {{5.2, 2.3}, {8, 2.3}},
      {{6.6, 1.5}, {6.6, 3.8}},
      {{5, 3.8}, {8.2, 3.8}},
      {{5.5, 4.9}, {5.5, 6.4}},
      {{5.5, 4.9}, {7.8, 4.9}, {7.8, 6.4}},
      {{5.5, 6.4}, {7.8, 6.4}},
      {{1.2, 0.8}, {2, 1.7}},
      {{0.5, 3.4}, {2.2, 3.4}, {1.5, 5}},
      {{1.5, 5}, {2.3, 5.6}, {2.3, 8}, {3.3, 9}, {5.2, 9.4}, {9.8, 9.4}}},
     false},
    {7, {turned(kBracket)}, false},  // 』
};

// Catmull-Rom points through a curve's points, eight to a span.
Stroke curveThrough(const Stroke& s) {
  Stroke out;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    const Point p0 = s[i ? i - 1 : 0], p1 = s[i], p2 = s[i + 1], p3 = s[std::min(i + 2, s.size() - 1)];
    for (int k = 0; k < 8; ++k) {
      const double t = k / 8.0, t2 = t * t, t3 = t2 * t;
      auto at = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
      };
      out.push_back({at(p0.x, p1.x, p2.x, p3.x), at(p0.y, p1.y, p2.y, p3.y)});
    }
  }
  out.push_back(s.back());
  return out;
}

double segmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
  const double t = l > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The logo's coverage (0-1) per pixel, centred, `unit` pixels per box unit.
std::vector<double> logoCoverage(double unit, double brush) {
  std::vector<Stroke> strokes;
  double width = 0;
  const double gap = 1.2;
  for (const Glyph& g : kLogo) width += g.width + gap;
  width -= gap;
  double x0 = (kWidth - width * unit) / 2;
  const double y0 = kHeight / 2.0 - 5 * unit - 8;
  for (const Glyph& g : kLogo) {
    for (const Stroke& s : g.strokes) {
      Stroke placed;
      for (const Point& p : g.smooth ? curveThrough(s) : s) placed.push_back({x0 + p.x * unit, y0 + p.y * unit});
      strokes.push_back(placed);
    }
    x0 += (g.width + gap) * unit;
  }
  std::vector<double> cover(static_cast<size_t>(kWidth) * kHeight, 0.0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const Point p = {x + (sx + 0.5) / 4, y + (sy + 0.5) / 4};
          bool in = false;
          for (const Stroke& s : strokes)
            for (size_t i = 0; !in && i + 1 < s.size(); ++i) in = segmentDistance(p, s[i], s[i + 1]) <= brush / 2;
          hits += in;
        }
      cover[static_cast<size_t>(y) * kWidth + x] = hits / 16.0;
    }
  return cover;
}

// A soft blur of the coverage (a box blur run twice) for the logo's glow.
std::vector<double> glowOf(const std::vector<double>& c, int radius) {
  std::vector<double> a = c, b(c.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        double s = 0;
        for (int k = -radius; k <= radius; ++k) s += a[static_cast<size_t>(y) * kWidth + std::clamp(x + k, 0, kWidth - 1)];
        b[static_cast<size_t>(y) * kWidth + x] = s / (2 * radius + 1);
      }
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        double s = 0;
        for (int k = -radius; k <= radius; ++k) s += b[static_cast<size_t>(std::clamp(y + k, 0, kHeight - 1)) * kWidth + x];
        a[static_cast<size_t>(y) * kWidth + x] = s / (2 * radius + 1);
      }
  }
  return a;
}

// The dusk: indigo above, violet, then the afterglow at the horizon, and a
// dark line of hills.
Canvas duskSky() {
  Canvas c(kWidth, kHeight, rgb(0));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double t = (y + 0.5) / kHeight;
      Colour col = t < 0.55 ? mix(rgb(0x1B2250), rgb(0x5B3C74), t / 0.55) : mix(rgb(0x5B3C74), rgb(0xE9915A), (t - 0.55) / 0.45);
      const double hill = kHeight - 30 - 10 * std::sin(x / 53.0) - 6 * std::sin(x / 21.0 + 1);
      if (y > hill) col = mix(col, rgb(0x20182A), std::min(1.0, y - hill));
      c.at(x, y) = col;
    }
  return c;
}

// The logo's level over the three seconds: in, held, out.
double logoLevel(int k) {
  const double t = (k + 0.5) / 25.0;
  if (t < 1.0) return std::sin(t * kPi / 2);
  if (t > 2.0) return std::cos(std::min(t - 2.0, 1.0) * kPi / 2);
  return 1;
}

// A soft major chord swelling with the logo, and a chime as it appears.
void chord(int64_t first, int count, int16_t* out) {
  const double notes[] = {220.0, 277.18, 329.63, 440.0};
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(first + i) / kRate;
    const double env = std::sin(std::clamp(t / 3.0, 0.0, 1.0) * kPi);
    double v = 0;
    for (double f : notes) v += std::sin(2 * kPi * f * t);
    v *= 0.05 * env;
    const double tc = t - 0.3;
    if (tc >= 0) v += 0.15 * std::exp(-tc / 0.5) * std::sin(2 * kPi * 1318.5 * tc) * (1 - std::exp(-tc / 0.003));
    const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    out[2 * i] = out[2 * i + 1] = s;
  }
}

}  // namespace

bool ASSETSmovie(const std::string& root) {
  const Canvas sky = duskSky();
  const std::vector<double> logo = logoCoverage(4.0, 3.6);
  const std::vector<double> glow = glowOf(logo, 4);
  TestMovieSpec spec;
  spec.width = kWidth;
  spec.height = kHeight;
  spec.frames = kFrames;
  spec.qscale = 4;
  spec.gop = 12;
  spec.picture = [&](int k, std::vector<uint32_t>& out) {
    const double level = logoLevel(k);
    for (size_t i = 0; i < out.size(); ++i) {
      Colour c = sky.px[i];
      c = mix(c, rgb(0xFFD9A8), std::min(1.0, glow[i] * 1.6) * 0.55 * level);
      c = mix(c, rgb(0xFFF6E8), logo[i] * level);
      auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      out[i] = byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
  };
  spec.sound = chord;
  return ASSETSwriteFile(root + "/Movie/opening.mpg", TESTencodeMovie(spec));
}
