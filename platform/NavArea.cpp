/*
 * Finds the shortest walk around rectangles by searching a graph of their corners. FindPath grows
 * each rectangle by the agent's radius, so the agent can be treated as a point, moves a blocked
 * start or goal to a free spot, tries the straight line and only then runs Dijkstra.
 * SegmentCrosses decides which legs are open. FindPath works from its arguments alone; the stored
 * rectangles and their version serve callers that pass them in and watch for edits.
 */
#include "platform/NavArea.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/Engine.h"

namespace pelvora {
namespace {

// Corners sit this far outside the grown rectangles, so legs along an edge stay clear of it.
constexpr float kMargin = 0.01f;
// What counts as inside: a point this close to an edge is still outside.
constexpr float kInside = 1e-4f;

Rect Grow(const Rect& r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

bool StrictlyInside(Vec2 p, const Rect& r) {
  return p.x > r.x + kInside && p.x < r.x + r.width - kInside && p.y > r.y + kInside && p.y < r.y + r.height - kInside;
}

bool Free(Vec2 p, const std::vector<Rect>& grown) {
  return std::none_of(grown.begin(), grown.end(), [&](const Rect& r) { return StrictlyInside(p, r); });
}

bool Visible(Vec2 a, Vec2 b, const std::vector<Rect>& grown) {
  return std::none_of(grown.begin(), grown.end(), [&](const Rect& r) { return NavArea::SegmentCrosses(a, b, r); });
}

float Distance(Vec2 a, Vec2 b) { return (b - a).Length(); }

// The nearest point outside every grown rectangle among the ways out of the ones holding `p`
// and the rectangles' corners; nothing when everything is blocked.
std::optional<Vec2> NearestFree(Vec2 p, const std::vector<Rect>& grown, const std::vector<Vec2>& corners) {
  std::vector<Vec2> candidates;
  for (const Rect& r : grown) {
    if (!StrictlyInside(p, r)) continue;
    float left = r.x - kMargin, right = r.x + r.width + kMargin;
    float bottom = r.y - kMargin, top = r.y + r.height + kMargin;
    // One way straight out through each side. An exit may land in a neighbouring rectangle, which
    // is why the candidates are tested with Free below.
    candidates.push_back({left, p.y});
    candidates.push_back({right, p.y});
    candidates.push_back({p.x, bottom});
    candidates.push_back({p.x, top});
  }
  candidates.insert(candidates.end(), corners.begin(), corners.end());
  std::optional<Vec2> best;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (Vec2 c : candidates) {
    float d = Distance(p, c);
    // The cheap distance test comes first. On a tie the earlier candidate stays: from the centre
    // of a lone square, the left exit wins.
    if (d < bestDistance && Free(c, grown)) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

void NavArea::SetBlocked(std::vector<Rect> rects) {
  blocked_ = std::move(rects);
  ++version_;
}

void NavArea::AddBlocked(Rect rect) {
  blocked_.push_back(rect);
  ++version_;
}

NavArea* NavArea::Find() {
  Engine* e = Engine::Current();
  return e ? e->FindObjectOfType<NavArea>() : nullptr;
}

bool NavArea::SegmentCrosses(Vec2 a, Vec2 b, const Rect& r) {
  // Clip the segment to the rectangle shrunk a hair (Liang-Barsky): what is left is inside.
  float x0 = r.x + kInside, x1 = r.x + r.width - kInside;
  float y0 = r.y + kInside, y1 = r.y + r.height - kInside;
  // Too thin to have an inside once shrunk, so nothing can cross it.
  if (x0 >= x1 || y0 >= y1) return false;
  float t0 = 0, t1 = 1;
  Vec2 d = b - a;
  // Each call keeps the part of the segment where p * t <= q. Negative p is an entry and raises
  // t0, positive p an exit and lowers t1; zero p runs parallel, so q alone decides. From (-1,1) to
  // (3,1) across a square from 0 to 2, t runs from about 0.25 to 0.75, so it crosses.
  auto clip = [&](float p, float q) {
    if (p == 0) return q >= 0;
    float t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  return clip(-d.x, a.x - x0) && clip(d.x, x1 - a.x) && clip(-d.y, a.y - y0) && clip(d.y, y1 - a.y) && t0 <= t1;
}

NavArea::Plan NavArea::FindPath(Vec2 from, Vec2 to, float radius, const std::vector<Rect>& rects) {
  Plan plan;
  radius = std::max(radius, 0.0f);
  std::vector<Rect> grown;
  std::vector<Vec2> corners;
  for (const Rect& r : rects) {
    // Dropped before growing, since the radius would give an empty rectangle a real size.
    if (!(r.width > 0 && r.height > 0)) continue;
    grown.push_back(Grow(r, radius));
    Rect c = Grow(r, radius + kMargin);
    for (Vec2 p : {Vec2{c.x, c.y}, Vec2{c.x + c.width, c.y}, Vec2{c.x, c.y + c.height},
                   Vec2{c.x + c.width, c.y + c.height}}) {
      corners.push_back(p);
    }
  }
  // Corners buried in a neighbouring rectangle cannot be stood on.
  std::erase_if(corners, [&](Vec2 p) { return !Free(p, grown); });

  Vec2 start = from;
  if (!Free(start, grown)) {
    auto out = NearestFree(start, grown, corners);
    if (!out) return plan;
    start = *out;
    plan.points.push_back(start);
  }
  Vec2 goal = to;
  if (!Free(goal, grown)) {
    auto near = NearestFree(goal, grown, corners);
    if (!near) return plan;
    goal = *near;
    plan.partial = true;
  }
  if (Visible(start, goal, grown)) {
    // A start already on the goal adds no point, so the plan has no leg of zero length.
    if (Distance(start, goal) > 0) plan.points.push_back(goal);
    return plan;
  }

  // Shortest way over the corners (Dijkstra; a floor has a few dozen of them).
  std::vector<Vec2> nodes;
  // Node 0 is the start, node 1 the goal and the rest are corners; the search below relies on
  // these indices.
  nodes.push_back(start);
  nodes.push_back(goal);
  nodes.insert(nodes.end(), corners.begin(), corners.end());
  const size_t n = nodes.size();
  std::vector<float> dist(n, std::numeric_limits<float>::infinity());
  std::vector<size_t> prev(n, n);
  std::vector<bool> done(n, false);
  dist[0] = 0;
  for (;;) {
    size_t u = n;
    for (size_t i = 0; i < n; ++i) {
      if (!done[i] && std::isfinite(dist[i]) && (u == n || dist[i] < dist[u])) u = i;
    }
    // Stops when no reachable node is left, or when the goal is the nearest open node and its
    // distance is therefore final.
    if (u == n || u == 1) break;
    done[u] = true;
    for (size_t v = 0; v < n; ++v) {
      if (done[v] || v == u) continue;
      float nd = dist[u] + Distance(nodes[u], nodes[v]);
      // Length is compared first because Visible may have to test every rectangle.
      if (nd < dist[v] && Visible(nodes[u], nodes[v], grown)) {
        dist[v] = nd;
        prev[v] = u;
      }
    }
  }
  size_t end = 1;
  if (!std::isfinite(dist[1])) {
    // Walled off: go as near as the reachable corners allow.
    plan.partial = true;
    end = 0;
    for (size_t i = 2; i < n; ++i) {
      // Nearness is the straight distance to the goal, not the length walked. Starting from node 0
      // means a corner must beat staying put.
      if (std::isfinite(dist[i]) && Distance(nodes[i], goal) < Distance(nodes[end], goal)) end = i;
    }
    if (end == 0) return plan;
  }
  std::vector<Vec2> way;
  // Follows prev back from the end, so the points come out reversed and are inserted in reverse.
  // Node 0 is left out: it is where the agent stands or the exit point already added.
  for (size_t i = end; i != 0; i = prev[i]) way.push_back(nodes[i]);
  plan.points.insert(plan.points.end(), way.rbegin(), way.rend());
  return plan;
}

}  // namespace pelvora
