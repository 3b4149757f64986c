#include "floor/MovingAlongPath.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/MathUtil.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

constexpr const char* kRoutine = "MovingAlongPath";

// A turn this close to a half turn is one: the angle comes out of floating-point arithmetic.
bool IsHalfTurn(float degrees) { return std::fabs(std::fabs(degrees) - 180.0f) < 1e-3f; }

}  // namespace

void MovingAlongPath::Start() {
  if (!created_) {
    created_ = true;
    originalScale_ = transform().localScale();
    originalRotation_ = transform().localRotationZ();
  }
  BuildPath();
  if (moveWhenStart) StartMove();
}

void MovingAlongPath::BuildPath() {
  myPoints_ = points;
  if (reverse && points.size() >= 2) {
    for (size_t i = points.size() - 1; i-- > 0;) myPoints_.push_back(points[i]);
  } else if (closure && !points.empty()) {
    myPoints_.push_back(points.front());
  }
}

bool MovingAlongPath::moving() const { return IsRoutineRunning(kRoutine); }

void MovingAlongPath::StartMove() {
  if (!gameObject().activeInHierarchy()) return;
  BuildPath();
  // One traveller per object: a second start begins the path again instead of racing it.
  StopRoutine(kRoutine);
  tPos_ = tAngle_ = 0;
  StartRoutine(kRoutine, Path());
}

void MovingAlongPath::Destroy() { engine().Destroy(&gameObject()); }

void MovingAlongPath::Place(Vec3 p) {
  if (localMovement) {
    transform().SetLocalPosition(p);
  } else {
    transform().SetPosition(p);
  }
}

bool MovingAlongPath::SpeedStops() {
  if (speed > 0) return false;
  Log::Warning("MovingAlongPath on '" + gameObject().name() + "': speed " + std::to_string(speed) +
               " is not above 0; the object stays where it is.");
  return true;
}

bool MovingAlongPath::BeginTurn(Vec3 in, Vec3 out) {
  float a = MathUtil::CalculateAngleBetweenTwoVectors(in, out);
  if (a == 0 || !std::isfinite(a)) return false;
  Transform& t = transform();
  if (IsHalfTurn(a)) {
    Vec3 s = t.localScale();
    t.SetLocalScale({-s.x, s.y, s.z});
    return false;
  }
  turnFrom_ = t.localRotationZ();
  turnBy_ = a;
  if (!(rotationTime > 0)) {
    t.SetLocalRotationZ(turnFrom_ + turnBy_);
    return false;
  }
  return true;
}

Routine MovingAlongPath::Path() {
  std::optional<std::pair<Vec3, Vec3>> turn;  // a turn due before the next segment
  for (;;) {
    const size_t n = myPoints_.size();
    for (size_t i = 0; n >= 2 && i + 1 < n; ++i) {
      Vec3 p1 = myPoints_[i], p2 = myPoints_[i + 1];
      if (rotateAtCorner && i > 0) turn = std::make_pair(p1 - myPoints_[i - 1], p2 - p1);
      if (turn) {
        if (BeginTurn(turn->first, turn->second)) {
          tAngle_ = 0;
          if (!engine().visualsShown()) {
            // Nobody sees the turn: it is made when it would end.
            co_await WaitSeconds(rotationTime);
            tAngle_ = 1;
            transform().SetLocalRotationZ(turnFrom_ + turnBy_);
          }
          while (tAngle_ < 1) {
            tAngle_ += engine().time().deltaTime() / rotationTime;
            transform().SetLocalRotationZ(turnFrom_ + turnBy_ * std::min(tAngle_, 1.0f));
            co_await NextFrame();
          }
          tAngle_ = 0;
        }
        turn.reset();
      }
      if (SpeedStops()) co_return;
      float length = (p2 - p1).Length();
      if (length <= 0) {
        // Nothing to travel: the segment ends at the next frame, as any segment does.
        Place(p2);
        co_await NextFrame();
      } else {
        if (!engine().visualsShown() && tPos_ < 1) {
          // Nobody sees the way between: the object is at the corner when it would get there.
          co_await WaitSeconds((1 - tPos_) * length / speed);
          tPos_ = 1;
          Place(p2);
        }
        while (tPos_ < 1) {
          if (SpeedStops()) co_return;
          tPos_ += engine().time().deltaTime() * speed / length;
          Place(p1 + (p2 - p1) * std::min(tPos_, 1.0f));
          co_await NextFrame();
        }
      }
      tPos_ = 0;
      if (delayAtCorner > 0) co_await WaitSeconds(delayAtCorner);
    }

    if (!loop) {
      auto listeners = eventAtEnd;
      for (auto& l : listeners) l();
      co_return;
    }
    // Under two points nothing moves, and starting over would spin within one frame for ever.
    if (n < 2) co_return;
    if (rotateAtCorner && closure) {
      turn = std::make_pair(myPoints_[n - 1] - myPoints_[n - 2], myPoints_[1] - myPoints_[0]);
    } else if (rotateAtCorner) {
      transform().SetLocalScale(originalScale_);
      transform().SetLocalRotationZ(originalRotation_);
    }
  }
}

}  // namespace pelvora
