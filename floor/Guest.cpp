#include "floor/Guest.h"

#include <algorithm>
#include <string>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/MyPlayerManager.h"
#include "floor/MapManager.h"
#include "floor/Stride.h"
#include "floor/Workbench.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "floor/Looks.h"
#include "platform/Engine.h"
#include "platform/ObjectPool.h"
#include "platform/SpriteRenderer.h"

namespace pelvora {
namespace {

void SetLayer(Ref<SpriteRenderer>& r, int layer) {
  if (SpriteRenderer* s = r.Get()) s->sortingOrder = layer;
}

void ShowRenderer(Ref<SpriteRenderer>& r, bool shown) {
  if (SpriteRenderer* s = r.Get()) s->gameObject().SetActive(shown);
}

const IceCream* KindAt(int kind) {
  const auto& items = MyPlayerManager::Instance()->iceCream().item;
  return kind >= 0 && static_cast<size_t>(kind) < items.size() ? &items[static_cast<size_t>(kind)] : nullptr;
}

}  // namespace

void Guest::Trigger(const char* name) {
  // "Idle" is asked for every frame while queuing; the clip is already playing then.
  if (name == lastTrigger_) return;
  lastTrigger_ = name;
  if (Animator* a = ani.Get()) a->SetTrigger(name);
}

float Guest::SecuritySpeed(float base) const {
  return base + 0.01f * static_cast<float>(MyPlayerManager::Instance()->SecurityLevel() / 3);
}

void Guest::Awake() { SetUpdateOnRequest(true); }

void Guest::OnEnable() { ResetData(); }

double Guest::ReachedTime() const {
  const Time& t = engine().time();
  // Before this frame's updates everyone stands where the frame before left them.
  if (t.updatedTime() >= t.frameTime()) return t.frameTime();
  return t.frameTime() - engine().fastGrid() * t.timeScale();
}

void Guest::Sync() {
  if (!engine().fastForward()) return;
  double to = ReachedTime();
  if (to <= clock_) return;
  auto dt = static_cast<float>(to - clock_);
  clock_ = to;
  if (!walking_ || wayPoints.size() < 5) return;
  Vec3 pos = transform().position();
  Vec3 target = wayPoints[static_cast<size_t>(std::clamp(index, 0, 4))];
  transform().SetPosition(MoveTowards({pos.x, pos.y, 0}, {target.x, target.y, 0}, speed * dt));
}

void Guest::Wake() {
  if (engine().fastForward()) RequestUpdate(0);
}

double Guest::FramesToQueueArea(Vec2 dir, float step) const {
  MapManager* map = MapManager::instance;
  if (!map || TargetWorkbenchId < 0 || static_cast<size_t>(TargetWorkbenchId) >= map->workBench.size()) return -1;
  const Collider2D* area = map->workBench[static_cast<size_t>(TargetWorkbenchId)]->GetComponent<Collider2D>();
  const Collider2D* body = GetComponent<Collider2D>();
  if (!area || !body || !area->IsActiveAndEnabled() || !body->IsActiveAndEnabled()) return -1;
  Rect a = body->Bounds(), b = area->Bounds();
  // The distances s along `dir` at which the moved body overlaps the area, axis by axis.
  double lo = 0, hi = 1e30;
  auto axis = [&](float at, float size, float other, float otherSize, float d) {
    double from = other - (at + size), to = other + otherSize - at;  // overlap needs from <= s*d <= to
    if (std::fabs(d) < 1e-9f) {
      if (from > 0 || to < 0) hi = -1;
      return;
    }
    double s0 = from / d, s1 = to / d;
    if (s0 > s1) std::swap(s0, s1);
    lo = std::max(lo, s0);
    hi = std::min(hi, s1);
  };
  axis(a.x, a.width, b.x, b.width, dir.x);
  axis(a.y, a.height, b.y, b.height, dir.y);
  if (hi < lo) return -1;
  if (lo <= 0) return 0;
  double k = std::ceil(lo / step - 1e-6);
  return k * step <= hi ? k : -1;
}

bool Guest::PassesThroughNow() const {
  if (wayPoints.size() < 5 || index < 0 || index > 4 || index == 1) return false;
  Vec2 at = transform().position().xy();
  if ((wayPoints[static_cast<size_t>(index)].xy() - at).Length() >= Stride::kArrived) return false;
  if (index != 0 || getIce || TargetIsNull || GuestNumbering != -1) return true;
  // From the approach point it walks to its counter, admitted by the contact of the counter's
  // area: when it touches that area already, its wake waits for a physics step as usual.
  Vec2 d = wayPoints[1].xy() - at;
  float dist = d.Length();
  float step = speed * static_cast<float>(engine().fastGrid() * engine().time().timeScale());
  if (dist < Stride::kArrived || step <= 0) return false;
  return FramesToQueueArea(d * (1.0f / dist), step) != 0;
}

void Guest::PlanWake(double lead) {
  if (wayPoints.size() < 5) return;
  MapManager* map = MapManager::instance;
  const double grid = engine().fastGrid() * engine().time().timeScale();
  Vec3 pos = transform().position();
  Vec3 target = wayPoints[static_cast<size_t>(std::clamp(index, 0, 4))];
  Vec2 d = target.xy() - pos.xy();
  float dist = d.Length();
  if (dist < 0.01f) {
    // At the point: the next frame takes the arrival, unless it waits there for its turn or its
    // ice-cream, which come from outside.
    bool waits = index == 1 && !TargetIsNull && !getIce && (GuestNumbering != 0 || isMading);
    if (!waits) RequestUpdate(lead + grid);
    return;
  }
  if (!walking_) return;
  // As exact play moves it: speed times a frame's time in single precision, each frame.
  float step = speed * static_cast<float>(grid);
  if (step <= 0) return;
  Vec2 dir = d * (1.0f / dist);
  double frames = std::max(1.0, Stride::Moves(dist, step));
  if (index == 1 && !getIce && GuestNumbering != -1 && map) {
    // Walking up to its queue place: it stops in the first frame that starts above the place.
    float place = map->GuestNum1 - map->GuestNUm2 * static_cast<float>(GuestNumbering);
    float rise = dir.y * step;
    if (rise > 0) frames = std::min(frames, std::max(1.0, std::floor(static_cast<double>(place - pos.y) / rise) + 1));
  }
  if (index == 1 && !getIce && !TargetIsNull && GuestNumbering == -1) {
    // Its counter admits it by the contact of its area: be there in the frame it touches, and
    // awake in the first frame with a physics step after that.
    double touch = FramesToQueueArea(dir, step);
    if (touch == 0) {
      frames = std::min(frames, std::max(1.0, std::round(engine().NextPhysicsFrameDelay() / grid)));
    } else if (touch > 0) {
      frames = std::min(frames, touch);
    }
  }
  RequestUpdate(lead + frames * grid);
}

void Guest::ResetData() {
  lastTrigger_ = nullptr;
  appliedFacing_ = -1;
  appliedLayer_ = -1;
  clock_ = ReachedTime();
  walking_ = false;
  Wake();
  MyPlayerManager* p = MyPlayerManager::Instance();
  MapManager* map = MapManager::instance;
  // Only unlocked kinds are wanted, each as likely as the others.
  std::vector<int> unlocked;
  for (size_t k = 0; k < p->CommodityLevel().size(); ++k) {
    if (p->CommodityLevel()[k] >= 0) unlocked.push_back(static_cast<int>(k));
  }
  targetCommodity = unlocked.empty() ? 0 : unlocked[static_cast<size_t>(engine().random().Range(0, static_cast<int>(unlocked.size())))];
  std::vector<int> candidates;
  if (map) {
    for (Workbench* w : map->workBench) {
      if (w->commodityId == targetCommodity && w->level > 0) candidates.push_back(w->id);
    }
  }
  if (candidates.empty()) {
    TargetWorkbenchId = 6;
    TargetIsNull = true;
  } else {
    TargetWorkbenchId = candidates[static_cast<size_t>(engine().random().Range(0, static_cast<int>(candidates.size())))];
    TargetIsNull = false;
  }
  if (StartMove) {
    speed = SecuritySpeed(15);
  } else {
    speed = SecuritySpeed(5);
    if (GuestPool* pool = GuestPool::instance) {
      transform().SetPosition(pool->entrance);
    } else {
      transform().SetPosition({-25, -8, 0});
    }
  }
  wayPoints.clear();
  if (map && static_cast<size_t>(TargetWorkbenchId) < map->GuestTarget.size()) {
    wayPoints = map->GuestTarget[static_cast<size_t>(TargetWorkbenchId)].point;
  }
  index = 0;
  GuestNumbering = -1;
  SetSRLayer(30, true);
  Trigger("RightWalk");
  CanMove = true;
  getIce = isMading = isWaiting = false;
  Looks::Show(iceCream, false);
  Looks::Show(dontBuy, false);
}

void Guest::SetSRLayer(int layer, bool isForward) {
  thisLayer = layer;
  // Only this sets the parts' order and pictures: a queue renumbered after a guest joined it
  // leaves those ahead where they were.
  if (appliedLayer_ == layer && appliedFacing_ == static_cast<int>(isForward)) return;
  appliedLayer_ = layer;
  // A queue renumbered changes only the layers; the pictures follow the facing.
  if (appliedFacing_ != static_cast<int>(isForward)) {
    appliedFacing_ = static_cast<int>(isForward);
    if (SpriteRenderer* h = sr_head.Get()) {
      h->sprite = isForward ? sp_forwardHead : sp_backHead;
      h->color = isForward ? headFrontColor : headBackColor;
    }
    if (SpriteRenderer* b = sr_body.Get()) b->sprite = isForward ? sp_forwardBody : sp_backBody;
    ShowRenderer(sr_cloth, isForward);
    ShowRenderer(sr_eye, isForward);
  }
  SetLayer(sr_head, layer);
  SetLayer(sr_body, isForward ? layer - 1 : layer + 1);
  SetLayer(sr_cloth, isForward ? layer - 1 : layer + 1);
  SetLayer(sr_eye, isForward ? layer + 1 : layer - 1);
  SetLayer(sr_lefthand, layer);
  SetLayer(sr_righthand, layer);
  if (GameObject* ice = iceCream.Get()) {
    if (auto* r = ice->GetComponent<SpriteRenderer>()) r->sortingOrder = layer + 2;
  }
}

void Guest::GetIceCream(int commodityId) {
  Sync();
  getIce = true;
  Wake();
  if (GameObject* ice = iceCream.Get()) {
    if (const IceCream* kind = KindAt(commodityId)) {
      if (auto* r = ice->GetComponent<SpriteRenderer>()) r->sprite = kind->Icon;
    }
    ice->SetActive(true);
  }
}

void Guest::CantBuy() {
  Sync();
  Wake();
  SetSRLayer(30, true);
  MapManager* map = MapManager::instance;
  std::vector<int> candidates;
  if (map) {
    for (Workbench* w : map->workBench) {
      if (w->commodityId == targetCommodity && w->level > 0 && w->guests.size() <= 9) candidates.push_back(w->id);
    }
  }
  int before = TargetWorkbenchId;
  if (candidates.empty()) {
    index = 3;
  } else {
    TargetWorkbenchId = candidates[static_cast<size_t>(engine().random().Range(0, static_cast<int>(candidates.size())))];
    if (map && static_cast<size_t>(TargetWorkbenchId) < map->GuestTarget.size()) {
      wayPoints = map->GuestTarget[static_cast<size_t>(TargetWorkbenchId)].point;
    }
    index = 0;
    TargetIsNull = false;
    Looks::Show(dontBuy, false);
  }
  Trigger(TargetWorkbenchId < before ? "LeftWalk" : "RightWalk");
  CanMove = true;
  if (isWaiting) {
    getIce = true;
    isWaiting = false;
  }
}

void Guest::Update() {
  Engine& e = engine();
  float dt = e.time().deltaTime();
  if (e.fastForward()) {
    // Its own clock: the frames it slept through, walking or standing as it was.
    double now = e.time().time();
    dt = static_cast<float>(std::max(0.0, now - clock_));
    clock_ = now;
    Step(dt);
    // Recycled at the exit: nothing more until it is sent in again.
    if (!IsActiveAndEnabled()) return;
    // The frame after an arrival at a point it passes through only turns the guest to the next
    // point (or recycles it at the exit): that update is made now, and the walk on starts from
    // that frame.
    double lead = 0;
    if (PassesThroughNow()) {
      Step(0);
      lead = e.fastGrid() * e.time().timeScale();
      clock_ = now + lead;
      if (!IsActiveAndEnabled()) return;
    }
    MapManager* map = MapManager::instance;
    bool free = GuestNumbering != -1 && map
                    ? transform().position().y <= map->GuestNum1 - map->GuestNUm2 * static_cast<float>(GuestNumbering)
                    : CanMove;
    walking_ = !(!free && index == 1 && !getIce);
    PlanWake(lead);
    return;
  }
  Step(dt);
}

void Guest::Step(float dt) {
  MapManager* map = MapManager::instance;
  Transform& self = transform();
  if (GuestNumbering != -1 && map) {
    CanMove = self.position().y <= map->GuestNum1 - map->GuestNUm2 * static_cast<float>(GuestNumbering);
  }
  if (!CanMove) Trigger("Idle");
  if (wayPoints.size() < 5) return;
  Vec3 pos = self.position();
  Vec3 target = wayPoints[static_cast<size_t>(std::clamp(index, 0, 4))];
  Vec2 d = target.xy() - pos.xy();
  if (d.Length() >= 0.01f) {
    if (!CanMove && index == 1 && !getIce) return;
    Vec3 next = MoveTowards({pos.x, pos.y, 0}, {target.x, target.y, 0}, speed * dt);
    self.SetPosition(next);
    return;
  }
  switch (index) {
    case 1: {
      if (StartMove) {
        StartMove = false;
        speed = SecuritySpeed(5);
      }
      if (TargetIsNull) {
        if (GameObject* bubble = dontBuy.Get()) {
          bubble->SetActive(true);
          if (const IceCream* kind = KindAt(targetCommodity)) {
            if (SpriteRenderer* s = iceSprite.Get()) s->sprite = kind->CommodityIcon;
          }
        }
        index = 2;
        if (CanMove) {
          CanMove = false;
          Invoke("CantBuy", 0.5, [this] { CantBuy(); });
        }
      } else if (getIce) {
        Trigger("RightWalk");
        index = 2;
      } else if (GuestNumbering != 0 || isMading) {
        // waits for its turn or its ice-cream
      } else {
        EventInfo info;
        info.eventInteger["StarffId"] = TargetWorkbenchId;
        EventManager::TriggerEvent(Events::kBeginMading, &info);
        isWaiting = true;
        isMading = true;
        Trigger("Idle");
      }
      break;
    }
    case 2:
      Trigger("Walk");
      index = 3;
      break;
    case 3:
      Trigger("RightWalk");
      index = 4;
      break;
    case 4:
      if (ObjectPool* pool = ObjectPool::Instance()) pool->Recycle(&gameObject());
      break;
    default:
      // The approach point: turn away from the viewer and walk on to the counter.
      SetSRLayer(thisLayer, false);
      Trigger("Walk");
      index = std::clamp(index + 1, 1, 4);
      break;
  }
}

void GuestForward::OnTriggerEnter2D(Collider2D& other) {
  if (!guest || other.gameObject().tag() != "Guest") return;
  Guest* ahead = other.gameObject().GetComponent<Guest>();
  if (!ahead || ahead == guest || !ahead->isWaiting) return;
  if (guest->GuestNumbering >= 0 && !guest->getIce) {
    guest->isWaiting = true;
    guest->CanMove = false;
  }
}

// ---- spawner ----

void GuestPool::Start() {
  StartRoutine("Spawn", Spawn());
  EventManager::StartListening(Events::kSetSecurityLevel, [this](EventInfo*) { SetSecurityLevel(); }, this);
  SetSecurityLevel();
  initialize();
}

void GuestPool::SetSecurityLevel() {
  Intervals = 1.7f - 0.01f * static_cast<float>(MyPlayerManager::Instance()->SecurityLevel() / 6);
}

std::string GuestPool::PickLook() {
  if (looks.empty()) return {};
  return looks[static_cast<size_t>(engine().random().Range(0, static_cast<int>(looks.size())))];
}

Guest* GuestPool::TakeGuest() {
  ObjectPool* pool = ObjectPool::Instance();
  if (!pool) return nullptr;
  std::string look = PickLook();
  if (look.empty()) return nullptr;
  GameObject* o = pool->GetObject(look, "Guest/" + look);
  if (!o) return nullptr;
  o->SetParent(&gameObject());
  return o->GetComponent<Guest>();
}

Routine GuestPool::Spawn() {
  for (;;) {
    co_await WaitSeconds(MyPlayerManager::Instance()->isDouble() ? Intervals * 0.5 : Intervals);
    if (Guest* g = TakeGuest()) {
      g->transform().SetPosition(entrance);
      ++spawned;
    }
  }
}

void GuestPool::initialize() {
  int count = MyPlayerManager::Instance()->UnclockWorkbenchNum() * 7 - 7;
  ObjectPool* pool = ObjectPool::Instance();
  if (!pool) return;
  for (int i = 0; i < count; ++i) {
    std::string look = PickLook();
    if (look.empty()) return;
    GameObject* o = engine().Instantiate("Guest/" + look, &gameObject(), false);
    if (!o) continue;
    o->SetName(look);
    Guest* g = o->GetComponent<Guest>();
    if (g) g->StartMove = true;
    o->transform().SetPosition(fillPoint);
    o->SetActive(true);
  }
}

void GuestPool::GenerateGuest() {
  if (Guest* g = TakeGuest()) {
    g->transform().SetPosition(entrance);
    ++spawned;
  }
  MyPlayerManager::Instance()->UpdateClickDoor(1);
}

void GuestPool::Update() {
  if (MyPlayerManager::devShortcuts && engine().input().GetKeyDown("I")) GenerateGuest();
}

}  // namespace pelvora
