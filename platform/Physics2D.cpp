#include "platform/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace pelvora {

Vec2 Collider2D::Center() const {
  const Transform& t = gameObject().transform();
  Vec3 p = t.position();
  Vec2 s = t.lossyScale();
  return {p.x + offset.x * s.x, p.y + offset.y * s.y};
}

void Collider2D::OnEnable() { engine().physics().Register(this); }
void Collider2D::OnDisable() { engine().physics().Unregister(this); }

bool Collider2D::Overlaps(const Collider2D& other) const {
  auto* ca = shape() == Shape::Circle ? static_cast<const CircleCollider2D*>(this) : nullptr;
  auto* cb = other.shape() == Shape::Circle ? static_cast<const CircleCollider2D*>(&other) : nullptr;
  if (ca && cb) {
    Vec2 d = ca->WorldCenter() - cb->WorldCenter();
    float r = ca->WorldRadius() + cb->WorldRadius();
    return d.x * d.x + d.y * d.y <= r * r;
  }
  if (ca || cb) {
    const CircleCollider2D* c = ca ? ca : cb;
    Rect box = (ca ? other : *this).Bounds();
    Vec2 center = c->WorldCenter();
    float nx = std::clamp(center.x, box.x, box.x + box.width);
    float ny = std::clamp(center.y, box.y, box.y + box.height);
    float dx = center.x - nx, dy = center.y - ny, r = c->WorldRadius();
    return dx * dx + dy * dy <= r * r;
  }
  Rect a = Bounds(), b = other.Bounds();
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

Rect BoxCollider2D::Bounds() const {
  Vec2 c = Center();
  Vec2 s = gameObject().transform().lossyScale();
  float w = size.x * std::abs(s.x), h = size.y * std::abs(s.y);
  return {c.x - w / 2, c.y - h / 2, w, h};
}

bool BoxCollider2D::OverlapPoint(Vec2 p) const { return Bounds().Contains(p); }

float CircleCollider2D::WorldRadius() const {
  Vec2 s = gameObject().transform().lossyScale();
  return radius * std::max(std::abs(s.x), std::abs(s.y));
}

Rect CircleCollider2D::Bounds() const {
  Vec2 c = Center();
  float r = WorldRadius();
  return {c.x - r, c.y - r, 2 * r, 2 * r};
}

bool CircleCollider2D::OverlapPoint(Vec2 p) const {
  Vec2 d = p - Center();
  float r = WorldRadius();
  return d.x * d.x + d.y * d.y <= r * r;
}

namespace {

// What an area's bounds are computed from besides its transform.
void ShapeOf(const Collider2D* c, Vec2& offset, Vec2& size, float& radius) {
  offset = c->offset;
  if (c->shape() == Collider2D::Shape::Box) {
    size = static_cast<const BoxCollider2D*>(c)->size;
    radius = 0;
  } else {
    size = {};
    radius = static_cast<const CircleCollider2D*>(c)->radius;
  }
}

bool BoundsOverlap(const Rect& a, const Rect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

}  // namespace

void Physics2D::Register(Collider2D* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
  uint64_t id = c->InstanceId();
  if (slotOf_.count(id)) return;
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
    left_.push_back(0);
    right_.push_back(0);
    bottom_.push_back(0);
    top_.push_back(0);
  }
  Entry& e = entries_[slot];
  e = Entry{};
  e.c = c;
  e.object = &c->gameObject();
  e.id = id;
  e.box = c->shape() == Collider2D::Shape::Box;
  slotOf_[id] = slot;
  Transform& t = c->transform();
  if (t.areaList == UINT32_MAX) {
    if (!freeAreaLists_.empty()) {
      t.areaList = freeAreaLists_.back();
      freeAreaLists_.pop_back();
    } else {
      t.areaList = static_cast<uint32_t>(areaLists_.size());
      areaLists_.emplace_back();
    }
  }
  areaLists_[t.areaList].push_back(slot);
  // Looked at by the next step.
  fresh_.push_back(slot);
  c->transform().Watch(true);
}

void Physics2D::NoteMoved(Transform& t) {
  t.movedMark = true;
  moved_.push_back(&t);
}

void Physics2D::ForgetMoved(Transform& t) {
  t.movedMark = false;
  std::erase(moved_, &t);
}

void Physics2D::Place(uint32_t slot, bool on) {
  Entry& e = entries_[slot];
  if (on == e.placed) return;
  e.placed = on;
  if (on) {
    auto at = std::lower_bound(byLeft_.begin(), byLeft_.end(), left_[slot],
                               [this](uint32_t k, float v) { return left_[k] < v; });
    byLeft_.insert(at, slot);
    widest_ = std::max(widest_, right_[slot] - left_[slot]);
  } else {
    std::erase(byLeft_, slot);
  }
}

void Physics2D::Unregister(Collider2D* c) {
  auto it = std::find(colliders_.begin(), colliders_.end(), c);
  if (it == colliders_.end()) return;
  colliders_.erase(it);
  auto found = slotOf_.find(c->InstanceId());
  if (found == slotOf_.end()) return;
  uint32_t slot = found->second;
  // An area that goes away ends its contacts, so a recycled guest leaves its queue area.
  std::vector<Pair> ended;
  for (uint32_t other : entries_[slot].partners) ended.push_back(PairOf(slot, other));
  std::sort(ended.begin(), ended.end());
  for (const Pair& p : ended) Link(p, false);
  Place(slot, false);
  if (Transform& t = c->transform(); t.areaList != UINT32_MAX) {
    auto& list = areaLists_[t.areaList];
    std::erase(list, slot);
    if (list.empty()) {
      freeAreaLists_.push_back(t.areaList);
      t.areaList = UINT32_MAX;
    }
  }
  std::erase(fresh_, slot);
  slotOf_.erase(found);
  entries_[slot] = Entry{};
  freeSlots_.push_back(slot);
  c->transform().Watch(false);
  for (const Pair& p : ended) NotifyExit(p.a, p.b);
}

Physics2D::Pair Physics2D::PairOf(uint32_t x, uint32_t y) const {
  const Entry& ex = entries_[x];
  const Entry& ey = entries_[y];
  if (ex.id < ey.id) return {ex.id, ey.id, ex.c, ey.c, x, y};
  return {ey.id, ex.id, ey.c, ex.c, y, x};
}

const std::vector<uint32_t>* Physics2D::AreasOf(const Transform& t) const {
  return t.areaList == UINT32_MAX ? nullptr : &areaLists_[t.areaList];
}

void Physics2D::Link(const Pair& p, bool on) {
  auto at = std::lower_bound(contacts_.begin(), contacts_.end(), p);
  if (on) {
    if (at != contacts_.end() && *at == p) return;
    contacts_.insert(at, p);
  } else {
    if (at == contacts_.end() || !(*at == p)) return;
    contacts_.erase(at);
  }
  for (auto [self, other] : {std::pair{p.slotA, p.slotB}, std::pair{p.slotB, p.slotA}}) {
    auto& partners = entries_[self].partners;
    if (on) partners.push_back(other);
    else std::erase(partners, other);
  }
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, uint32_t layerMask) const {
  std::vector<Collider2D*> out;
  for (auto it = colliders_.rbegin(); it != colliders_.rend(); ++it) {
    Collider2D* c = *it;
    if (!(layerMask & (1u << (c->gameObject().layer() & 31)))) continue;
    if (c->OverlapPoint(point)) out.push_back(c);
  }
  return out;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) const {
  RaycastHit2D best;
  float len = direction.Length();
  if (len == 0.0f) {
    auto all = OverlapPointAll(origin, layerMask);
    if (!all.empty()) best = {all.front(), origin, 0};
    return best;
  }
  // Marches the ray; the game's casts are short and coarse, so sampling is enough.
  Vec2 dir = direction * (1.0f / len);
  const float step = 0.05f;
  for (float d = 0; d <= distance; d += step) {
    Vec2 p = origin + dir * d;
    auto all = OverlapPointAll(p, layerMask);
    if (!all.empty()) return {all.front(), p, d};
  }
  return best;
}

namespace {

// Tells every live component of `self`'s object about `other`; stops when either goes.
template <class F>
void Tell(Collider2D* self, Collider2D* other, bool activeOnly, F&& f) {
  Ref<Collider2D> rs(self), ro(other);
  const auto& comps = self->gameObject().components();
  for (size_t i = 0; i < comps.size(); ++i) {
    if (!rs || !ro) return;
    Component* c = comps[i].get();
    if (c->IsDestroyed() || (activeOnly && !c->IsActiveAndEnabled())) continue;
    f(c);
  }
}

}  // namespace

void Physics2D::NotifyEnter(Collider2D* a, Collider2D* b) {
  Ref<Collider2D> ra(a), rb(b);
  Tell(a, b, true, [&](Component* c) { c->OnTriggerEnter2D(*b); });
  if (!ra || !rb) return;
  Tell(b, a, true, [&](Component* c) { c->OnTriggerEnter2D(*a); });
}

void Physics2D::NotifyExit(Collider2D* a, Collider2D* b) {
  // Exits reach hidden objects too: a hidden guest has left its queue area.
  const auto& ca = a->gameObject().components();
  for (size_t i = 0; i < ca.size(); ++i) {
    if (!ca[i]->IsDestroyed()) ca[i]->OnTriggerExit2D(*b);
  }
  const auto& cb = b->gameObject().components();
  for (size_t i = 0; i < cb.size(); ++i) {
    if (!cb[i]->IsDestroyed()) cb[i]->OnTriggerExit2D(*a);
  }
}

bool Physics2D::MayTouch(const Entry& a, const Entry& b) const {
  return a.eligible && b.eligible && (a.trigger || b.trigger) && (pairMask_[a.layer] & (1u << b.layer)) &&
         a.object != b.object;
}

bool Physics2D::Touching(const Entry& a, const Entry& b) const {
  if (!BoundsOverlap(a.b, b.b)) return false;
  // Two boxes overlap exactly when their bounds do; circles need the finer test.
  return (a.box && b.box) || a.c->Overlaps(*b.c);
}

void Physics2D::Step() {
  // Only areas whose transform, shape, trigger flag or layer changed are tested again: in a
  // busy shop most areas stand still from one step to the next.
  const bool all = sweepDirty_;
  sweepDirty_ = false;
  const bool full = all || fullCheckEvery_ <= 1 || ++passes_ % static_cast<uint64_t>(fullCheckEvery_) == 0;
  if (!full && moved_.empty() && fresh_.empty()) return;
  check_.clear();
  // The areas of moved transforms (each object's own areas; a move above reaches them through
  // Transform::Moved) are known without reading their transforms.
  for (Transform* t : moved_) {
    t->movedMark = false;
    if (const auto* areas = AreasOf(*t)) {
      for (uint32_t k : *areas) entries_[k].moved = true;
      if (!full) check_.insert(check_.end(), areas->begin(), areas->end());
    }
  }
  if (!full) check_.insert(check_.end(), fresh_.begin(), fresh_.end());
  moved_.clear();
  fresh_.clear();
  std::vector<uint32_t>& changed = changed_;
  changed.clear();
  bool sideways = false;  // an area in the left-edge order moved sideways
  // A full check goes through every slot; otherwise the listed ones.
  const size_t count = full ? entries_.size() : check_.size();
  for (size_t i = 0; i < count; ++i) {
    // The areas ahead are fetched while this one is looked at: a full check reads every area.
    if (i + 4 < count) {
      const Entry& ahead = entries_[full ? i + 4 : check_[i + 4]];
      if (ahead.c) {
        __builtin_prefetch(&ahead.c->isTrigger);
        __builtin_prefetch(ahead.object);  // its layer
      }
    }
    const uint32_t k = full ? static_cast<uint32_t>(i) : check_[i];
    Entry& e = entries_[k];
    if (!e.c || e.changed) continue;  // a free slot, gone, or listed twice
    const bool moved = e.moved;
    e.moved = false;
    const Collider2D* c = e.c;
    const GameObject& o = *e.object;
    int layer = o.layer() & 31;
    // An area on a layer without contacts matters only once its layer changes (then everything
    // about it is taken afresh).
    if (!all && !e.eligible && e.seen && layer == e.layer) continue;
    Vec2 offset, size;
    float radius;
    ShapeOf(c, offset, size, radius);
    bool trigger = c->isTrigger;
    bool eligible = (contactMask_ & (1u << layer)) != 0;
    if (!all && !moved && e.seen && layer == e.layer && trigger == e.trigger && eligible == e.eligible &&
        offset == e.offset && size == e.size && radius == e.radius) {
      continue;
    }
    Rect bounds = c->Bounds();
    sideways = sideways || (e.placed && bounds.x != e.b.x);
    e.seen = true;
    e.layer = layer;
    e.trigger = trigger;
    e.eligible = eligible;
    e.offset = offset;
    e.size = size;
    e.radius = radius;
    e.b = bounds;
    e.changed = true;
    left_[k] = bounds.x;
    right_[k] = bounds.x + bounds.width;
    bottom_[k] = bounds.y;
    top_[k] = bounds.y + bounds.height;
    changed.push_back(k);
  }
  if (changed.empty()) return;
  // The left-edge order: areas move little from one step to the next, so it is restored by
  // insertion, each area shifted the few places it moved past; then areas that started or
  // stopped making contacts join or leave it.
  if (sideways) {
    for (size_t i = 1; i < byLeft_.size(); ++i) {
      const uint32_t k = byLeft_[i];
      const float v = left_[k];
      size_t j = i;
      for (; j > 0 && left_[byLeft_[j - 1]] > v; --j) byLeft_[j] = byLeft_[j - 1];
      byLeft_[j] = k;
    }
  }
  for (uint32_t k : changed) {
    Place(k, entries_[k].eligible);
    if (entries_[k].eligible) widest_ = std::max(widest_, right_[k] - left_[k]);
  }
  if (full) {
    widest_ = 0;
    for (uint32_t k : byLeft_) widest_ = std::max(widest_, right_[k] - left_[k]);
  }
  // The contacts of the changed areas, before and now; all others stand as they were.
  std::vector<Pair>& before = before_;
  std::vector<Pair>& after = after_;
  before.clear();
  after.clear();
  for (uint32_t i : changed) {
    const Entry& e = entries_[i];
    for (uint32_t other : e.partners) {
      const Entry& o = entries_[other];
      // A contact between two changed areas is listed once, from the one made first.
      if (o.changed && o.id < e.id) continue;
      before.push_back(PairOf(i, other));
    }
  }
  for (uint32_t i : changed) {
    const Entry& ea = entries_[i];
    if (!ea.eligible) continue;
    // An area can only touch those whose left edge lies within the widest one's width of its span.
    const float l = left_[i], r = right_[i], bo = bottom_[i], t = top_[i];
    auto from = std::lower_bound(byLeft_.begin(), byLeft_.end(), l - widest_,
                                 [this](uint32_t k, float v) { return left_[k] < v; });
    for (auto it = from; it != byLeft_.end() && left_[*it] <= r; ++it) {
      uint32_t j = *it;
      if (right_[j] < l || top_[j] < bo || bottom_[j] > t) continue;
      const Entry& eb = entries_[j];
      // A pair of changed areas is tested once, from the one made first.
      if (j == i || (eb.changed && eb.id < ea.id)) continue;
      if (!MayTouch(ea, eb) || !Touching(ea, eb)) continue;
      after.push_back(PairOf(i, j));
    }
  }
  for (uint32_t k : changed) entries_[k].changed = false;
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  if (after == before) return;
  // Copies: listeners may step the physics again (a test does), which reuses the scratch lists.
  std::vector<Pair> ended, begun;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(ended));
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(begun));
  for (const Pair& p : ended) Link(p, false);
  for (const Pair& p : begun) Link(p, true);
  // Listeners may disable areas; Unregister then removes their pairs and reports the exit.
  for (auto& p : ended) NotifyExit(p.a, p.b);
  for (auto& p : begun) {
    if (std::binary_search(contacts_.begin(), contacts_.end(), p)) NotifyEnter(p.a, p.b);
  }
}

int Physics2D::StepsUntilContactChange(const GameObject& mover, Vec2 perStep, int maxSteps) const {
  if (maxSteps <= 1) return 1;
  double best = maxSteps;
  auto ownedBy = [&](const GameObject* o) { return o == &mover || o->IsChildOf(&mover); };
  // The mover's own areas, found through its objects rather than by asking every area.
  std::vector<uint32_t> own;
  std::vector<const GameObject*> objects{&mover};
  for (size_t i = 0; i < objects.size(); ++i) {
    const GameObject* o = objects[i];
    for (size_t k = 0; k < o->childCount(); ++k) objects.push_back(o->child(k));
    if (const auto* areas = AreasOf(o->transform())) own.insert(own.end(), areas->begin(), areas->end());
  }
  std::sort(own.begin(), own.end());
  for (uint32_t slot : own) {
    const Entry& m = entries_[slot];
    if (!m.c) continue;
    // The fields MayTouch reads, without copying the contact list.
    Entry moving;
    moving.c = m.c;
    moving.object = m.object;
    moving.b = m.c->Bounds();
    moving.layer = m.object->layer() & 31;
    moving.trigger = m.c->isTrigger;
    moving.eligible = (contactMask_ & (1u << moving.layer)) != 0;
    if (!moving.eligible) continue;
    // What the area sweeps on its way: others outside it cannot change a contact.
    Vec2 travel = perStep * static_cast<float>(maxSteps);
    float sx0 = moving.b.x + std::min(0.0f, travel.x), sx1 = moving.b.x + moving.b.width + std::max(0.0f, travel.x);
    float sy0 = moving.b.y + std::min(0.0f, travel.y), sy1 = moving.b.y + moving.b.height + std::max(0.0f, travel.y);
    for (const Entry& other : entries_) {
      if (!other.c || !MayTouch(moving, other)) continue;
      const Rect& ob = other.b;  // where the last step saw it
      if (ob.x > sx1 || ob.x + ob.width < sx0 || ob.y > sy1 || ob.y + ob.height < sy0) continue;
      if (ownedBy(other.object)) continue;
      // The steps s at which the moved bounds overlap, axis by axis.
      double lo = -1e30, hi = 1e30;
      auto axis = [&](float at, float size, float them, float theirSize, float d) {
        double from = them - (at + size), to = them + theirSize - at;  // overlap: from <= s*d <= to
        if (std::fabs(d) < 1e-12f) {
          if (from > 0 || to < 0) hi = -1e30;
          return;
        }
        double s0 = from / d, s1 = to / d;
        if (s0 > s1) std::swap(s0, s1);
        lo = std::max(lo, s0);
        hi = std::min(hi, s1);
      };
      axis(moving.b.x, moving.b.width, ob.x, ob.width, perStep.x);
      axis(moving.b.y, moving.b.height, ob.y, ob.height, perStep.y);
      if (hi < lo || hi < 0) continue;
      // Touching now: the first whole step past the end; apart: the first step that reaches it.
      double change = lo <= 0 ? std::floor(hi) + 1 : std::ceil(lo - 1e-9);
      best = std::min(best, std::max(change, 1.0));
    }
  }
  return static_cast<int>(best);
}

}  // namespace pelvora
