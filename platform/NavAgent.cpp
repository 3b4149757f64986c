/*
 * Turns a destination into a list of points and uses it up from the front as the object walks.
 * SetDestination gets the points from NavArea::FindPath; Update plans again if the area or its
 * version has changed, then hands the frame's time to Walk. The remembered area, version and
 * destination decide whether a request is new.
 */
#include "platform/NavAgent.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/NavArea.h"

namespace pelvora {

NavArea* NavAgent::Area() const {
  if (NavArea* a = area.Get()) return a;
  return NavArea::Find();
}

bool NavAgent::SetDestination(Vec2 point) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
    ResetPath();
    return false;
  }
  NavArea* a = Area();
  uint64_t version = a ? a->version() : 0;
  // Held pointers ask every frame; the same request keeps the plan being walked.
  if (planned_ && a == plannedArea_ && version == areaVersion_ && (point - destination_).Length() < 1e-4f) {
    return !partial_;
  }
  Vec2 at = transform().position().xy();
  // An empty list with static lifetime lets FindPath take a reference whether or not there is an
  // area.
  static const std::vector<Rect> kNone;
  NavArea::Plan plan = NavArea::FindPath(at, point, radius, a ? a->blocked() : kNone);
  path_ = std::move(plan.points);
  partial_ = plan.partial;
  destination_ = point;
  planned_ = true;
  // Kept for comparison only and not dereferenced, so it may outlive the area.
  plannedArea_ = a;
  areaVersion_ = version;
  return !partial_;
}

void NavAgent::ResetPath() {
  path_.clear();
  partial_ = false;
  // Makes the next SetDestination plan afresh even for the same point.
  planned_ = false;
  velocity_ = {};
}

void NavAgent::Warp(Vec2 point) {
  Vec3 p = transform().position();
  transform().SetPosition({point.x, point.y, p.z});
  ResetPath();
}

float NavAgent::remainingDistance() const {
  if (path_.empty()) return 0;
  Vec2 at = transform().position().xy();
  float d = 0;
  for (Vec2 p : path_) {
    d += (p - at).Length();
    at = p;
  }
  return d;
}

void NavAgent::Walk(float seconds) {
  velocity_ = {};
  // The negated comparisons also turn away NaN, and a positive `seconds` keeps the division at the
  // end valid.
  if (path_.empty() || !(seconds > 0) || !(speed > 0)) return;
  Vec3 start = transform().position();
  Vec2 at = start.xy();
  float step = speed * seconds;
  // A corner reached mid-frame lets the rest of the step go on along the next leg.
  while (!path_.empty()) {
    Vec2 next = path_.front();
    float left = (next - at).Length();
    bool last = path_.size() == 1;
    // Only the final point has a stopping distance; corners must be reached exactly, or the next
    // leg could cut into a rectangle.
    if (last && left <= stoppingDistance) {
      path_.clear();
      break;
    }
    if (left > step) {
      at = at + (next - at) * (step / left);
      break;
    }
    at = next;
    // With a step of 1 and a corner 0.4 away, 0.6 remains for the next leg.
    step -= left;
    path_.erase(path_.begin());
  }
  transform().SetPosition({at.x, at.y, start.z});
  // Net displacement over time, so a frame that rounds a corner reports less than `speed`.
  velocity_ = (at - start.xy()) * (1 / seconds);
}

void NavAgent::Update() {
  if (NavArea* a = Area(); planned_ && !path_.empty() && (a != plannedArea_ || (a && a->version() != areaVersion_))) {
    // The rectangles moved under the plan: plan again from here.
    planned_ = false;
    SetDestination(destination_);
  }
  Walk(engine().time().deltaTime());
}

}  // namespace pelvora
