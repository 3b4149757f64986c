#pragma once

#include <cmath>
#include <optional>

#include "platform/Math.h"
#include "platform/Transform.h"

namespace pelvora {

// A 2D affine map: x' = a·x + b·y + tx, y' = c·x + d·y + ty. Places user-interface elements,
// sprites and texts on the screen through their hierarchy of scales and rotations.
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr Affine2D Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static constexpr Affine2D Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2D Rotate(float degrees) {
    float r = degrees * 3.14159265358979f / 180.0f;
    float co = std::cos(r), si = std::sin(r);
    return {co, -si, si, co, 0, 0};
  }
  // The map taking the origin to `origin` and the unit axes to `axisX` and `axisY`.
  static constexpr Affine2D FromAxes(Vec2 origin, Vec2 axisX, Vec2 axisY) {
    return {axisX.x, axisY.x, axisX.y, axisY.y, origin.x, origin.y};
  }

  constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  // Applies to a direction (no translation).
  constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
  // This map after `inner`: (A * B)(p) = A(B(p)).
  constexpr Affine2D operator*(const Affine2D& inner) const {
    return {a * inner.a + b * inner.c, a * inner.b + b * inner.d, c * inner.a + d * inner.c,
            c * inner.b + d * inner.d, a * inner.tx + b * inner.ty + tx, c * inner.tx + d * inner.ty + ty};
  }
  constexpr float Determinant() const { return a * d - b * c; }
  std::optional<Affine2D> Inverse() const {
    float det = Determinant();
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return Affine2D{ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
  }
  // Length of the image of a unit step along x and along y.
  Vec2 AxisScale() const { return {std::hypot(a, c), std::hypot(b, d)}; }
  // The average linear scale (square root of the area scale).
  float UniformScale() const { return std::sqrt(std::fabs(Determinant())); }
};

// The axis-aligned box around `r` after `m`.
inline Rect BoundsOf(const Affine2D& m, const Rect& r) {
  Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
               m.Apply({r.x + r.width, r.y + r.height})};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Vec2& q : p) {
    minX = std::fmin(minX, q.x);
    maxX = std::fmax(maxX, q.x);
    minY = std::fmin(minY, q.y);
    maxY = std::fmax(maxY, q.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// The object-to-world map of a transform in the plane, its parents included.
inline Affine2D WorldMatrixOf(const Transform& t) {
  Vec2 o = t.TransformPoint({0, 0, 0}).xy();
  Vec2 x = t.TransformPoint({1, 0, 0}).xy() - o;
  Vec2 y = t.TransformPoint({0, 1, 0}).xy() - o;
  return Affine2D::FromAxes(o, x, y);
}

}  // namespace pelvora
