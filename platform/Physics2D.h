#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class Collider2D;
class GameObject;
class Transform;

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

  // The steps (1 to maxSteps) after which one of the areas of `mover` and its children, moved
  // by `perStep` each step, would start or stop touching an area that makes contacts with it;
  // maxSteps when none would. Others are taken where they stand. For movers that sleep through
  // steps and must wake where a contact changes.
  int StepsUntilContactChange(const GameObject& mover, Vec2 perStep, int maxSteps) const;

  // Engine side.
  void Register(Collider2D* c);
  void Unregister(Collider2D* c);
  // A watched transform moved (Transform::Watch); the next step looks at its areas again.
  void NoteMoved(Transform& t);
  void ForgetMoved(Transform& t);
  // Every `passes` steps every area is looked at for changes other than moves (its shape, trigger
  // flag, layer); in between only areas that moved or came. 1, the default: every step.
  void SetFullCheckEvery(int passes) { fullCheckEvery_ = passes < 1 ? 1 : passes; }
  // Finds begun and ended contacts (pairs where at least one area is a trigger) and tells the
  // components of both objects. Only areas that moved or changed since the last step are tested
  // again; the others keep their contacts.
  void Step();
  size_t colliderCount() const { return colliders_.size(); }

 private:
  // A contact by its two areas, the one created first first; ordered by creation ids, so
  // contacts are reported in the same order on every run.
  struct Pair {
    uint64_t idA, idB;
    Collider2D* a;
    Collider2D* b;
    uint32_t slotA, slotB;  // where the two areas sit while the contact lasts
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
  // An area as the last step saw it: what its bounds were computed from, so that an unchanged
  // area is known without computing them again. Entries keep their slots while they live.
  // What a step reads of every area comes first, in one cache line: a full check reads them all.
  struct alignas(64) Entry {
    Collider2D* c = nullptr;  // none: a free slot
    const GameObject* object = nullptr;
    Vec2 offset, size;
    float radius = 0;
    int layer = 0;
    bool box = true;
    bool trigger = false;
    bool eligible = false;  // on a layer that makes contacts
    bool placed = false;    // in byLeft_
    bool changed = false;
    bool seen = false;   // looked at by a step since it came
    bool moved = false;  // its transform (or one above) moved since the last step
    Rect b;
    uint64_t id = 0;
    std::vector<uint32_t> partners;  // the slots of the areas it is in contact with
  };
  // The contact of two areas, by slot, the one made first first.
  Pair PairOf(uint32_t x, uint32_t y) const;
  // Adds or removes a contact in the sorted list and in both partners' lists.
  void Link(const Pair& p, bool on);
  // Whether the two entries may make a contact at all (triggers, layers, objects).
  bool MayTouch(const Entry& a, const Entry& b) const;
  bool Touching(const Entry& a, const Entry& b) const;
  void Place(uint32_t slot, bool on);
  std::vector<Entry> entries_;
  std::vector<uint32_t> freeSlots_;
  std::unordered_map<uint64_t, uint32_t> slotOf_;  // by area id
  // The slots of each watched transform's areas, at the index the transform holds (areaList).
  std::vector<std::vector<uint32_t>> areaLists_;
  std::vector<uint32_t> freeAreaLists_;
  const std::vector<uint32_t>* AreasOf(const Transform& t) const;
  std::vector<uint32_t> fresh_;  // slots that came since the last step
  bool sweepDirty_ = true;       // the contact layers changed: every entry is looked at afresh
  std::vector<Transform*> moved_;
  // Bounds by slot, side by side; the areas that make contacts by left edge; the widest of them
  // (an upper bound between full checks).
  std::vector<float> left_, right_, bottom_, top_;
  std::vector<uint32_t> byLeft_;
  float widest_ = 0;
  std::vector<uint32_t> check_, changed_;
  std::vector<Pair> before_, after_;
  int fullCheckEvery_ = 1;
  uint64_t passes_ = 0;
};

}  // namespace pelvora
