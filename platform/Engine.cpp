#include "platform/Engine.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/Log.h"

namespace pelvora {
namespace {

Engine* gCurrent = nullptr;

// A failing callback is logged and the frame goes on, as the game expects of its engine.
template <class F>
void Guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in ") + what + ": " + e.what());
  } catch (...) {
    Log::Error(std::string("Unknown exception in ") + what);
  }
}

}  // namespace

namespace detail {
double SceneTimeNow() { return gCurrent ? gCurrent->time().time() : 0.0; }
double RealTimeNow() { return gCurrent ? gCurrent->time().unscaledTime() : 0.0; }
}  // namespace detail

// ---- Component ----

Transform& Component::transform() const { return gameObject_->transform(); }
Engine& Component::engine() const { return gameObject_->engine(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || IsDestroyed()) return;
  enabled_ = enabled;
  if (!gameObject_->activeInHierarchy()) return;
  if (enabled) {
    engine().WakeAndEnable(this);
  } else {
    engine().Disable(this);
  }
}

bool Component::IsActiveAndEnabled() const {
  return !IsDestroyed() && enabled_ && gameObject_->activeInHierarchy();
}

void Component::StartRoutine(std::string name, Routine routine) {
  engine().StartRoutine(this, std::move(name), std::move(routine));
}
void Component::StopRoutine(std::string_view name) { engine().StopRoutines(this, name, false); }
void Component::StopAllRoutines() { engine().StopRoutines(this, {}, true); }
bool Component::IsRoutineRunning(std::string_view name) const { return engine().IsRoutineRunning(this, name); }
void Component::Invoke(std::string name, double delay, std::function<void()> call) {
  engine().AddInvocation(this, std::move(name), delay, -1, std::move(call));
}
void Component::InvokeRepeating(std::string name, double delay, double repeatRate, std::function<void()> call) {
  engine().AddInvocation(this, std::move(name), delay, std::max(repeatRate, 1e-4), std::move(call));
}
void Component::CancelInvoke(std::string_view name) { engine().CancelInvocations(this, name, false); }
void Component::CancelInvoke() { engine().CancelInvocations(this, {}, true); }
bool Component::IsInvoking(std::string_view name) const { return engine().IsInvoking(this, name); }
void Component::RequestUpdate(double delay) { engine().RequestUpdate(this, delay); }
void Component::SetUpdateOnRequest(bool on) {
  if (updateOnRequest_ == on) return;
  updateOnRequest_ = on;
  if (gameObject_ && enableNotified_ && (hooks_ & kHookUpdate)) {
    if (on) engine().LeaveEveryFrame(this);
    else engine().JoinEveryFrame(this);
  }
}

// ---- Engine ----

Engine::Engine(EngineServices services)
    : random_(services.seed),
      store_(services.store ? services.store : std::make_shared<MemoryStore>()),
      clock_(services.clock ? services.clock : std::make_shared<SystemClock>()),
      screenWidth_(services.screenWidth),
      screenHeight_(services.screenHeight) {
  previous_ = gCurrent;
  gCurrent = this;
  scenes_.push_back(std::make_unique<Scene>(*this, "DontDestroyOnLoad"));
  persistent_ = scenes_.back().get();
  scenes_.push_back(std::make_unique<Scene>(*this, "Untitled"));
  active_ = scenes_.back().get();
}

Engine::~Engine() {
  tearingDown_ = true;
  for (auto& s : scenes_) {
    for (auto& root : s->roots_) Guarded("teardown", [&] { TearDown(root.get()); });
  }
  routines_.clear();
  invocations_.clear();
  scenes_.clear();
  if (gCurrent == this) gCurrent = previous_;
}

Engine* Engine::Current() { return gCurrent; }

size_t Engine::NextTypeSlot() {
  static size_t next = 0;
  return next++;
}

void Engine::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

void Engine::InsertSorted(std::vector<Component*>& list, Component* c) {
  // Destroyed components stay in place (and in memory) until the end of the frame, so the
  // order holds for the binary search.
  auto pos = std::upper_bound(list.begin(), list.end(), c, UpdatesBefore);
  list.insert(pos, c);
}

void Engine::RegisterBehaviour(Component* c) {
  c->seq_ = nextSeq_++;
  c->order_ = c->ExecutionOrder();
  InsertSorted(behaviours_, c);
  for (TypeIndex& index : typeIndexes_) {
    if (index.matches && index.matches(c)) InsertSorted(index.members, c);
  }
  if (iterating_) {
    pendingPhase_.push_back(c);
    return;
  }
  if (c->hooks_ & kHookFixedUpdate) InsertSorted(fixedList_, c);
  if (c->hooks_ & kHookUpdate) InsertSorted(updateList_, c);
  if (c->hooks_ & kHookLateUpdate) InsertSorted(lateList_, c);
}

void Engine::MergePending() {
  auto pending = std::move(pendingPhase_);
  pendingPhase_.clear();
  for (Component* c : pending) {
    if (c->IsDestroyed()) continue;
    if (c->hooks_ & kHookFixedUpdate) InsertSorted(fixedList_, c);
    if (c->hooks_ & kHookUpdate) InsertSorted(updateList_, c);
    if (c->hooks_ & kHookLateUpdate) InsertSorted(lateList_, c);
  }
}

void Engine::WakeAndEnable(Component* c) {
  if (c->IsDestroyed()) return;
  Ref<Component> ref(c);
  if (!c->awoken_) {
    c->awoken_ = true;
    Guarded("Awake", [&] { c->Awake(); });
    if (!ref) return;
  }
  if (c->enabled_ && c->gameObject().activeInHierarchy() && !c->enableNotified_) {
    c->enableNotified_ = true;
    if (c->hooks_ & kHookUpdate) {
      auto at = std::lower_bound(enabledUpdates_.begin(), enabledUpdates_.end(), c, UpdatesBefore);
      if (at == enabledUpdates_.end() || *at != c) enabledUpdates_.insert(at, c);
      const bool everyFrame = !c->updateOnRequest_;
      if (everyFrame) JoinEveryFrame(c);
      // Enabled again during the update pass, after its place: it updates in this pass, as the
      // full list would have it.
      if ((inExactPass_ || (inFastPass_ && everyFrame)) && c->started_ && c->passMark_ != passNumber_ &&
          passAt_ < pass_.size() && UpdatesBefore(pass_[passAt_], c)) {
        auto pos = std::upper_bound(pass_.begin() + static_cast<std::ptrdiff_t>(passAt_) + 1, pass_.end(), c, UpdatesBefore);
        c->passMark_ = passNumber_;
        pass_.insert(pos, c);
      }
    }
    Guarded("OnEnable", [&] { c->OnEnable(); });
    if (!ref) return;
    if (!c->started_ && !c->startQueued_) {
      c->startQueued_ = true;
      pendingStarts_.push_back(ref);
    }
  }
}

void Engine::Disable(Component* c) {
  if (!c->enableNotified_) return;
  c->enableNotified_ = false;
  if (c->hooks_ & kHookUpdate) {
    LeaveEnabledUpdates(c);
    if (!c->updateOnRequest_) LeaveEveryFrame(c);
  }
  Guarded("OnDisable", [&] { c->OnDisable(); });
}

void Engine::RunPendingStarts() {
  // Starts may create objects whose starts join the queue; run until it is empty.
  while (!pendingStarts_.empty()) {
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Ref<Component>& a, const Ref<Component>& b) { return UpdatesBefore(a.Raw(), b.Raw()); });
    for (auto& ref : batch) {
      Component* c = ref.Get();
      if (!c) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->IsActiveAndEnabled()) continue;
      c->started_ = true;
      Guarded("Start", [&] { c->Start(); });
    }
  }
}

template <class F>
void Engine::RunPhase(std::vector<Component*>& list, F&& f) {
  // Components registered during the pass join after it (their Start has not run yet anyway);
  // destroyed ones leave a null in place, so indices stay valid.
  // A destroyed component is never enabled (see Destroy), so the flags on the component itself
  // tell without reading its life token.
  iterating_ = true;
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c || !c->enableNotified_ || !c->started_) continue;
    f(c);
  }
  iterating_ = false;
  MergePending();
}

bool Engine::UpdatesBefore(const Component* a, const Component* b) {
  return a->order_ != b->order_ ? a->order_ < b->order_ : a->seq_ < b->seq_;
}

void Engine::JoinEveryFrame(Component* c) {
  if (everyFrameDirty_) return;
  auto at = std::lower_bound(everyFrame_.begin(), everyFrame_.end(), c, UpdatesBefore);
  if (at == everyFrame_.end() || *at != c) everyFrame_.insert(at, c);
}

void Engine::LeaveEveryFrame(Component* c) {
  if (everyFrameDirty_) return;
  auto at = std::lower_bound(everyFrame_.begin(), everyFrame_.end(), c, UpdatesBefore);
  if (at != everyFrame_.end() && *at == c) everyFrame_.erase(at);
}

void Engine::LeaveEnabledUpdates(Component* c) {
  auto at = std::lower_bound(enabledUpdates_.begin(), enabledUpdates_.end(), c, UpdatesBefore);
  if (at != enabledUpdates_.end() && *at == c) enabledUpdates_.erase(at);
}

void Engine::RunExactUpdates() {
  // The enabled components only: about half of those with an Update sit hidden in a full shop.
  // The pass goes through a copy, so components switched on and off in it keep the order and
  // membership of the whole list (WakeAndEnable adds those switched on after their place).
  const uint64_t mark = ++passNumber_;
  pass_.assign(enabledUpdates_.begin(), enabledUpdates_.end());
  for (Component* c : pass_) c->passMark_ = mark;
  iterating_ = true;
  inExactPass_ = true;
  for (passAt_ = 0; passAt_ < pass_.size(); ++passAt_) {
    Component* c = pass_[passAt_];
    if (!c->enableNotified_ || !c->started_) continue;
    Guarded("Update", [&] { c->Update(); });
  }
  inExactPass_ = false;
  iterating_ = false;
  MergePending();
}

void Engine::RunFastUpdates() {
  // The enabled components updated every frame, and those whose asked-for update is due, in the
  // order of the update list; a sleeping or disabled one costs nothing.
  const double now = time_.time_ + 1e-9;
  if (everyFrameDirty_) {
    everyFrame_.clear();
    for (Component* c : updateList_) {
      if (c && !c->updateOnRequest_ && c->enableNotified_) everyFrame_.push_back(c);
    }
    everyFrameDirty_ = false;
  }
  // Membership of this pass is a mark on the component, so a wake costs the same however many
  // run every frame.
  const uint64_t mark = ++passNumber_;
  std::vector<Wake> later;
  woken_.clear();
  while (!wakes_.empty() && wakes_.top().at <= now) {
    const Wake& w = wakes_.top();
    Component* c = w.life.expired() ? nullptr : w.c;
    if (!c || c->IsDestroyed() || !c->updateOnRequest_ || c->updateDue_ > now || !(c->hooks_ & kHookUpdate)) {
      wakes_.pop();
      continue;
    }
    if (!c->started_) {
      // Made in this frame's updates: its first update comes with the next frame.
      if (c->enableNotified_) later.push_back({time_.time_ + 1e-7, c, w.life});
      wakes_.pop();
      continue;
    }
    wakes_.pop();
    if (!c->enableNotified_ || c->passMark_ == mark) continue;
    c->passMark_ = mark;
    woken_.push_back(c);
  }
  pass_.clear();
  if (woken_.empty()) {
    pass_.assign(everyFrame_.begin(), everyFrame_.end());
  } else {
    // The every-frame ones are in order already; the few woken ones join them in order.
    std::sort(woken_.begin(), woken_.end(), UpdatesBefore);
    pass_.resize(everyFrame_.size() + woken_.size());
    std::merge(everyFrame_.begin(), everyFrame_.end(), woken_.begin(), woken_.end(), pass_.begin(), UpdatesBefore);
  }
  for (Component* c : everyFrame_) c->passMark_ = mark;
  iterating_ = true;
  inFastPass_ = true;
  for (passAt_ = 0; passAt_ < pass_.size(); ++passAt_) {
    Component* c = pass_[passAt_];
    if (!c->enableNotified_ || !c->started_) continue;
    if (c->updateOnRequest_) {
      if (c->updateDue_ > now) continue;
      c->updateDue_ = 1e300;
    }
    Guarded("Update", [&] { c->Update(); });
  }
  inFastPass_ = false;
  iterating_ = false;
  for (Wake& w : later) wakes_.push(std::move(w));
  MergePending();
}

void Engine::RequestUpdate(Component* c, double delay) {
  if (!fastForward_ || c->IsDestroyed()) return;
  double at = time_.time() + std::max(delay, 0.0);
  if (c->updateOnRequest_) {
    c->updateDue_ = std::min(c->updateDue_, at);
    // Woken now by one that updates before it in this very pass: it updates in this pass too,
    // as it would in exact play.
    if (inFastPass_ && at <= time_.time_ + 1e-9 && c->started_ && passAt_ < pass_.size() &&
        UpdatesBefore(pass_[passAt_], c) && c->passMark_ != passNumber_) {
      auto pos = std::upper_bound(pass_.begin() + static_cast<std::ptrdiff_t>(passAt_) + 1, pass_.end(), c, UpdatesBefore);
      c->passMark_ = passNumber_;
      pass_.insert(pos, c);
      return;
    }
  }
  // Asked for now: this frame serves it unless the component's turn has passed, so the next
  // frame is run too (a spare frame costs little).
  wakes_.push({std::max(at, time_.time_ + 1e-7), c->updateOnRequest_ ? c : nullptr, c->Life()});
}

void Engine::SetFastForward(bool on, double grid, double maxFrame) {
  fastForward_ = on;
  fastGrid_ = grid > 0 ? grid : 1.0 / 60.0;
  fastMaxFrame_ = std::max(maxFrame, fastGrid_);
  // Components updated on request start out asking for one, so none sleeps forever.
  for (Component* c : updateList_) {
    if (c && c->updateOnRequest_) RequestUpdate(c, 0);
  }
  everyFrameDirty_ = true;
  // Areas whose shape, trigger flag or layer is changed by code are seen within a few steps;
  // their moves at once.
  physics_.SetFullCheckEvery(on ? 16 : 1);
}

double Engine::NextPhysicsFrameDelay() const {
  const double g = fastForward_ ? fastGrid_ : 1.0 / 60.0;
  double step = time_.fixedTime_ + Time::kFixedDeltaTime;
  double scale = time_.timeScale_ > 0 ? time_.timeScale_ : 1;
  double frames = std::max(1.0, std::ceil((step - 1e-9 - time_.time_) / (g * scale) - 1e-9));
  return frames * g * scale;
}

double Engine::NextFrameLength(double limit) {
  const double g = fastGrid_;
  if (limit < g - 1e-12) return std::max(limit, 0.0);
  double most = std::floor(std::min(limit, fastMaxFrame_) / g + 1e-9);
  if (most < 1) most = 1;
  if (!pendingScene_.empty() || !pendingStarts_.empty() || !markedForDestroy_.empty()) return g;
  const double now = time_.time_, unscaledNow = time_.unscaledTime_, scale = time_.timeScale_;
  double best = most;
  // Grid frames until `when` on a clock at `from` that moves `rate` per unscaled second.
  auto until = [&](double when, double from, double rate) {
    if (rate <= 0) return;
    double f = std::ceil((when - 1e-9 - from) / (g * rate) - 1e-9);
    best = std::min(best, std::max(1.0, f));
  };
  for (auto& r : routines_) {
    if (best <= 1) return g;
    if (r->stopped || r->running || r->routine.Done()) continue;
    RoutineWait& w = r->routine.Wait();
    switch (w.kind) {
      case RoutineWait::Kind::NextFrame: best = 1; break;
      case RoutineWait::Kind::Seconds: until(w.until, now, scale); break;
      case RoutineWait::Kind::RealSeconds: until(w.until, unscaledNow, 1); break;
      case RoutineWait::Kind::Until: {
        // A condition can only turn true in a frame that runs; one that already holds is seen
        // in the next frame, as in exact play.
        bool holds = false;
        if (!r->life.expired() && !r->owner->IsDestroyed()) Guarded("WaitUntil", [&] { holds = w.condition && w.condition(); });
        if (holds) best = 1;
        break;
      }
      case RoutineWait::Kind::PhysicsStep: {
        uint64_t due = r->lastRunStep + static_cast<uint64_t>(std::max(w.steps, 1));
        double at = time_.fixedTime_ + static_cast<double>(due > physicsSteps_ ? due - physicsSteps_ : 1) * Time::kFixedDeltaTime;
        until(at, now, scale);
        break;
      }
      default: break;
    }
  }
  for (auto& v : invocations_) {
    if (!v->cancelled) until(v->at, now, scale);
  }
  while (!wakes_.empty() && wakes_.top().at <= now + 1e-9) wakes_.pop();
  if (!wakes_.empty()) until(wakes_.top().at, now, scale);
  return best * g;
}

void Engine::Step(double dt) {
  if (dt < 0) dt = 0;
  dt = std::min(dt, time_.maximumDeltaTime_);
  ++time_.frameCount_;
  time_.unscaledDeltaTime_ = dt;
  time_.unscaledTime_ += dt;
  time_.deltaTime_ = dt * time_.timeScale_;
  time_.time_ += time_.deltaTime_;

  ProcessSceneLoad();
  RunPendingStarts();
  TakePhysicsSteps();

  time_.updatedTime_ = time_.time_;
  if (fastForward_) {
    RunFastUpdates();
  } else {
    RunExactUpdates();
  }
  if (fastForward_) {
    // A routine woken in a frame moves as it would in one frame of exact play, however long
    // this frame's sleep was.
    double frame = time_.deltaTime_;
    time_.deltaTime_ = fastGrid_ * time_.timeScale_;
    ResumeRoutines(false);
    time_.deltaTime_ = frame;
  } else {
    ResumeRoutines(false);
  }
  RunInvocations();
  for (size_t i = 0; i < timedDestroys_.size();) {
    if (timedDestroys_[i].at <= time_.time_) {
      if (GameObject* o = timedDestroys_[i].object.Get()) MarkDestroyed(o);
      timedDestroys_.erase(timedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  RunPhase(lateList_, [](Component* c) { Guarded("LateUpdate", [&] { c->LateUpdate(); }); });
  FlushDestroyed();
  input_.EndFrame();
  // The wall clock moves at the end of the frame, so "now" inside a frame is its start.
  clock_->Advance(dt);
}

void Engine::TakePhysicsSteps() {
  if (!fastForward_) {
    while (time_.fixedTime_ + Time::kFixedDeltaTime <= time_.time_ + 1e-9) {
      time_.fixedTime_ += Time::kFixedDeltaTime;
      time_.inFixedStep_ = true;
      ++physicsSteps_;
      RunPhase(fixedList_, [](Component* c) { Guarded("FixedUpdate", [&] { c->FixedUpdate(); }); });
      Guarded("physics", [&] { physics_.Step(); });
      ResumeRoutines(true);
      time_.inFixedStep_ = false;
      RunPendingStarts();
    }
    return;
  }
  // Fast forward: the steps of this frame are one pass; the step counts and times stay those of
  // exact play.
  uint64_t steps = 0;
  while (time_.fixedTime_ + Time::kFixedDeltaTime <= time_.time_ + 1e-9) {
    time_.fixedTime_ += Time::kFixedDeltaTime;
    ++steps;
  }
  if (steps == 0) return;
  physicsSteps_ += steps;
  time_.inFixedStep_ = true;
  time_.stepDeltaTime_ = static_cast<double>(steps) * Time::kFixedDeltaTime;
  RunPhase(fixedList_, [](Component* c) { Guarded("FixedUpdate", [&] { c->FixedUpdate(); }); });
  Guarded("physics", [&] { physics_.Step(); });
  ResumeRoutines(true);
  time_.stepDeltaTime_ = Time::kFixedDeltaTime;
  time_.inFixedStep_ = false;
  RunPendingStarts();
}

void Engine::Advance(double seconds, double frameDt) {
  if (frameDt <= 0) frameDt = 1.0 / 60.0;
  if (fastForward_) fastGrid_ = frameDt;
  double left = seconds;
  while (left > 1e-9 && !quitRequested_) {
    double dt = fastForward_ ? NextFrameLength(left) : std::min(frameDt, left);
    Step(dt);
    left -= dt;
  }
}

// ---- objects ----

GameObject* Engine::CreateObject(std::string name, GameObject* parent, bool active) {
  Scene* scene = parent ? parent->scene_ : active_;
  auto obj = std::make_unique<GameObject>(*this, scene, std::move(name));
  GameObject* raw = obj.get();
  raw->activeSelf_ = active;
  raw->activeInHierarchy_ = active && (parent ? parent->activeInHierarchy_ : true);
  if (parent) {
    raw->parent_ = parent;
    raw->transform_.parent_ = &parent->transform_;
    parent->children_.push_back(std::move(obj));
  } else {
    scene->roots_.push_back(std::move(obj));
  }
  return raw;
}

std::unique_ptr<GameObject> Engine::TakeOwnership(GameObject* object) {
  if (object->parent_) return object->parent_->Detach(object);
  auto& roots = object->scene_->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == object; });
  if (it == roots.end()) return nullptr;
  auto owned = std::move(*it);
  roots.erase(it);
  return owned;
}

void Engine::Destroy(GameObject* object, double delay) {
  if (!object || object->IsDestroyed()) return;
  if (delay > 0) {
    timedDestroys_.push_back({Ref<GameObject>(object), time_.time_ + delay});
    return;
  }
  MarkDestroyed(object);
}

void Engine::MarkDestroyed(GameObject* object) {
  if (std::find(markedForDestroy_.begin(), markedForDestroy_.end(), object) == markedForDestroy_.end()) {
    markedForDestroy_.push_back(object);
  }
}

void Engine::Destroy(Component* component) {
  if (!component || component->IsDestroyed()) return;
  Disable(component);
  StopRoutines(component, {}, true);
  CancelInvocations(component, {}, true);
  if (component->awoken_) Guarded("OnDestroy", [&] { component->OnDestroy(); });
  component->life_->destroyed = true;
  // Even when its OnDisable or OnDestroy switched it on again: the passes skip it by this flag.
  component->enableNotified_ = false;
  LeaveEnabledUpdates(component);
  LeaveEveryFrame(component);
  // It leaves the lists at the end of the frame, before any memory goes; until then walks skip
  // it. The memory stays with the object until it goes, so a component may remove itself safely.
  listsHaveHoles_ = true;
  destroyedInFrame_.push_back(component);
}

void Engine::TearDown(GameObject* object) {
  if (object->IsDestroyed()) return;
  Ref<GameObject> self(object);
  if (object->activeInHierarchy_) {
    object->activeSelf_ = false;
    object->HierarchyActiveChanged(false);
  }
  for (size_t i = 0; i < object->children_.size(); ++i) TearDown(object->children_[i].get());
  for (size_t i = 0; i < object->components_.size(); ++i) Destroy(object->components_[i].get());
  object->life_->destroyed = true;
}

void Engine::DestroyImmediate(GameObject* object) {
  if (!object || object->IsDestroyed()) return;
  TearDown(object);
  auto owned = TakeOwnership(object);
  // Freed at the end of the frame: the caller may be one of the object's own components.
  if (owned) graveyard_.push_back(std::move(owned));
}

void Engine::FlushDestroyed() {
  while (!markedForDestroy_.empty()) {
    auto marked = std::move(markedForDestroy_);
    markedForDestroy_.clear();
    for (GameObject* o : marked) {
      // An object may be marked and then removed with its parent in the same pass.
      if (!o->IsDestroyed()) DestroyImmediate(o);
    }
  }
  if (listsHaveHoles_) {
    // Destroyed components leave the lists before the memory of removed objects is freed: a
    // few are looked up by their place in the order, many in one sweep.
    auto sweep = [this](std::vector<Component*>& list) {
      if (destroyedInFrame_.size() > 32) {
        std::erase_if(list, [](const Component* c) { return !c || c->IsDestroyed(); });
        return;
      }
      for (Component* c : destroyedInFrame_) {
        auto at = std::lower_bound(list.begin(), list.end(), c, UpdatesBefore);
        if (at != list.end() && *at == c) list.erase(at);
      }
    };
    for (auto* list : {&behaviours_, &fixedList_, &updateList_, &lateList_}) sweep(*list);
    for (TypeIndex& index : typeIndexes_) sweep(index.members);
    std::erase_if(pendingPhase_, [](const Component* c) { return !c || c->IsDestroyed(); });
    std::erase_if(everyFrame_, [](const Component* c) { return c->IsDestroyed(); });
    destroyedInFrame_.clear();
    listsHaveHoles_ = false;
  }
  graveyard_.clear();
  retiredScenes_.clear();
  if (routinesEnded_) {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](auto& r) { return !r->running && (r->stopped || r->routine.Done()); }),
                    routines_.end());
    routinesEnded_ = false;
  }
  invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(), [](auto& v) { return v->cancelled; }),
                     invocations_.end());
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  while (object->parent_) object = object->parent_;
  if (object->scene_ == persistent_) return;
  auto owned = TakeOwnership(object);
  if (!owned) return;
  owned->SetScene(persistent_);
  persistent_->roots_.push_back(std::move(owned));
}

GameObject* Engine::Find(std::string_view name) const {
  for (auto& s : scenes_) {
    for (auto& root : s->roots_) {
      if (root->activeInHierarchy_ && !root->IsDestroyed() && root->name_ == name) return root.get();
    }
  }
  return nullptr;
}

// ---- scenes and templates ----

void Engine::RegisterScene(std::string name, SceneBuilder builder) { sceneBuilders_[std::move(name)] = std::move(builder); }

bool Engine::LoadScene(std::string_view name) {
  auto it = sceneBuilders_.find(name);
  if (it == sceneBuilders_.end()) {
    Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered.");
    return false;
  }
  for (auto& s : scenes_) {
    if (s.get() == persistent_) continue;
    for (size_t i = 0; i < s->roots_.size(); ++i) TearDown(s->roots_[i].get());
    for (auto& root : s->roots_) graveyard_.push_back(std::move(root));
    s->roots_.clear();
  }
  std::vector<std::unique_ptr<Scene>> kept;
  for (auto& s : scenes_) {
    if (s.get() == persistent_) kept.push_back(std::move(s));
    else retiredScenes_.push_back(std::move(s));
  }
  scenes_ = std::move(kept);
  scenes_.push_back(std::make_unique<Scene>(*this, std::string(name)));
  active_ = scenes_.back().get();
  SceneBuilder builder = it->second;
  Guarded("scene builder", [&] { builder(*this, *active_); });
  return true;
}

void Engine::LoadSceneAsync(std::string name) { pendingScene_ = std::move(name); }

void Engine::ProcessSceneLoad() {
  if (pendingScene_.empty()) return;
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  LoadScene(name);
}

void Engine::RegisterTemplate(std::string name, TemplateBuilder builder) { templates_[std::move(name)] = std::move(builder); }

bool Engine::HasTemplate(std::string_view name) const { return templates_.count(name) > 0; }

GameObject* Engine::Instantiate(std::string_view templateName, GameObject* parent, bool active) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) {
    Log::Error("The object template '" + std::string(templateName) + "' does not exist.");
    return nullptr;
  }
  GameObject* obj = CreateObject(std::string(templateName), parent, false);
  TemplateBuilder builder = it->second;
  Guarded("template builder", [&] { builder(*obj); });
  if (active && !obj->IsDestroyed()) obj->SetActive(true);
  return obj;
}

// ---- notifications ----

void Engine::Pause(bool paused) {
  paused_ = paused;
  std::vector<Component*> snapshot = behaviours_;
  for (Component* c : snapshot) {
    if (!c || c->IsDestroyed() || !c->awoken_ || !c->gameObject().activeInHierarchy()) continue;
    Guarded("OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  }
}

void Engine::Quit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  std::vector<Component*> snapshot = behaviours_;
  for (Component* c : snapshot) {
    if (!c || c->IsDestroyed() || !c->awoken_ || !c->gameObject().activeInHierarchy()) continue;
    Guarded("OnApplicationQuit", [&] { c->OnApplicationQuit(); });
  }
  store_->Flush();
}

// ---- routines ----

void Engine::StartRoutine(Component* owner, std::string name, Routine routine) {
  if (!routine.Valid() || owner->IsDestroyed()) return;
  if (!owner->gameObject().activeInHierarchy()) {
    Log::Error("Coroutine '" + name + "' couldn't be started because the game object '" + owner->gameObject().name() +
               "' is inactive!");
    return;
  }
  auto slot = std::make_unique<RoutineSlot>(
      RoutineSlot{owner, owner->Life(), std::move(name), std::move(routine), time_.frameCount_, false, false, 0});
  RoutineSlot* raw = slot.get();
  routines_.push_back(std::move(slot));
  RunRoutine(*raw);
}

bool Engine::RunRoutine(RoutineSlot& slot) {
  slot.running = true;
  slot.lastRunFrame = time_.frameCount_;
  slot.lastRunStep = physicsSteps_;
  try {
    slot.routine.Resume();
  } catch (const std::exception& e) {
    Log::Error("Exception in routine " + slot.name + ": " + e.what());
    slot.stopped = true;
  } catch (...) {
    Log::Error("Unknown exception in routine " + slot.name);
    slot.stopped = true;
  }
  slot.running = false;
  if (slot.stopped || slot.routine.Done()) routinesEnded_ = true;
  return !slot.stopped && !slot.routine.Done();
}

void Engine::StopRoutines(Component* owner, std::string_view name, bool all) {
  for (auto& r : routines_) {
    if (r->owner == owner && (all || r->name == name)) {
      r->stopped = true;
      routinesEnded_ = true;
    }
  }
}

bool Engine::IsRoutineRunning(const Component* owner, std::string_view name) const {
  for (auto& r : routines_) {
    if (r->owner == owner && r->name == name && !r->stopped && !r->routine.Done()) return true;
  }
  return false;
}

size_t Engine::RoutineCount() const {
  size_t n = 0;
  for (auto& r : routines_) n += !r->stopped && !r->routine.Done();
  return n;
}

void Engine::ResumeRoutines(bool physicsStep) {
  size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineSlot& s = *routines_[i];
    if (s.stopped || s.running || s.routine.Done()) continue;
    if (s.life.expired() || s.owner->IsDestroyed()) {
      s.stopped = true;
      routinesEnded_ = true;
      continue;
    }
    RoutineWait& w = s.routine.Wait();
    bool ready = false;
    if (physicsStep) {
      ready = w.kind == RoutineWait::Kind::PhysicsStep &&
              s.lastRunStep + static_cast<uint64_t>(std::max(w.steps, 1)) <= physicsSteps_;
      if (ready) {
        time_.stepDeltaTime_ = static_cast<double>(physicsSteps_ - s.lastRunStep) * Time::kFixedDeltaTime;
        RunRoutine(*routines_[i]);
        time_.stepDeltaTime_ = Time::kFixedDeltaTime;
        continue;
      }
    } else if (s.lastRunFrame < time_.frameCount_) {
      switch (w.kind) {
        case RoutineWait::Kind::NextFrame: ready = true; break;
        case RoutineWait::Kind::Seconds: ready = time_.time_ >= w.until - 1e-9; break;
        case RoutineWait::Kind::RealSeconds: ready = time_.unscaledTime_ >= w.until - 1e-9; break;
        case RoutineWait::Kind::Until: {
          bool holds = false;
          Guarded("WaitUntil", [&] { holds = w.condition && w.condition(); });
          ready = holds;
          break;
        }
        default: break;
      }
    }
    if (ready) RunRoutine(*routines_[i]);
  }
}

// ---- delayed calls ----

void Engine::AddInvocation(Component* owner, std::string name, double delay, double repeat, std::function<void()> call) {
  invocations_.push_back(std::make_unique<Invocation>(
      Invocation{owner, owner->Life(), std::move(name), time_.time() + std::max(delay, 0.0), repeat, std::move(call)}));
}

void Engine::CancelInvocations(const Component* owner, std::string_view name, bool all) {
  for (auto& v : invocations_) {
    if (v->owner == owner && (all || v->name == name)) v->cancelled = true;
  }
}

bool Engine::IsInvoking(const Component* owner, std::string_view name) const {
  for (auto& v : invocations_) {
    if (v->owner == owner && v->name == name && !v->cancelled) return true;
  }
  return false;
}

void Engine::RunInvocations() {
  size_t count = invocations_.size();
  for (size_t i = 0; i < count; ++i) {
    Invocation& v = *invocations_[i];
    if (v.cancelled) continue;
    if (v.life.expired() || v.owner->IsDestroyed()) {
      v.cancelled = true;
      continue;
    }
    // A repeating call that fell behind catches up one period per frame.
    if (v.at > time_.time_ + 1e-9) continue;
    if (v.repeat < 0) {
      v.cancelled = true;
    } else {
      v.at += v.repeat;
    }
    auto call = v.call;
    Guarded(v.name.c_str(), [&] { call(); });
  }
}

}  // namespace pelvora
