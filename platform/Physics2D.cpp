#include "platform/Physics2D.h"

#include <algorithm>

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

bool Physics2D::PairLess::operator()(const Pair& a, const Pair& b) const {
  auto ka = std::make_pair(a.first->InstanceId(), a.second->InstanceId());
  auto kb = std::make_pair(b.first->InstanceId(), b.second->InstanceId());
  return ka < kb;
}

void Physics2D::Register(Collider2D* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

void Physics2D::Unregister(Collider2D* c) {
  auto it = std::find(colliders_.begin(), colliders_.end(), c);
  if (it == colliders_.end()) return;
  colliders_.erase(it);
  // An area that goes away ends its contacts, so a recycled guest leaves its queue area.
  for (auto p = contacts_.begin(); p != contacts_.end();) {
    if (p->first == c || p->second == c) {
      Pair ended = *p;
      p = contacts_.erase(p);
      NotifyExit(ended.first, ended.second);
    } else {
      ++p;
    }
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

void Physics2D::Step() {
  // Sweep along x: sort by left edge, compare only areas whose x ranges overlap.
  struct Entry {
    Collider2D* c;
    Rect b;
  };
  std::vector<Entry> entries;
  entries.reserve(colliders_.size());
  for (auto* c : colliders_) entries.push_back({c, c->Bounds()});
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.b.x < b.b.x; });
  std::set<Pair, PairLess> now;
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size() && entries[j].b.x <= entries[i].b.x + entries[i].b.width; ++j) {
      Collider2D* a = entries[i].c;
      Collider2D* b = entries[j].c;
      if (!a->isTrigger && !b->isTrigger) continue;
      if (&a->gameObject() == &b->gameObject()) continue;
      const Rect& ba = entries[i].b;
      const Rect& bb = entries[j].b;
      if (ba.y > bb.y + bb.height || bb.y > ba.y + ba.height) continue;
      // Two boxes overlap exactly when their bounds do; circles need the finer test.
      bool boxes = a->shape() == Collider2D::Shape::Box && b->shape() == Collider2D::Shape::Box;
      if (!boxes && !a->Overlaps(*b)) continue;
      now.insert(a->InstanceId() < b->InstanceId() ? Pair{a, b} : Pair{b, a});
    }
  }
  std::vector<Pair> ended, begun;
  std::set_difference(contacts_.begin(), contacts_.end(), now.begin(), now.end(), std::back_inserter(ended),
                      PairLess{});
  std::set_difference(now.begin(), now.end(), contacts_.begin(), contacts_.end(), std::back_inserter(begun),
                      PairLess{});
  contacts_ = std::move(now);
  // Listeners may disable areas; Unregister then removes their pairs and reports the exit.
  for (auto& p : ended) NotifyExit(p.first, p.second);
  for (auto& p : begun) {
    if (contacts_.count(p)) NotifyEnter(p.first, p.second);
  }
}

}  // namespace pelvora
