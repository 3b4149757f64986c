/*
 * Interpolates between two stored values of four floats and writes the result to the object's
 * transform or colour. Play resets the clock and flags, and Update hands the frame's seconds to
 * Advance. Advance turns the time past the delay into a number of passes, ApplyPass turns that
 * into an eased value, and Write puts it on the object and in current_. Finish sets the end state
 * before running listeners, which may restart or destroy the tween, so code that follows them
 * checks IsDestroyed.
 */
#include "platform/Tween.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Graphic.h"

namespace pelvora {
namespace {

// Leaves the range at its defaults, so each factory sets one right after.
Tween* Make(GameObject& o, Tween::Property p, float duration) {
  auto* t = o.AddComponent<Tween>();
  t->property = p;
  t->duration = duration;
  return t;
}

}  // namespace

Tween* Tween::Position(GameObject& o, Vec3 from, Vec3 to, float duration) {
  Tween* t = Make(o, Property::Position, duration);
  t->SetRange(from, to);
  return t;
}
Tween* Tween::Scale(GameObject& o, Vec3 from, Vec3 to, float duration) {
  Tween* t = Make(o, Property::Scale, duration);
  t->SetRange(from, to);
  return t;
}
Tween* Tween::Rotation(GameObject& o, float fromDegrees, float toDegrees, float duration) {
  Tween* t = Make(o, Property::Rotation, duration);
  t->SetRange(fromDegrees, toDegrees);
  return t;
}
Tween* Tween::Colour(GameObject& o, Color from, Color to, float duration) {
  Tween* t = Make(o, Property::Color, duration);
  t->SetRange(from, to);
  return t;
}
Tween* Tween::Alpha(GameObject& o, float from, float to, float duration) {
  Tween* t = Make(o, Property::Alpha, duration);
  t->SetRange(from, to);
  return t;
}

// Before the first Play, current_ follows the start value so that readers see it. Later, a new
// range shows only when the next pass is applied.
void Tween::SetRange(Vec3 from, Vec3 to) {
  from_ = {from.x, from.y, from.z, 1};
  to_ = {to.x, to.y, to.z, 1};
  if (!played_) current_ = from_;
}
void Tween::SetRange(float from, float to) {
  from_ = {from, 0, 0, 1};
  to_ = {to, 0, 0, 1};
  if (!played_) current_ = from_;
}
void Tween::SetRange(Color from, Color to) {
  from_ = {from.r, from.g, from.b, from.a};
  to_ = {to.r, to.g, to.b, to.a};
  if (!played_) current_ = from_;
}

// How many of the four floats the property uses; the rest are neither captured nor interpolated.
int Tween::Width() const {
  switch (property) {
    case Property::Position:
    case Property::Scale: return 3;
    case Property::Rotation:
    case Property::Alpha: return 1;
    case Property::Color: return 4;
  }
  return 1;
}

Tween::Value Tween::Read() const {
  const Transform& t = transform();
  Color c = Color::White();
  if (property == Property::Color || property == Property::Alpha) {
    // A Graphic takes precedence over a SpriteRenderer, and Write must choose in the same order,
    // or a captured start would come from another component than the one being changed. With
    // neither, the colour reads as white.
    if (auto* g = GetComponent<Graphic>()) c = g->color;
    else if (auto* s = GetComponent<SpriteRenderer>()) c = s->color;
  }
  switch (property) {
    case Property::Position: {
      Vec3 p = t.localPosition();
      return {p.x, p.y, p.z, 1};
    }
    case Property::Scale: {
      Vec3 s = t.localScale();
      return {s.x, s.y, s.z, 1};
    }
    case Property::Rotation: return {t.localRotationZ(), 0, 0, 1};
    case Property::Color: return {c.r, c.g, c.b, c.a};
    case Property::Alpha: return {c.a, 0, 0, 1};
  }
  return current_;
}

void Tween::Write(const Value& v) {
  // Stored before the target is looked up, so the current value advances even on an object with no
  // graphic or sprite to colour.
  current_ = v;
  Transform& t = transform();
  switch (property) {
    case Property::Position: t.SetLocalPosition({v[0], v[1], v[2]}); return;
    case Property::Scale: t.SetLocalScale({v[0], v[1], v[2]}); return;
    case Property::Rotation: t.SetLocalRotationZ(v[0]); return;
    case Property::Color:
    case Property::Alpha: break;
  }
  Color* c = nullptr;
  if (auto* g = GetComponent<Graphic>()) c = &g->color;
  else if (auto* s = GetComponent<SpriteRenderer>()) c = &s->color;
  if (!c) return;
  if (property == Property::Alpha) {
    c->a = v[0];
  } else {
    *c = {v[0], v[1], v[2], v[3]};
  }
}

void Tween::Play() {
  // Wakes a tween that Update put to sleep.
  SetUpdateOnRequest(false);
  elapsed_ = 0;
  playing_ = true;
  paused_ = false;
  begun_ = false;
  complete_ = false;
  played_ = true;
  // The start shows during the delay, so a fade-in does not flash its end colour first.
  if (!fromCurrent) Write(from_);
}

void Tween::Start() {
  // A tween already played by hand is not started again, which would throw away its progress.
  if (playOnStart && !played_) Play();
}

void Tween::Update() {
  if (!isPlaying()) return;
  // One that plays for ever ends nothing anyone waits for: where nobody sees it (a fast run
  // that draws nothing), it sleeps until played again.
  if (Plays() < 0 && duration > 0 && !engine().visualsShown()) {
    SetUpdateOnRequest(true);
    return;
  }
  const Time& time = engine().time();
  Advance(realTime ? time.unscaledDeltaTime() : time.deltaTime());
}

void Tween::Advance(double seconds) {
  // Written as a negation so that NaN is refused along with negative time; either would spoil
  // elapsed_.
  if (!isPlaying() || !(seconds >= 0)) return;
  elapsed_ += seconds;
  double t = elapsed_ - delay;
  if (t < 0) return;
  if (!begun_) {
    begun_ = true;
    // Read here and not in Play, so changes made to the object during the delay count. Play clears
    // begun_, so a replay captures a new start.
    if (fromCurrent) {
      Value now = Read();
      for (int i = 0; i < Width(); ++i) from_[static_cast<size_t>(i)] = now[static_cast<size_t>(i)];
    }
  }
  // A pass of no length ends as soon as it begins; a looping one would never end.
  int plays = Plays();
  if (!(duration > 0)) {
    ApplyPass(plays < 0 ? 1 : plays);
    Finish();
    return;
  }
  // With a duration of 2 and 3 loops, t = 5 gives 2.5 passes, halfway through the third. At t = 6
  // or later the tween ends, and applying exactly 3 passes drops any overshoot from a long frame.
  double passes = t / duration;
  if (plays >= 0 && passes >= plays) {
    ApplyPass(plays);
    Finish();
    return;
  }
  ApplyPass(passes);
}

void Tween::ApplyPass(double passes) {
  // The end of a pass belongs to it, not to the start of the next one.
  double whole = std::floor(passes);
  double frac = passes - whole;
  // Exactly 2 passes become pass 1 at fraction 1, the end of the second pass. Zero passes stay at
  // the start.
  if (frac == 0 && passes > 0) {
    whole -= 1;
    frac = 1;
  }
  // Passes count from 0, so odd ones run backwards: 1.25 passes evaluate the ease at 0.75, and 2
  // passes end back on the start value.
  bool backwards = loopType == LoopType::Yoyo && static_cast<long long>(whole) % 2 == 1;
  float k = Easing::Evaluate(ease, static_cast<float>(backwards ? 1 - frac : frac));
  Value v = from_;
  for (int i = 0; i < Width(); ++i) {
    auto n = static_cast<size_t>(i);
    v[n] = from_[n] + (to_[n] - from_[n]) * k;
  }
  Write(v);
}

void Tween::Finish() {
  playing_ = false;
  complete_ = true;
  // Iterates over a copy, since a listener may add another and reallocate the vector during the
  // loop.
  auto listeners = onComplete_;
  for (auto& l : listeners) {
    l();
    if (IsDestroyed()) return;
  }
}

void Tween::Kill(bool complete) {
  if (IsDestroyed()) return;
  // A tween that has completed skips this, so its listeners do not run twice. One never played
  // goes through Play first to set its state, then jumps to the end of its last pass, or of one
  // pass if it loops for ever.
  if (complete && !complete_) {
    if (!played_) Play();
    ApplyPass(Plays() < 0 ? 1 : Plays());
    Finish();
    // A listener may have killed the tween already, and then it must not be destroyed a second
    // time.
    if (IsDestroyed()) return;
  }
  // Also stops a tween that a listener has just restarted.
  playing_ = false;
  engine().Destroy(this);
}

}  // namespace pelvora
