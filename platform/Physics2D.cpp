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

void Physics2D::Register(Collider2D* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
  sweepDirty_ = true;
}

void Physics2D::Unregister(Collider2D* c) {
  auto it = std::find(colliders_.begin(), colliders_.end(), c);
  if (it == colliders_.end()) return;
  colliders_.erase(it);
  sweepDirty_ = true;
  // An area that goes away ends its contacts, so a recycled guest leaves its queue area.
  std::vector<Pair> ended;
  for (auto p = contacts_.begin(); p != contacts_.end();) {
    if (p->a == c || p->b == c) {
      ended.push_back(*p);
      p = contacts_.erase(p);
    } else {
      ++p;
    }
  }
  for (const Pair& p : ended) NotifyExit(p.a, p.b);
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

void Physics2D::Step() {
  // Sweep along x over areas kept in x order between steps: they move little from one step to
  // the next, so an insertion sort restores the order in about one pass.
  if (sweepDirty_) {
    entries_.clear();
    for (auto* c : colliders_) {
      if (contactMask_ & (1u << (c->gameObject().layer() & 31))) entries_.push_back({c, {}, c->InstanceId(), false, 0});
    }
    sweepDirty_ = false;
  }
  for (Entry& e : entries_) {
    e.b = e.c->Bounds();
    e.trigger = e.c->isTrigger;
    e.layer = e.c->gameObject().layer() & 31;
  }
  for (size_t i = 1; i < entries_.size(); ++i) {
    Entry e = entries_[i];
    size_t j = i;
    while (j > 0 && entries_[j - 1].b.x > e.b.x) {
      entries_[j] = entries_[j - 1];
      --j;
    }
    entries_[j] = e;
  }
  std::vector<Pair> now;
  now.reserve(contacts_.size() + 8);
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    const Entry& ea = entries_[i];
    const float right = ea.b.x + ea.b.width;
    const float top = ea.b.y + ea.b.height;
    for (size_t j = i + 1; j < n && entries_[j].b.x <= right; ++j) {
      const Entry& eb = entries_[j];
      if (!ea.trigger && !eb.trigger) continue;
      if (!(pairMask_[ea.layer] & (1u << eb.layer))) continue;
      if (ea.b.y > eb.b.y + eb.b.height || eb.b.y > top) continue;
      Collider2D* a = ea.c;
      Collider2D* b = eb.c;
      if (&a->gameObject() == &b->gameObject()) continue;
      // Two boxes overlap exactly when their bounds do; circles need the finer test.
      bool boxes = a->shape() == Collider2D::Shape::Box && b->shape() == Collider2D::Shape::Box;
      if (!boxes && !a->Overlaps(*b)) continue;
      if (ea.id < eb.id) now.push_back({ea.id, eb.id, a, b});
      else now.push_back({eb.id, ea.id, b, a});
    }
  }
  std::sort(now.begin(), now.end());
  if (now == contacts_) return;
  std::vector<Pair> ended, begun;
  std::set_difference(contacts_.begin(), contacts_.end(), now.begin(), now.end(), std::back_inserter(ended));
  std::set_difference(now.begin(), now.end(), contacts_.begin(), contacts_.end(), std::back_inserter(begun));
  contacts_ = std::move(now);
  // Listeners may disable areas; Unregister then removes their pairs and reports the exit.
  for (auto& p : ended) NotifyExit(p.a, p.b);
  for (auto& p : begun) {
    if (std::binary_search(contacts_.begin(), contacts_.end(), p)) NotifyEnter(p.a, p.b);
  }
}

}  // namespace pelvora
