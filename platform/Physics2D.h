#pragma once

#include <cstdint>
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

  // Whether areas on a layer take part in trigger contacts (all do by default). Areas that
  // only answer ray casts, such as tap targets, need not be swept every step.
  void SetLayerContacts(int layer, bool on) {
    if (on) contactMask_ |= 1u << (layer & 31);
    else contactMask_ &= ~(1u << (layer & 31));
    sweepDirty_ = true;
  }

  // Whether areas on two layers make contacts with each other (all pairs do by default), as a
  // sensor that only cares about bodies need not be told about other sensors.
  void SetLayerPairContacts(int a, int b, bool on) {
    uint32_t bitB = 1u << (b & 31), bitA = 1u << (a & 31);
    if (on) {
      pairMask_[a & 31] |= bitB;
      pairMask_[b & 31] |= bitA;
    } else {
      pairMask_[a & 31] &= ~bitB;
      pairMask_[b & 31] &= ~bitA;
    }
  }

  // Engine side.
  void Register(Collider2D* c);
  void Unregister(Collider2D* c);
  // Finds begun and ended contacts (pairs where at least one area is a trigger) and tells the
  // components of both objects.
  void Step();
  size_t colliderCount() const { return colliders_.size(); }

 private:
  // A contact by its two areas, the one created first first; ordered by creation ids, so
  // contacts are reported in the same order on every run.
  struct Pair {
    uint64_t idA, idB;
    Collider2D* a;
    Collider2D* b;
    bool operator<(const Pair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    bool operator==(const Pair& o) const { return idA == o.idA && idB == o.idB; }
  };
  static void NotifyEnter(Collider2D* a, Collider2D* b);
  static void NotifyExit(Collider2D* a, Collider2D* b);
  std::vector<Collider2D*> colliders_;
  uint32_t contactMask_ = 0xFFFFFFFFu;
  uint32_t pairMask_[32] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                           0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                           0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                           0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                           0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  std::vector<Pair> contacts_;  // sorted
  struct Entry {
    Collider2D* c;
    Rect b;
    uint64_t id;
    bool trigger;
    int layer;
  };
  std::vector<Entry> entries_;  // in x order, kept between steps
  bool sweepDirty_ = true;
};

}  // namespace pelvora
