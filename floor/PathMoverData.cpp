/*
 * Builds decorative movers from JSON in two phases. Apply first reads and checks the path, bob and
 * follow sections into local values, and only then adds components, so a mistake in the last
 * section still leaves the object untouched. Reader supplies the checks and writes the error text,
 * and ReadBlocked follows the same pattern for the blocked rectangles.
 */
#include "floor/PathMoverData.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

#include "floor/Move.h"
#include "floor/MoveUpDown.h"
#include "floor/MovingAlongPath.h"
#include "platform/GameObject.h"
#include "platform/NavAgent.h"
#include "platform/NavArea.h"

namespace pelvora {
namespace {

using nlohmann::json;

// Field readers: each answers false with the reason in `error`.
struct Reader {
  // Shared with the nested readers, so a failure deep inside a section lands directly in the
  // caller's string.
  std::string& error;
  // The dotted prefix of messages. For an object named Cat, text in the path's speed reports
  // "Cat.path.speed must be a number".
  std::string where;

  bool Fail(const std::string& key, const std::string& what) {
    error = where + "." + key + " " + what;
    return false;
  }
  // A missing key is a success that leaves `out` alone, which is how the defaults survive. Flag
  // works the same way.
  bool Number(const json& o, const char* key, float& out) {
    if (!o.contains(key)) return true;
    if (!o[key].is_number()) return Fail(key, "must be a number");
    out = o[key].get<float>();
    return true;
  }
  bool Flag(const json& o, const char* key, bool& out) {
    if (!o.contains(key)) return true;
    if (!o[key].is_boolean()) return Fail(key, "must be true or false");
    out = o[key].get<bool>();
    return true;
  }
  // Checks type and length before the elements, so callers may index up to `min` entries after a
  // true answer.
  static bool Numbers(const json& a, size_t min, size_t max) {
    if (!a.is_array() || a.size() < min || a.size() > max) return false;
    for (const json& v : a) {
      if (!v.is_number()) return false;
    }
    return true;
  }
  // A point of two numbers gets z = 0.
  bool Point(const json& a, const std::string& key, Vec3& out) {
    if (!Numbers(a, 2, 3)) return Fail(key, "must be [x, y] or [x, y, z]");
    out = {a[0].get<float>(), a[1].get<float>(), a.size() > 2 ? a[2].get<float>() : 0.0f};
    return true;
  }
};

// The fields of each mover, read in full before anything is added to the object.
struct PathDef {
  // These defaults are written to the component even for keys left out, so they override the ones
  // in MovingAlongPath and must be changed together with them.
  float speed = 3, delayAtCorner = 0, rotationTime = 0.3f;
  bool moveWhenStart = false, localMovement = false, reverse = false, closure = true, loop = true;
  bool rotateAtCorner = false, destroyAtEnd = false;
};
struct FollowDef {
  float speed = 3.5f, radius = 0, stoppingDistance = 0.01f;
};

bool ReadPath(const json& p, Reader& r, std::vector<Vec3>& points, PathDef& d) {
  if (!p.is_object()) return r.Fail("path", "must be an object");
  Reader in{r.error, r.where + ".path"};
  if (!p.contains("points") || !p["points"].is_array()) return in.Fail("points", "must be a list of points");
  const json& list = p["points"];
  for (size_t i = 0; i < list.size(); ++i) {
    Vec3 v;
    // The index becomes part of the key, so a bad second point is reported as points[1].
    if (!in.Point(list[i], "points[" + std::to_string(i) + "]", v)) return false;
    points.push_back(v);
  }
  PathDef& m = d;
  // The chain stops at the first wrong field, so the error names that one and is not overwritten
  // by later ones.
  if (!in.Number(p, "speed", m.speed) || !in.Number(p, "delayAtCorner", m.delayAtCorner) ||
      !in.Number(p, "rotationTime", m.rotationTime) || !in.Flag(p, "moveWhenStart", m.moveWhenStart) ||
      !in.Flag(p, "localMovement", m.localMovement) || !in.Flag(p, "reverse", m.reverse) ||
      !in.Flag(p, "closure", m.closure) || !in.Flag(p, "loop", m.loop) ||
      !in.Flag(p, "rotateAtCorner", m.rotateAtCorner) || !in.Flag(p, "destroyAtEnd", m.destroyAtEnd)) {
    return false;
  }
  // rotationTime has no such check because the mover takes 0 or less as an immediate turn.
  if (!(m.speed > 0)) return in.Fail("speed", "must be above 0");
  if (m.delayAtCorner < 0) return in.Fail("delayAtCorner", "must not be below 0");
  return true;
}

}  // namespace

bool PathMoverData::Apply(GameObject& object, const json& def, std::string& error) {
  Reader r{error, object.name()};
  if (!def.is_object()) {
    error = object.name() + " must be an object";
    return false;
  }
  std::optional<PathDef> path;
  std::vector<Vec3> points;
  if (def.contains("path")) {
    path.emplace();
    if (!ReadPath(def["path"], r, points, *path)) return false;
  }

  // Stays empty without a "bob" section, which is what later decides whether a MoveUpDown is
  // added. An empty section still bobs, with the defaults.
  std::optional<Vec2> bobVelocity;
  float bobInterval = 1.5f;
  if (def.contains("bob")) {
    const json& b = def["bob"];
    Reader in{error, r.where + ".bob"};
    if (!b.is_object()) return r.Fail("bob", "must be an object");
    bobVelocity = Vec2{0, 1};
    if (b.contains("velocity")) {
      if (!Reader::Numbers(b["velocity"], 2, 2)) return in.Fail("velocity", "must be [x, y]");
      bobVelocity = Vec2{b["velocity"][0].get<float>(), b["velocity"][1].get<float>()};
    }
    if (!in.Number(b, "interval", bobInterval)) return false;
    // MoveUpDown would refuse such an interval at run time and stand still; here the data's author
    // gets an error instead.
    if (!(bobInterval > 0)) return in.Fail("interval", "must be above 0");
  }

  std::optional<FollowDef> follow;
  if (def.contains("follow")) {
    const json& f = def["follow"];
    Reader in{error, r.where + ".follow"};
    if (!f.is_object()) return r.Fail("follow", "must be an object");
    follow.emplace();
    if (!in.Number(f, "speed", follow->speed) || !in.Number(f, "radius", follow->radius) ||
        !in.Number(f, "stoppingDistance", follow->stoppingDistance)) {
      return false;
    }
    if (!(follow->speed > 0)) return in.Fail("speed", "must be above 0");
    if (follow->radius < 0) return in.Fail("radius", "must not be below 0");
  }

  // Every section has passed by now and nothing below can answer false, so the object gets all its
  // movers or none.
  if (path) {
    auto* m = object.AddComponent<MovingAlongPath>();
    const PathDef& d = *path;
    m->points = std::move(points);
    m->speed = d.speed;
    m->delayAtCorner = d.delayAtCorner;
    m->rotationTime = d.rotationTime;
    m->moveWhenStart = d.moveWhenStart;
    m->localMovement = d.localMovement;
    m->reverse = d.reverse;
    m->closure = d.closure;
    m->loop = d.loop;
    m->rotateAtCorner = d.rotateAtCorner;
    // The listener may hold the bare pointer because it is stored in the very component it points
    // to. It runs only when "loop" is false, and loop defaults to true, so destroyAtEnd needs both
    // keys.
    if (d.destroyAtEnd) m->eventAtEnd.push_back([m] { m->Destroy(); });
  }
  if (bobVelocity) {
    auto* b = object.AddComponent<MoveUpDown>();
    b->velocity = *bobVelocity;
    b->interval = bobInterval;
  }
  if (follow) {
    auto* a = object.AddComponent<NavAgent>();
    a->speed = follow->speed;
    a->radius = follow->radius;
    a->stoppingDistance = follow->stoppingDistance;
    // Handing over the agent spares Move::Start the search for one.
    object.AddComponent<Move>()->agent = a;
  }
  return true;
}

// Collects all rectangles before touching the area, so one bad entry leaves the previous blocked
// list in force. An empty list is valid and is passed on as such.
bool PathMoverData::ReadBlocked(NavArea& area, const json& rects, std::string& error) {
  if (!rects.is_array()) {
    error = "blocked must be a list of [x, y, width, height]";
    return false;
  }
  std::vector<Rect> out;
  for (size_t i = 0; i < rects.size(); ++i) {
    const json& r = rects[i];
    // The length check comes first because the size tests read entries 2 and 3.
    if (!Reader::Numbers(r, 4, 4) || !(r[2].get<float>() > 0) || !(r[3].get<float>() > 0)) {
      error = "blocked[" + std::to_string(i) + "] must be [x, y, width, height] with a width and height above 0";
      return false;
    }
    out.push_back({r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()});
  }
  area.SetBlocked(std::move(out));
  return true;
}

}  // namespace pelvora
