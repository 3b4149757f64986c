#pragma once

#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Physics2D.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/WallClock.h"

namespace pelvora {

// What the engine is given from outside; everything has a headless default.
struct EngineServices {
  std::shared_ptr<KeyValueStore> store;  // default: in memory
  std::shared_ptr<WallClock> clock;      // default: the system's local time
  uint64_t seed = 1;
  int screenWidth = 1280;
  int screenHeight = 720;
};

// The engine core: scenes and objects, the frame loop with its fixed physics steps, routines,
// delayed calls, input and physics. It draws nothing; a window backend reads its state.
// One engine is current per process at a time (the one created last and still alive).
class Engine {
 public:
  explicit Engine(EngineServices services = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();

  // Advances one frame by `dt` seconds of unscaled time (cut to the maximum frame time).
  void Step(double dt);
  // Runs frames of `frameDt` until `seconds` have passed (a test plays minutes in milliseconds).
  // With fast forward, `frameDt` is the grid the frames keep to.
  void Advance(double seconds, double frameDt = 1.0 / 60.0);

  // Fast forward, for runs that nobody watches. Frames keep to the grid of `grid` seconds (the
  // frames of exact play) but only those in which something is due are run, at most `maxFrame`
  // apart: a routine's or delayed call's moment, an update asked for (Component::RequestUpdate),
  // an animation event, a scene to load. The physics steps that fall in one frame are taken as
  // one pass. Movers that know when they arrive sleep until then, so a run keeps the outcome of
  // exact play at a fraction of its frames. Off by default.
  void SetFastForward(bool on, double grid = 1.0 / 60.0, double maxFrame = 0.25);
  bool fastForward() const { return fastForward_; }
  double fastGrid() const { return fastGrid_; }
  // The length of the next frame that has something to do: whole grid frames, at most `limit`
  // (and the fast frame limit), or `limit` itself when it is less than one grid frame. Only
  // meaningful with fast forward.
  double NextFrameLength(double limit);
  // Seconds from now to the first grid frame that takes a physics step.
  double NextPhysicsFrameDelay() const;
  // Whether purely visual work (animation poses) is done; off when no frame is ever drawn.
  void SetSampleVisuals(bool on) { sampleVisuals_ = on; }
  bool sampleVisuals() const { return sampleVisuals_; }
  // Whether purely visual work is seen: always in exact play; in fast forward only when frames are drawn.
  bool visualsShown() const { return !fastForward_ || sampleVisuals_; }

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Physics2D& physics() { return physics_; }
  Random& random() { return random_; }
  KeyValueStore& store() { return *store_; }
  WallClock& clock() { return *clock_; }
  LocalDateTime Now() const { return clock_->Now(); }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);

  // Objects. A new object goes to the active scene (or under `parent`). Create it inactive to
  // add its components first and wake them together.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr, bool active = true);
  // Marks the object for removal at the end of this frame, or after `delay` seconds.
  void Destroy(GameObject* object, double delay = 0);
  void Destroy(Component* component);
  // Removes the object now (its OnDisable and OnDestroy run inside this call).
  void DestroyImmediate(GameObject* object);
  // Moves a root object to the scene that survives scene changes.
  void DontDestroyOnLoad(GameObject* object);

  // Searches of the loaded scenes; active objects only.
  GameObject* Find(std::string_view name) const;
  // Each type searched for keeps the list of its components (built at its first search and
  // kept as components come and go), so a search costs what the type has, not what the scene has.
  template <class T>
  T* FindObjectOfType() const {
    for (Component* c : OfType<T>()) {
      if (c->IsDestroyed() || !c->gameObject().activeInHierarchy()) continue;
      return dynamic_cast<T*>(c);
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (Component* c : OfType<T>()) {
      if (c->IsDestroyed() || !c->gameObject().activeInHierarchy()) continue;
      out.push_back(dynamic_cast<T*>(c));
    }
    return out;
  }

  // Scenes by name. Loading in the background takes effect at the start of the next frame and
  // replaces every loaded scene except the surviving one.
  using SceneBuilder = std::function<void(Engine&, Scene&)>;
  void RegisterScene(std::string name, SceneBuilder builder);
  bool LoadScene(std::string_view name);
  void LoadSceneAsync(std::string name);
  Scene* activeScene() const { return active_; }
  Scene& persistentScene() { return *persistent_; }
  bool IsLoading() const { return !pendingScene_.empty(); }

  // Object templates by name; Instantiate builds one (inactive while it is built).
  using TemplateBuilder = std::function<void(GameObject&)>;
  void RegisterTemplate(std::string name, TemplateBuilder builder);
  bool HasTemplate(std::string_view name) const;
  GameObject* Instantiate(std::string_view templateName, GameObject* parent = nullptr, bool active = true);

  // Application notifications.
  void Pause(bool paused);
  // Whether the application is in the background (the last Pause said so).
  bool paused() const { return paused_; }
  // Tells every component the application quits; the run loop ends after the frame.
  void Quit();
  bool quitRequested() const { return quitRequested_; }
  // True while the engine itself is being destroyed.
  bool tearingDown() const { return tearingDown_; }

  size_t RoutineCount() const;

 private:
  friend class Component;
  friend class GameObject;
  static bool UpdatesBefore(const Component* a, const Component* b);

  struct RoutineSlot {
    Component* owner;
    std::weak_ptr<LifeToken> life;
    std::string name;
    Routine routine;
    uint64_t lastRunFrame;
    bool stopped = false;
    bool running = false;
    uint64_t lastRunStep = 0;
  };
  struct Invocation {
    Component* owner;
    std::weak_ptr<LifeToken> life;
    std::string name;
    double at;
    double repeat;  // < 0: once
    std::function<void()> call;
    bool cancelled = false;
  };
  struct TimedDestroy {
    Ref<GameObject> object;
    double at;
  };

  // Component bookkeeping.
  void RegisterBehaviour(Component* c);
  void WakeAndEnable(Component* c);
  void Disable(Component* c);
  void RunPendingStarts();
  void StartRoutine(Component* owner, std::string name, Routine routine);
  void StopRoutines(Component* owner, std::string_view name, bool all);
  bool IsRoutineRunning(const Component* owner, std::string_view name) const;
  bool RunRoutine(RoutineSlot& slot);
  void ResumeRoutines(bool physicsStep);
  void AddInvocation(Component* owner, std::string name, double delay, double repeat, std::function<void()> call);
  void CancelInvocations(const Component* owner, std::string_view name, bool all);
  bool IsInvoking(const Component* owner, std::string_view name) const;
  void RunInvocations();
  void RequestUpdate(Component* c, double delay);
  void TakePhysicsSteps();
  void FlushDestroyed();
  void MarkDestroyed(GameObject* object);
  void TearDown(GameObject* object);
  void ProcessSceneLoad();
  std::unique_ptr<GameObject> TakeOwnership(GameObject* object);

  Time time_;
  Input input_;
  Physics2D physics_;
  Random random_;
  std::shared_ptr<KeyValueStore> store_;
  std::shared_ptr<WallClock> clock_;
  int screenWidth_, screenHeight_;

  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* persistent_ = nullptr;
  Scene* active_ = nullptr;
  std::map<std::string, SceneBuilder, std::less<>> sceneBuilders_;
  std::map<std::string, TemplateBuilder, std::less<>> templates_;
  std::string pendingScene_;

  std::vector<Component*> behaviours_;  // sorted by (order, creation); null where destroyed
  // The registered components of one searched type, in the order of behaviours_.
  struct TypeIndex {
    bool (*matches)(const Component*) = nullptr;  // none: not searched yet
    std::vector<Component*> members;
  };
  mutable std::vector<TypeIndex> typeIndexes_;  // by TypeSlot
  static size_t NextTypeSlot();
  template <class T>
  static size_t TypeSlot() {
    static const size_t slot = NextTypeSlot();
    return slot;
  }
  template <class T>
  const std::vector<Component*>& OfType() const {
    const size_t slot = TypeSlot<T>();
    if (slot >= typeIndexes_.size()) typeIndexes_.resize(slot + 1);
    TypeIndex& index = typeIndexes_[slot];
    if (!index.matches) {
      index.matches = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
      for (Component* c : behaviours_) {
        if (c && index.matches(c)) index.members.push_back(c);
      }
    }
    return index.members;
  }
  // Per hook, the components that override it, in the same order.
  std::vector<Component*> fixedList_, updateList_, lateList_;
  std::vector<Component*> pendingPhase_;  // registered while a pass runs; merged after it
  bool iterating_ = false;
  bool listsHaveHoles_ = false;
  bool routinesEnded_ = false;
  void InsertSorted(std::vector<Component*>& list, Component* c);
  void MergePending();
  template <class F>
  void RunPhase(std::vector<Component*>& list, F&& f);
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<std::unique_ptr<RoutineSlot>> routines_;
  std::vector<std::unique_ptr<Invocation>> invocations_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<GameObject*> markedForDestroy_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Scene>> retiredScenes_;
  uint64_t physicsSteps_ = 0;
  uint64_t nextSeq_ = 1;
  bool fastForward_ = false;
  bool sampleVisuals_ = true;
  double fastGrid_ = 1.0 / 60.0;
  double fastMaxFrame_ = 0.25;
  // Updates asked for (fast forward), earliest first: the moment, and the component when it
  // updates on request only.
  struct Wake {
    double at;
    Component* c;
    std::weak_ptr<LifeToken> life;
    bool operator>(const Wake& o) const { return at > o.at; }
  };
  std::priority_queue<Wake, std::vector<Wake>, std::greater<>> wakes_;
  // Fast forward's update pass: the components updated every frame (in update order), and this
  // frame's pass with those woken merged in.
  std::vector<Component*> everyFrame_;
  bool everyFrameDirty_ = true;
  std::vector<Component*> pass_, woken_;
  uint64_t passNumber_ = 0;
  std::vector<Component*> destroyedInFrame_;
  size_t passAt_ = 0;
  bool inFastPass_ = false;
  void RunFastUpdates();
  // Exact play's update pass: every enabled component with an Update, in update order, kept as
  // they are switched on and off.
  std::vector<Component*> enabledUpdates_;
  bool inExactPass_ = false;
  void RunExactUpdates();
  void LeaveEnabledUpdates(Component* c);
  // Keeps the every-frame list in order as components are switched on and off.
  void JoinEveryFrame(Component* c);
  void LeaveEveryFrame(Component* c);
  bool quitRequested_ = false;
  bool paused_ = false;
  bool tearingDown_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace pelvora
