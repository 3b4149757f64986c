#include "platform/ui/ImageFill.h"

#include <algorithm>
#include <cmath>

namespace pelvora {
namespace {

constexpr float kPi = 3.14159265358979f;

std::vector<Vec2> Box(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
}

// The point of the square's edge seen from the centre at `angle`, clockwise from straight up.
Vec2 EdgePoint(float angle) {
  float s = std::sin(angle), c = std::cos(angle);
  float k = 0.5f / std::max(std::fabs(s), std::fabs(c));
  return {0.5f + s * k, 0.5f + c * k};
}

}  // namespace

std::vector<Vec2> ImageFill::FullQuad() { return Box(0, 0, 1, 1); }

std::vector<Vec2> ImageFill::Triangles(Image::FillMethod method, float amount, bool reverse) {
  float a = std::isnan(amount) ? 0 : std::clamp(amount, 0.0f, 1.0f);
  if (a <= 0) return {};
  if (a >= 1) return FullQuad();
  switch (method) {
    case Image::FillMethod::Horizontal: return reverse ? Box(1 - a, 0, 1, 1) : Box(0, 0, a, 1);
    case Image::FillMethod::Vertical: return reverse ? Box(0, 1 - a, 1, 1) : Box(0, 0, 1, a);
    case Image::FillMethod::Radial360: break;
  }
  // A fan from the centre along the edge, through every corner passed before the end angle.
  float end = a * 2 * kPi;
  std::vector<Vec2> edge{EdgePoint(0)};
  for (float corner : {0.25f * kPi, 0.75f * kPi, 1.25f * kPi, 1.75f * kPi}) {
    if (corner < end) edge.push_back(EdgePoint(corner));
  }
  edge.push_back(EdgePoint(end));
  if (reverse) {
    for (Vec2& p : edge) p.x = 1 - p.x;
  }
  std::vector<Vec2> tris;
  const Vec2 centre{0.5f, 0.5f};
  for (size_t i = 0; i + 1 < edge.size(); ++i) {
    tris.push_back(centre);
    tris.push_back(edge[i]);
    tris.push_back(edge[i + 1]);
  }
  return tris;
}

}  // namespace pelvora
