/*
 * Turns lines of JSON into timed taps, drags and key presses for the engine's input, and writes
 * live input back as lines of the same form. Parsing checks the whole text and sorts it by time
 * before anything is played. Feed is then called once a frame with a time that does not go back,
 * and each call applies what has come due. The recorder watches the same input frame by frame and
 * writes a press only once it ends. Both sides use window rows counted from the top.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/Input.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

using nlohmann::json;

// Window rows count from the top, the input's from the bottom.
Vec2 Flip(Vec2 p, int screenHeight) { return {p.x, static_cast<float>(screenHeight) - p.y}; }

bool Finite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Takes exactly two finite numbers and leaves `out` untouched otherwise. Coordinates outside the
// window are accepted.
bool Point(const json& v, Vec2& out) {
  if (!v.is_array() || v.size() != 2 || !Finite(v[0]) || !Finite(v[1])) return false;
  out = {v[0].get<float>(), v[1].get<float>()};
  return true;
}

// One line's action, or the reason it is not one.
std::optional<InputScript::Action> ParseLine(std::string_view line, std::string& reason) {
  // With exceptions turned off, bad text comes back as a discarded value and can be reported as a
  // reason.
  json j = json::parse(line, nullptr, false);
  if (j.is_discarded()) {
    reason = "not valid JSON";
    return std::nullopt;
  }
  if (!j.is_object()) {
    reason = "expected a JSON object such as {\"t\": 3.0, \"tap\": [640, 360]}";
    return std::nullopt;
  }
  // A misspelt field is refused with its name, so it cannot be silently ignored.
  static const std::set<std::string> known = {"t", "tap", "drag", "duration", "key"};
  for (const auto& [key, value] : j.items()) {
    if (!known.count(key)) {
      reason = "unknown field \"" + key + "\"";
      return std::nullopt;
    }
  }
  InputScript::Action a;
  // Presence and type are tested before the value is read: `get` throws on a wrong type, and `[]`
  // would add a missing field.
  if (!j.contains("t") || !Finite(j["t"]) || j["t"].get<double>() < 0) {
    reason = "\"t\" must be a number of seconds from the start, 0 or more";
    return std::nullopt;
  }
  a.t = j["t"].get<double>();
  // A line with both "tap" and "key" counts 2 and is refused, as is one with neither.
  int kinds = static_cast<int>(j.contains("tap")) + static_cast<int>(j.contains("drag")) +
              static_cast<int>(j.contains("key"));
  if (kinds != 1) {
    reason = kinds == 0 ? "expected one of \"tap\", \"drag\" or \"key\""
                        : "only one of \"tap\", \"drag\" or \"key\" a line";
    return std::nullopt;
  }
  if (j.contains("duration") && !j.contains("drag")) {
    reason = "\"duration\" belongs to a drag";
    return std::nullopt;
  }
  if (j.contains("tap")) {
    a.kind = InputScript::Action::Kind::Tap;
    Vec2 p;
    if (!Point(j["tap"], p)) {
      reason = "\"tap\" must be [x, y] in window pixels";
      return std::nullopt;
    }
    a.points.push_back(p);
  } else if (j.contains("drag")) {
    a.kind = InputScript::Action::Kind::Drag;
    const json& list = j["drag"];
    bool ok = list.is_array() && list.size() >= 2;
    // Stops at the first bad point; the points gathered by then are dropped with the action.
    for (size_t i = 0; ok && i < list.size(); ++i) {
      Vec2 p;
      ok = Point(list[i], p);
      a.points.push_back(p);
    }
    if (!ok) {
      reason = "\"drag\" must be a list of two or more [x, y] points in window pixels";
      return std::nullopt;
    }
    // Feed divides by this length, so zero must not get through.
    if (!j.contains("duration") || !Finite(j["duration"]) || !(j["duration"].get<double>() > 0)) {
      reason = "a drag needs \"duration\", its length in seconds, above 0";
      return std::nullopt;
    }
    a.duration = j["duration"].get<double>();
  } else {
    a.kind = InputScript::Action::Kind::Key;
    if (!j["key"].is_string() || j["key"].get<std::string>().empty()) {
      reason = "\"key\" must be a key name such as \"B\" or \"Escape\"";
      return std::nullopt;
    }
    a.key = j["key"].get<std::string>();
  }
  return a;
}

// Seconds and pixels as short as they read: 3.0 and 0.517 seconds, 640 and 640.5 pixels.
std::string Number(double v, int decimals, bool wholeWithPoint) {
  char buf[64];
  // The trimming below needs at least one decimal: with none, "640" would lose its own zero. Here
  // 3 seconds goes from "3.000" to "3." to "3.0", and 640 pixels from "640.00" to "640".
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') {
    if (wholeWithPoint) s += '0';
    else s.pop_back();
  }
  return s;
}

std::string Seconds(double v) { return Number(v, 3, true); }

std::string PointText(Vec2 p) { return "[" + Number(p.x, 2, false) + ", " + Number(p.y, 2, false) + "]"; }

}  // namespace

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  auto text = Resources::ReadFile(path);
  if (!text) {
    error = path + ": cannot read the input file";
    return std::nullopt;
  }
  return Parse(*text, path, error);
}

// One bad line refuses the whole script. Blank lines are skipped but still counted, so the number
// in a message is the line's place in the file. Empty text gives a script with no actions.
std::optional<InputScript> InputScript::Parse(std::string_view text, const std::string& fileName, std::string& error) {
  InputScript script;
  int number = 0;
  for (size_t start = 0; start <= text.size();) {
    // The last line may lack a newline; the end is then the text's size, and the next start lies
    // past it, which ends the loop.
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    std::string reason;
    auto action = ParseLine(line, reason);
    if (!action) {
      error = fileName + ":" + std::to_string(number) + ": " + reason;
      return std::nullopt;
    }
    action->line = number;
    script.actions_.push_back(std::move(*action));
  }
  // Lines need not come in time order; equal times keep theirs.
  std::stable_sort(script.actions_.begin(), script.actions_.end(),
                   [](const Action& a, const Action& b) { return a.t < b.t; });
  return script;
}

// Each stretch between neighbouring points takes an equal share of the time, whatever its length.
// With three points and a fraction of 0.75, `along` is 1.5: halfway from the second point to the
// third. The early returns keep `i + 1` inside the list.
Vec2 InputScript::PointAlong(const std::vector<Vec2>& points, double fraction) {
  if (points.empty()) return {};
  if (points.size() == 1 || fraction <= 0) return points.front();
  if (fraction >= 1) return points.back();
  double along = fraction * static_cast<double>(points.size() - 1);
  size_t i = static_cast<size_t>(along);
  float k = static_cast<float>(along - static_cast<double>(i));
  return points[i] + (points[i + 1] - points[i]) * k;
}

// Releases at the drag's last point even when it is cut short before getting there.
void InputScript::EndDrag(Input& input, int screenHeight) {
  if (!drag_) return;
  input.PointerUp(Flip(drag_->points.back(), screenHeight));
  drag_ = nullptr;
  dragArrived_ = false;
}

// A key stays down from one call to the next. A drag from t 1.0 lasting 0.5, fed at 1.0, 1.25 and
// 1.5, presses, moves halfway, then reaches its end; the call after that releases it, so the end
// position is held for a frame.
void InputScript::Feed(double now, Input& input, int screenHeight) {
  for (const std::string& key : keysUp_) input.KeyUp(key);
  keysUp_.clear();
  if (drag_) {
    if (dragArrived_) {
      EndDrag(input, screenHeight);
    } else {
      double fraction = (now - drag_->t) / drag_->duration;
      input.PointerMove(Flip(PointAlong(drag_->points, fraction), screenHeight));
      dragArrived_ = fraction >= 1;
    }
  }
  // Summed frame times can fall just short: ten steps of 0.1 give slightly under 1.0, and an
  // action at 1.0 would slip a frame.
  constexpr double kSlack = 1e-9;
  for (; next_ < actions_.size() && actions_[next_].t <= now + kSlack; ++next_) {
    const Action& a = actions_[next_];
    switch (a.kind) {
      case Action::Kind::Tap:
        // There is one pointer, so a running drag is let go before the next press.
        EndDrag(input, screenHeight);
        input.Tap(Flip(a.points.front(), screenHeight));
        break;
      case Action::Kind::Drag:
        EndDrag(input, screenHeight);
        input.PointerDown(Flip(a.points.front(), screenHeight));
        // Points into `actions_`, which must not grow or be reordered while a drag runs.
        drag_ = &a;
        dragArrived_ = false;
        break;
      case Action::Kind::Key:
        input.KeyDown(a.key);
        keysUp_.push_back(a.key);
        break;
    }
  }
}

// ---- recording ----

InputRecorder::~InputRecorder() {
  if (file_) std::fclose(file_);
}

// Keys outside this list are not recorded.
const std::vector<std::string>& InputRecorder::KeyNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (char c = 'A'; c <= 'Z'; ++c) out.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) out.emplace_back(1, c);
    for (const char* n : {"Escape", "Space", "Return", "Tab", "Backspace", "Left", "Right", "Up", "Down"}) {
      out.emplace_back(n);
    }
    return out;
  }();
  return names;
}

bool InputRecorder::Open(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = path + ": cannot write the recording";
    return false;
  }
  return true;
}

// Without an open file the lines gather in `text_`.
void InputRecorder::Write(const std::string& line) {
  if (!file_) {
    text_ += line + "\n";
    return;
  }
  std::fputs((line + "\n").c_str(), file_);
  // A run that ends without warning keeps what was recorded so far.
  std::fflush(file_);
}

// A press that never left its first point becomes a tap, however long it was held. Lines appear
// when a press ends but carry its start time, so a key hit at 1.5 during a drag begun at 1.0 is
// written before that drag; Parse sorts them again.
void InputRecorder::EndPress(double now) {
  if (!held_) return;
  held_ = false;
  bool moved = std::any_of(points_.begin(), points_.end(), [&](Vec2 p) { return !(p == points_.front()); });
  if (!moved) {
    Write("{\"t\": " + Seconds(pressedAt_) + ", \"tap\": " + PointText(points_.front()) + "}");
    return;
  }
  std::string line = "{\"t\": " + Seconds(pressedAt_) + ", \"drag\": [";
  for (size_t i = 0; i < points_.size(); ++i) line += (i ? ", " : "") + PointText(points_[i]);
  // A press and release within one frame still needs a length to play back.
  double duration = std::max(now - pressedAt_, 0.001);
  line += "], \"duration\": " + Seconds(duration) + "}";
  Write(line);
}

void InputRecorder::Observe(double now, const Input& input, int screenHeight) {
  for (const std::string& key : KeyNames()) {
    if (input.GetKeyDown(key)) Write("{\"t\": " + Seconds(now) + ", \"key\": \"" + key + "\"}");
  }
  Vec2 p = Flip(input.mousePosition(), screenHeight);
  if (input.GetMouseButtonDown(0)) {
    // A press still held when a new one begins is written first, before its points are replaced.
    EndPress(now);
    held_ = true;
    pressedAt_ = now;
    points_ = {p};
    if (input.GetMouseButtonUp(0)) EndPress(now);
    return;
  }
  if (!held_) return;
  // Added before the release is checked, so the release position becomes the drag's last point.
  points_.push_back(p);
  if (input.GetMouseButtonUp(0) || !input.GetMouseButton(0)) EndPress(now);
}

// Writes a press still held at the end of the run. Clearing `file_` keeps the destructor from
// closing it twice.
void InputRecorder::Close(double now) {
  EndPress(now);
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace pelvora
