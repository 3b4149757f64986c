#pragma once

#include <array>
#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Easing.h"
#include "platform/Math.h"

namespace pelvora {

// Moves one value of its object from a start to an end over time: the local position, the
// local scale, the rotation about the depth axis, or the colour or alpha of the object's
// user-interface graphic (else of its sprite). Several tweens may sit on one object; other
// components read a colour or alpha tween's current value (a gradient does).
//
// A tween starts by itself (`playOnStart`) or on Play. It first waits `delay` seconds, then
// plays `loops` times (-1: for ever; 0 counts as 1), each pass of `duration` seconds shaped by `ease`;
// `Yoyo` loops run every second pass backwards. Time is the game's (scaled) time, or real
// time with `realTime` (menus that run while the game is paused). When the last pass ends the
// end value is applied and every completion listener runs, once.
class Tween : public Component {
 public:
  enum class Property { Position, Scale, Rotation, Color, Alpha };
  enum class LoopType { Restart, Yoyo };

  Property property = Property::Position;
  float duration = 1;
  float delay = 0;
  Ease ease = Ease::Linear;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool realTime = false;
  bool playOnStart = true;
  // Starts from whatever the object shows when the first pass begins, not from the set start.
  bool fromCurrent = false;

  // Ready-made tweens on an object; they play from its next frame on.
  static Tween* Position(GameObject& o, Vec3 from, Vec3 to, float duration);
  static Tween* Scale(GameObject& o, Vec3 from, Vec3 to, float duration);
  static Tween* Rotation(GameObject& o, float fromDegrees, float toDegrees, float duration);
  static Tween* Colour(GameObject& o, Color from, Color to, float duration);
  static Tween* Alpha(GameObject& o, float from, float to, float duration);

  // The start and end values. Position and scale use x, y, z; rotation (degrees) and alpha a
  // single number; colour all four channels.
  void SetRange(Vec3 from, Vec3 to);
  void SetRange(float from, float to);
  void SetRange(Color from, Color to);

  // The value now (before any pass: the start value).
  Vec3 currentVector() const { return {current_[0], current_[1], current_[2]}; }
  float currentValue() const { return current_[0]; }
  Color currentColor() const { return {current_[0], current_[1], current_[2], current_[3]}; }
  float currentAlpha() const { return property == Property::Alpha ? current_[0] : current_[3]; }

  // Runs when the last pass ends (or on Kill(true)); a listener may restart or kill the tween.
  void AddOnComplete(std::function<void()> listener) { onComplete_.push_back(std::move(listener)); }

  // From the start: waits the delay again and shows the start value.
  void Play();
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  // Stops the tween for good and removes it from its object. With `complete`, the end value
  // is applied and the completion listeners run first (unless they already have).
  void Kill(bool complete = false);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isComplete() const { return complete_; }
  // Seconds played since Play, the delay included.
  double elapsed() const { return elapsed_; }

  // Advances the tween by `seconds` as a frame would.
  void Advance(double seconds);

  void Start() override;
  void Update() override;

 private:
  using Value = std::array<float, 4>;
  int Width() const;
  // Passes to play; negative: for ever. 0 plays once, like 1.
  int Plays() const { return loops == 0 ? 1 : loops; }
  Value Read() const;
  void Write(const Value& v);
  void ApplyPass(double passes);
  void Finish();

  Value from_{0, 0, 0, 1}, to_{0, 0, 0, 1}, current_{0, 0, 0, 1};
  std::vector<std::function<void()>> onComplete_;
  double elapsed_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  bool begun_ = false;
  bool complete_ = false;
  bool played_ = false;
};

}  // namespace pelvora
