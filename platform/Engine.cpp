#include "platform/Engine.h"

#include <algorithm>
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

void Engine::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

void Engine::InsertSorted(std::vector<Component*>& list, Component* c) {
  // Holes left by destroyed components would break the binary search's ordering; insertion
  // never happens while this list is being walked, so they can go now.
  std::erase(list, nullptr);
  auto key = [](const Component* x) { return std::make_pair(x->ExecutionOrder(), x->seq_); };
  auto pos = std::upper_bound(list.begin(), list.end(), c,
                              [&](const Component* a, const Component* b) { return key(a) < key(b); });
  list.insert(pos, c);
}

void Engine::RegisterBehaviour(Component* c) {
  c->seq_ = nextSeq_++;
  InsertSorted(behaviours_, c);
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
  Guarded("OnDisable", [&] { c->OnDisable(); });
}

void Engine::RunPendingStarts() {
  // Starts may create objects whose starts join the queue; run until it is empty.
  while (!pendingStarts_.empty()) {
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
      const Component* x = a.Raw();
      const Component* y = b.Raw();
      return std::make_pair(x->ExecutionOrder(), x->seq_) < std::make_pair(y->ExecutionOrder(), y->seq_);
    });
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
  iterating_ = true;
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c || c->IsDestroyed() || !c->started_ || !c->enableNotified_) continue;
    f(c);
  }
  iterating_ = false;
  MergePending();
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

  RunPhase(updateList_, [](Component* c) { Guarded("Update", [&] { c->Update(); }); });
  ResumeRoutines(false);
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

void Engine::Advance(double seconds, double frameDt) {
  if (frameDt <= 0) frameDt = 1.0 / 60.0;
  double left = seconds;
  while (left > 1e-9 && !quitRequested_) {
    double dt = std::min(frameDt, left);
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
  for (auto* list : {&behaviours_, &fixedList_, &updateList_, &lateList_}) {
    auto it = std::find(list->begin(), list->end(), component);
    if (it != list->end()) *it = nullptr;
  }
  listsHaveHoles_ = true;
  // The memory stays with the object until it goes, so a component may remove itself safely.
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
  graveyard_.clear();
  retiredScenes_.clear();
  if (!iterating_ && listsHaveHoles_) {
    for (auto* list : {&behaviours_, &fixedList_, &updateList_, &lateList_}) {
      list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
    }
    listsHaveHoles_ = false;
  }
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
      ready = w.kind == RoutineWait::Kind::PhysicsStep && s.lastRunStep < physicsSteps_;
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
