#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Ref.h"
#include "platform/Routine.h"

namespace pelvora {

class Collider2D;
class Engine;
class GameObject;
class Transform;

// Behaviour attached to a scene object. The engine calls, in this order over a life:
// Awake (when the object is first active), OnEnable, Start (before the first frame update),
// FixedUpdate per physics step, Update and LateUpdate per frame, OnDisable, OnDestroy.
//
// Timed routines stop when the object becomes inactive or is destroyed, and are not resumed
// when it is shown again (a recycled guest or coin starts fresh). Delayed calls (Invoke) keep
// running while the object is hidden and end only when cancelled or when the component is
// destroyed, so self-hiding effects and delayed removals still fire.
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return life_->destroyed; }
  const std::shared_ptr<LifeToken>& Life() const { return life_; }
  // Unique per engine, in creation order.
  uint64_t InstanceId() const { return seq_; }

  // Lower values start and update first; equal values keep creation order. Lets the game
  // state its start order (balance tables, then progress, then everything else).
  virtual int ExecutionOrder() const { return 0; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Starts a routine under a name; it runs at once up to its first wait.
  void StartRoutine(std::string name, Routine routine);
  void StopRoutine(std::string_view name);
  void StopAllRoutines();
  bool IsRoutineRunning(std::string_view name) const;

  // Fast forward (Engine::SetFastForward) runs only the frames in which something is due. A
  // component updated on request gets its Update in those frames only when it asked for it;
  // RequestUpdate asks for the first frame at least `delay` seconds ahead (now: this frame if its
  // update has not run yet, else the next), and for any component makes sure that frame is run.
  // Without fast forward every frame runs and every component updates in each; both do nothing.
  void SetUpdateOnRequest(bool on);
  bool updateOnRequest() const { return updateOnRequest_; }
  void RequestUpdate(double delay = 0);

  // Named delayed calls.
  void Invoke(std::string name, double delay, std::function<void()> call);
  void InvokeRepeating(std::string name, double delay, double repeatRate, std::function<void()> call);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enableNotified_ = false;
  uint64_t seq_ = 0;
  int order_ = 0;  // ExecutionOrder(), read once when registered
  bool updateOnRequest_ = false;
  // Fast forward: the earliest time an update was asked for (infinite: none).
  double updateDue_ = 1e300;
  // Fast forward: the number of the update pass the component was last put in.
  uint64_t passMark_ = 0;
  // Which per-frame hooks the class overrides; the engine calls only those.
  uint8_t hooks_ = 0xFF;
};

enum ComponentHook : uint8_t { kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4 };

// The per-frame hooks a component class overrides, found at compile time: an inherited hook
// still has the base class's member type.
template <class T>
constexpr uint8_t HooksOf() {
  uint8_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
  return m;
}

}  // namespace pelvora
