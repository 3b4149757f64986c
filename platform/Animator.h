#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/AnimationClip.h"
#include "platform/Component.h"

namespace pelvora {

// Receives the operations that animation events call; components that want them implement it.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const std::string& function) = 0;
};

// Plays the clips of a controller on its object: transform, colour and picture keys, and events
// that call named operations of the object's components. Shown again after being hidden (or
// enabled again), it starts over: the default clip from its start, flags cleared, and the
// transform channels its clips drive back where the object stood before animating.
//
// Under fast forward the clip's time follows the frames of exact play that have passed, and the
// animator asks for the frames in which an event (or a clip's end) falls, so events fire in the
// same frames as in exact play. When no visuals are sampled it updates only then: a clip
// without events costs nothing. A change of `speed` takes effect from the next clip then.
class Animator : public Component {
 public:
  // The controller's resource name (resources/animation/<name>.json), or set one directly.
  std::string controllerName;
  float speed = 1;
  // Advance on real time, unaffected by the game's time scale.
  bool useUnscaledTime = false;

  void SetController(std::shared_ptr<const AnimatorController> controller);
  // Restarts the named clip; an unknown name is logged once and ignored.
  void Play(const std::string& clip);
  void SetTrigger(const std::string& trigger);
  void SetBool(const std::string& flag, bool value);
  bool GetBool(const std::string& flag) const;

  const std::string& currentClip() const { return clipName_; }
  float clipTime() const { return time_; }
  bool clipEnded() const { return ended_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Apply();
  void Advance(float step);
  // Whether a frame adding `step` fires no event and does not end the clip.
  bool Quiet(float step) const;
  // Fast forward: the frames of exact play that passed since the last update, a frame's clip
  // time, and the frame of the next event or end asked for.
  int64_t FramesSincePlay();
  float FrameStep() const;
  void ScheduleNext();
  bool Sampling() const;
  void FireEvents(float from, float to);
  void Load();
  void RestoreBase();
  // The engine, looked up once: the passes ask for it several times per frame.
  Engine& Eng() const { return engine_ ? *engine_ : *(engine_ = &engine()); }
  mutable Engine* engine_ = nullptr;

  std::shared_ptr<const AnimatorController> controller_;
  const AnimationClip* clip_ = nullptr;
  // The channels the current clip keys.
  enum : uint8_t { kPosition = 1, kScale = 2, kRotation = 4, kColor = 8, kSprite = 16 };
  uint8_t channels_ = 0;
  std::string clipName_;
  float time_ = 0;
  bool ended_ = false;
  bool hasBase_ = false;
  // Which transform channels the controller's clips drive.
  bool drivesPosition_ = false, drivesScale_ = false, drivesRotation_ = false;
  Vec3 basePosition_;
  Vec3 baseScale_;
  float baseRotation_ = 0;
  std::map<std::string, bool> flags_;
  uint64_t playSerial_ = 0;
  // Fast forward: the frame time the clip started at and the grid frames applied since.
  double playFrameTime_ = 0;
  int64_t framesApplied_ = 0;
  // Set when hidden; the first enabling follows Awake, which has already started the clip.
  bool restartOnEnable_ = false;
};

}  // namespace pelvora
