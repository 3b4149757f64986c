#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class Collider2D;

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;
  float distance = 0;
  explicit operator bool() const { return collider != nullptr; }
};

// The minimal 2D physics the game needs: area queries and trigger contacts between areas, one
// detection pass per physics step.
class Physics2D {
 public:
  // A ray from `origin`; a zero direction finds the area that contains the origin.
  RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask = 0xFFFFFFFFu) const;
  // Every area containing the point, topmost (latest enabled) first.
  std::vector<Collider2D*> OverlapPointAll(Vec2 point, uint32_t layerMask = 0xFFFFFFFFu) const;

  // Engine side.
  void Register(Collider2D* c);
  void Unregister(Collider2D* c);
  // Finds begun and ended contacts (pairs where at least one area is a trigger) and tells the
  // components of both objects.
  void Step();
  size_t colliderCount() const { return colliders_.size(); }

 private:
  using Pair = std::pair<Collider2D*, Collider2D*>;
  // Orders pairs by creation ids, so contacts are reported in the same order on every run.
  struct PairLess {
    bool operator()(const Pair& a, const Pair& b) const;
  };
  static void NotifyEnter(Collider2D* a, Collider2D* b);
  static void NotifyExit(Collider2D* a, Collider2D* b);
  std::vector<Collider2D*> colliders_;
  std::set<Pair, PairLess> contacts_;
};

}  // namespace pelvora
