/*
 * Pictures are built by painting shapes, each a test of whether a point lies inside, onto a float
 * canvas that is then packed into 32-bit pixels. Render chooses the shapes for an index; later
 * fills cover earlier ones, so the order of calls is the stacking order. Coordinates are in pixels
 * with y growing downwards. InTwoColours works on packed pixels alone and needs no canvas.
 */
#include "core/glyphs.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace glyphs {

namespace {

struct Rgba {
  float r, g, b, a;
};

// A float canvas; shapes are painted with 4 x 4 supersampling for soft edges.
class Canvas {
 public:
  using Shape = std::function<bool(float x, float y)>;
  using Paint = std::function<Rgba(float x, float y)>;

  void Fill(const Shape& inside, const Paint& paint) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++hits;
        // Skipped before `paint` runs, so a paint is asked only about pixels the shape touches.
        if (!hits) continue;
        Rgba c = paint(x + 0.5f, y + 0.5f);
        // Colour is sampled once, at the pixel's centre, and coverage scales its alpha: 8 of 16
        // hits with an opaque colour blend at 0.5.
        Over(px_[y * kSize + x], c, c.a * hits / 16.0f);
      }
  }
  void Fill(const Shape& inside, Rgba colour) {
    Fill(inside, [colour](float, float) { return colour; });
  }

  Glyph Pack() const {
    Glyph g{};
    for (int i = 0; i < kSize * kSize; ++i) {
      const Rgba& p = px_[i];
      auto byte = [](float v) {
        return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
      };
      g[i] = byte(p.b) | byte(p.g) << 8 | byte(p.r) << 16 | byte(p.a) << 24;
    }
    return g;
  }

 private:
  // Source-over for straight alpha; `a` already includes src.a. Dividing by `out` keeps soft edges
  // in full colour: white at 0.5 on an empty canvas stays 1, 1, 1 with alpha 0.5, not grey.
  static void Over(Rgba& dst, const Rgba& src, float a) {
    float out = a + dst.a * (1 - a);
    // Both sides fully transparent: dividing would give 0 / 0.
    if (out <= 0) return;
    dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / out;
    dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / out;
    dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / out;
    dst.a = out;
  }
  std::array<Rgba, kSize * kSize> px_{};
};

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kGreen{0.1f, 0.6f, 0.15f, 1};
constexpr Rgba kGrey{0.45f, 0.45f, 0.5f, 1};
constexpr float kC = 12.0f;  // centre

Canvas::Shape Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
Canvas::Shape Rect(float l, float t, float r, float b) {
  return [=](float x, float y) { return x >= l && x <= r && y >= t && y <= b; };
}
Canvas::Shape Triangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  return [=](float x, float y) {
    auto side = [&](float ax, float ay, float bx, float by) {
      return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    };
    float d1 = side(x1, y1, x2, y2), d2 = side(x2, y2, x3, y3), d3 = side(x3, y3, x1, y1);
    // A point is outside only if the sides disagree in sign, so the corners may come in either
    // winding; a point on an edge gives 0 and counts as inside.
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
  };
}

// The round glossy blue button: a dark rim, a top-lit body and a soft highlight.
void BlueButton(Canvas& c) {
  c.Fill(Circle(kC, kC, 11.5f), Rgba{0.05f, 0.2f, 0.5f, 1});
  c.Fill(Circle(kC, kC, 10.5f), [](float, float y) {
    float t = y / kSize;
    return Rgba{0.25f - 0.2f * t, 0.55f - 0.35f * t, 0.95f - 0.35f * t, 1};
  });
  c.Fill(
      [](float x, float y) { return (x - kC) * (x - kC) / 64 + (y - 7.5f) * (y - 7.5f) / 20 <= 1; },
      [](float, float y) {
        // The highlight fades downwards, from about 0.55 near y = 3 to 0.04 at y = 11.5.
        return Rgba{1, 1, 1, std::max(0.0f, 0.55f - (y - 3) * 0.06f)};
      });
}

// A sheet of paper with a grey edge.
void Sheet(Canvas& c, float l, float t, float r, float b) {
  c.Fill(Rect(l, t, r, b), kGrey);
  c.Fill(Rect(l + 1, t + 1, r - 1, b - 1), kWhite);
}

// A green ring segment from angle a0 to a1 (degrees, clockwise from three o'clock)
// ending in an arrowhead.
void Arrow(Canvas& c, float a0, float a1) {
  constexpr float kPi = 3.14159265f, rin = 4.0f, rout = 6.5f, cx = kC, cy = 13.0f;
  c.Fill(
      [=](float x, float y) {
        float d = std::hypot(x - cx, y - cy);
        float a = std::atan2(y - cy, x - cx) * 180 / kPi;
        // atan2 gives -180 to 180; shifted to 0 to 360, so -90 (straight up) becomes 270. A
        // segment therefore needs a0 <= a1 and cannot cross three o'clock.
        if (a < 0) a += 360;
        return d >= rin && d <= rout && a >= a0 && a <= a1;
      },
      kGreen);
  float rad = a1 * kPi / 180, mid = (rin + rout) / 2;
  float ex = cx + mid * std::cos(rad), ey = cy + mid * std::sin(rad);
  float tx = -std::sin(rad), ty = std::cos(rad);  // the direction of travel
  float nx = std::cos(rad), ny = std::sin(rad);
  // The base lies across the ring, 3.5 either side of its middle radius 5.25; the tip is 3.5
  // further along the tangent.
  c.Fill(Triangle(ex + nx * 3.5f, ey + ny * 3.5f, ex - nx * 3.5f, ey - ny * 3.5f, ex + tx * 3.5f,
                  ey + ty * 3.5f),
         kGreen);
}

}  // namespace

Glyph Render(int index) {
  Canvas c;
  switch (index) {
    case kStop:
      BlueButton(c);
      c.Fill(Rect(8, 8, 16, 16), kWhite);
      break;
    case kSkipBack:  // a bar, then a left-pointing triangle
      BlueButton(c);
      c.Fill(Rect(7, 7.5f, 9, 16.5f), kWhite);
      c.Fill(Triangle(9.5f, 12, 16.5f, 7.5f, 16.5f, 16.5f), kWhite);
      break;
    case kSkipForward:  // a right-pointing triangle, then a bar
      BlueButton(c);
      c.Fill(Triangle(7.5f, 7.5f, 7.5f, 16.5f, 14.5f, 12), kWhite);
      c.Fill(Rect(15, 7.5f, 17, 16.5f), kWhite);
      break;
    case kPlay:
      BlueButton(c);
      c.Fill(Triangle(9, 7, 9, 17, 17.5f, 12), kWhite);
      break;
    case kSheet:
      Sheet(c, 4, 1, 20, 23);
      // Five rules, at 5, 8.5, 12, 15.5 and 19; these steps are exact in float, so the last is not
      // lost.
      for (float y = 5; y <= 19; y += 3.5f) c.Fill(Rect(6.5f, y, 17.5f, y + 1.2f), kGreen);
      break;
    case kRefresh:  // a page with two arrows chasing each other
      Sheet(c, 3, 1, 21, 23);
      Arrow(c, 190, 330);
      Arrow(c, 10, 150);
      break;
    // Any other index, kCount included, gives a fully transparent glyph.
    default:
      break;
  }
  return c.Pack();
}

Glyph InTwoColours(const Glyph& glyph, uint32_t ink, uint32_t paper) {
  Glyph out{};
  for (size_t i = 0; i < glyph.size(); ++i) {
    const uint32_t p = glyph[i];
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // The weights add up to 1000, so the threshold is a brightness of 170 of 255: white (255)
    // becomes paper, kGreen (about 102) ink.
    const bool light = r * 299 + g * 587 + b * 114 > 170 * 1000;
    out[i] = (p & 0xFF000000u) | ((light ? paper : ink) & 0xFFFFFFu);
  }
  return out;
}

}  // namespace glyphs
