#include "platform/Animator.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Image.h"

namespace pelvora {
namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }
Color Lerp(Color a, Color b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)}; }

// The channel's value at time t, interpolated between the keys that set it.
template <class T, class Get>
std::optional<T> Sample(const std::vector<AnimationKey>& keys, float t, Get get) {
  const AnimationKey* before = nullptr;
  const AnimationKey* after = nullptr;
  for (const auto& k : keys) {
    if (!get(k)->has_value()) continue;
    if (k.time <= t) {
      before = &k;
    } else {
      after = &k;
      break;
    }
  }
  if (!before && !after) return std::nullopt;
  if (!before) return **get(*after);
  if (!after || after->time <= before->time) return **get(*before);
  float f = (t - before->time) / (after->time - before->time);
  return Lerp(**get(*before), **get(*after), f);
}

}  // namespace

void Animator::Awake() {
  // Nobody sees the poses: only events (and ends) need frames.
  SetUpdateOnRequest(!Eng().visualsShown());
  Load();
}

bool Animator::Sampling() const { return Eng().visualsShown(); }

namespace {
// The clock an animator runs on: the frame's scaled time, or unscaled time; and its grid frame.
double ClockOf(const Engine& e, bool unscaled) { return unscaled ? e.time().unscaledTime() : e.time().frameTime(); }
double GridOf(const Engine& e, bool unscaled) { return e.fastGrid() * (unscaled ? 1.0 : e.time().timeScale()); }
}  // namespace

int64_t Animator::FramesSincePlay() {
  double grid = GridOf(Eng(), useUnscaledTime);
  if (grid <= 0) return 0;
  auto frames = static_cast<int64_t>(std::llround((ClockOf(Eng(), useUnscaledTime) - playFrameTime_) / grid));
  int64_t n = frames - framesApplied_;
  if (n <= 0) return 0;
  framesApplied_ = frames;
  return n;
}

float Animator::FrameStep() const {
  // A frame's time in single precision times the speed, as exact play adds it each frame.
  return static_cast<float>(GridOf(Eng(), useUnscaledTime)) * speed;
}

void Animator::ScheduleNext() {
  if (!clip_ || ended_ || !Eng().fastForward()) return;
  const float step = FrameStep();
  if (step <= 0 || (clip_->events.empty() && (clip_->loop || clip_->next.empty()))) return;
  // Whether an event falls in (from, to].
  auto fires = [this](float from, float to) {
    for (const auto& e : clip_->events) {
      if (e.time > from) return e.time <= to;
    }
    return false;
  };
  // The frames of exact play, each adding its step in single precision, until an event or the
  // clip's end falls in one.
  float t = time_;
  for (int64_t k = 1; k <= 10000000; ++k) {
    float to = t + step;
    bool due;
    if (clip_->loop) {
      due = false;
      while (to >= clip_->length) {
        due = due || fires(t, clip_->length) || fires(-1, 0);
        to -= clip_->length;
        t = 0;
      }
      due = due || fires(t, to);
    } else {
      due = to >= clip_->length || fires(t, to);
    }
    t = to;
    if (due) {
      double grid = GridOf(Eng(), useUnscaledTime);
      RequestUpdate(static_cast<double>(k) * grid * (useUnscaledTime ? Eng().time().timeScale() : 1.0));
      return;
    }
  }
}

void Animator::OnEnable() {
  if (!restartOnEnable_) return;
  restartOnEnable_ = false;
  flags_.clear();
  RestoreBase();
  Load();
  if (controller_ && !controller_->defaultClip.empty()) Play(controller_->defaultClip);
}

void Animator::OnDisable() { restartOnEnable_ = true; }

void Animator::RestoreBase() {
  // Only the channels some clip drives: the others belong to the game (a courier's route).
  if (!hasBase_ || !controller_) return;
  Transform& t = transform();
  if (drivesPosition_) t.SetLocalPosition(basePosition_);
  if (drivesScale_) t.SetLocalScale(baseScale_);
  if (drivesRotation_) t.SetLocalRotationZ(baseRotation_);
}

void Animator::Load() {
  if (controller_ || controllerName.empty()) return;
  SetController(AnimationLibrary::Get(controllerName));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  drivesPosition_ = drivesScale_ = drivesRotation_ = false;
  if (controller_) {
    for (const auto& [name, clip] : controller_->clips) {
      for (const auto& k : clip.keys) {
        drivesPosition_ |= k.position.has_value();
        drivesScale_ |= k.scale.has_value();
        drivesRotation_ |= k.rotation.has_value();
      }
    }
  }
  clip_ = nullptr;
  clipName_.clear();
  if (controller_ && !controller_->defaultClip.empty()) Play(controller_->defaultClip);
}

void Animator::Play(const std::string& clip) {
  Load();
  if (!controller_) return;
  const AnimationClip* c = controller_->Clip(clip);
  if (!c) {
    Log::Warning("Animator on " + gameObject().name() + ": no clip named " + clip);
    return;
  }
  if (!hasBase_) {
    basePosition_ = transform().localPosition();
    baseScale_ = transform().localScale();
    baseRotation_ = transform().localRotationZ();
    hasBase_ = true;
  }
  channels_ = 0;
  for (const auto& k : c->keys) {
    channels_ |= (k.position ? kPosition : 0) | (k.scale ? kScale : 0) | (k.rotation ? kRotation : 0) |
                 (k.color ? kColor : 0) | (k.sprite ? kSprite : 0);
  }
  clip_ = c;
  clipName_ = clip;
  time_ = 0;
  ended_ = false;
  ++playSerial_;
  playFrameTime_ = ClockOf(Eng(), useUnscaledTime);
  framesApplied_ = 0;
  uint64_t serial = playSerial_;
  Apply();
  FireEvents(-1, 0);
  if (serial == playSerial_) ScheduleNext();
}

void Animator::SetTrigger(const std::string& trigger) {
  Load();
  if (!controller_) return;
  auto it = controller_->triggers.find(trigger);
  if (it == controller_->triggers.end()) return;
  // A looping clip that already plays goes on, as an animation state does not re-enter itself.
  if (it->second == clipName_ && clip_ && clip_->loop) return;
  Play(it->second);
}

void Animator::SetBool(const std::string& flag, bool value) {
  flags_[flag] = value;
  Load();
  if (!value || !controller_) return;
  auto it = controller_->flags.find(flag);
  if (it != controller_->flags.end() && clipName_ != it->second) Play(it->second);
}

bool Animator::GetBool(const std::string& flag) const {
  auto it = flags_.find(flag);
  return it != flags_.end() && it->second;
}

void Animator::Update() {
  if (!clip_ || ended_) return;
  Engine& e = Eng();
  if (e.fastForward()) {
    // The frames of exact play that passed since the last update, one by one.
    uint64_t serial = playSerial_;
    const float step = FrameStep();
    for (int64_t n = FramesSincePlay(); n > 0 && step > 0 && clip_ && !ended_ && serial == playSerial_; --n) {
      // A frame in which nothing fires or ends only adds its time; the last one also poses.
      if (n > 1 && Quiet(step)) {
        time_ += step;
        continue;
      }
      Advance(step);
    }
    if (serial == playSerial_) ScheduleNext();
    return;
  }
  float dt = useUnscaledTime ? e.time().unscaledDeltaTime() : e.time().deltaTime();
  float step = dt * speed;
  if (step <= 0) return;
  Advance(step);
}

bool Animator::Quiet(float step) const {
  float to = time_ + step;
  if (to >= clip_->length) return false;
  for (const auto& e : clip_->events) {
    if (e.time > time_) return e.time > to;
  }
  return true;
}

void Animator::Advance(float step) {
  float from = time_;
  float to = time_ + step;
  uint64_t serial = playSerial_;
  if (clip_->loop) {
    // A long frame may cross several loops; each crossing fires the clip's events once.
    while (to >= clip_->length) {
      FireEvents(from, clip_->length);
      if (serial != playSerial_) return;
      to -= clip_->length;
      from = -1;
      FireEvents(from, 0);
      from = 0;
      if (serial != playSerial_) return;
    }
    time_ = to;
    FireEvents(from, to);
    if (serial == playSerial_ && !clip_->constant && Sampling()) Apply();
    return;
  }
  if (to >= clip_->length) to = clip_->length;
  time_ = to;
  if (!clip_->constant && Sampling()) Apply();
  FireEvents(from, to);
  if (serial != playSerial_) return;
  if (time_ >= clip_->length) {
    ended_ = true;
    if (!clip_->next.empty()) Play(clip_->next);
  }
}

void Animator::FireEvents(float from, float to) {
  if (!clip_ || clip_->events.empty()) return;
  const AnimationClip* clip = clip_;
  uint64_t serial = playSerial_;
  Ref<Animator> self(this);
  for (const auto& e : clip->events) {
    if (!(e.time > from && e.time <= to)) continue;
    // By index: a receiver may add components.
    const auto& components = gameObject().components();
    for (size_t i = 0; i < components.size(); ++i) {
      Component* c = components[i].get();
      if (c->IsDestroyed()) continue;
      if (auto* r = dynamic_cast<AnimationEventReceiver*>(c); r && c->IsActiveAndEnabled()) {
        r->OnAnimationEvent(e.function);
        if (!self || serial != playSerial_) return;
      }
    }
  }
}

void Animator::Apply() {
  if (!clip_ || clip_->keys.empty() || !Sampling()) return;
  Transform& t = transform();
  float at = time_;
  const auto& keys = clip_->keys;
  // Only the channels the clip keys are sampled (a walk keys two of five).
  const uint8_t channels = channels_;
  // The pose's channels go to the transform together: one move for the object and all below it.
  std::optional<Vec3> position, scale;
  std::optional<float> rotation;
  if (channels & kPosition) {
    if (auto p = Sample<Vec3>(keys, at, [](const AnimationKey& k) { return &k.position; })) position = basePosition_ + *p;
  }
  if (channels & kScale) {
    if (auto s = Sample<Vec3>(keys, at, [](const AnimationKey& k) { return &k.scale; })) {
      scale = Vec3{baseScale_.x * s->x, baseScale_.y * s->y, baseScale_.z * (s->z == 0 ? 1 : s->z)};
    }
  }
  if (channels & kRotation) {
    if (auto r = Sample<float>(keys, at, [](const AnimationKey& k) { return &k.rotation; })) rotation = baseRotation_ + *r;
  }
  t.SetLocal(position ? &*position : nullptr, scale ? &*scale : nullptr, rotation ? &*rotation : nullptr);
  if (!(channels & (kColor | kSprite))) return;
  std::optional<Color> color;
  if (channels & kColor) color = Sample<Color>(keys, at, [](const AnimationKey& k) { return &k.color; });
  const std::string* sprite = nullptr;
  for (const auto& k : keys) {
    if (k.sprite && k.time <= at) sprite = &*k.sprite;
  }
  if (!color && !sprite) return;
  if (auto* sr = GetComponent<SpriteRenderer>()) {
    if (color) sr->color = *color;
    if (sprite) sr->sprite = *sprite;
  }
  if (auto* img = GetComponent<Image>()) {
    if (color) img->color = *color;
    if (sprite) img->sprite = *sprite;
  }
}

}  // namespace pelvora
