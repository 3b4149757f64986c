#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace pelvora {

class Input;

// A recorded list of pointer and key actions, played into the engine's input at given game times
// (seconds from the start of the run). One JSON object a line; points are window pixels from the
// top left:
//   {"t": 3.0, "tap": [640, 360]}
//   {"t": 3.0, "drag": [[640, 360], [340, 360]], "duration": 0.5}   two or more points, evenly
//   {"t": 1.0, "key": "B"}
// Blank lines are skipped. A drag presses at its first point, moves through the others in equal
// shares of its duration and releases at the last one the frame after it gets there.
class InputScript {
 public:
  struct Action {
    enum class Kind { Tap, Drag, Key };
    Kind kind = Kind::Tap;
    double t = 0;
    std::vector<Vec2> points;  // window pixels from the top left
    double duration = 0;
    std::string key;
    int line = 0;
  };

  // Nothing, with `error` as "FILE:LINE: reason" (or "FILE: reason"), when a line is malformed or
  // the file cannot be read.
  static std::optional<InputScript> Load(const std::string& path, std::string& error);
  static std::optional<InputScript> Parse(std::string_view text, const std::string& fileName, std::string& error);

  // Feeds what is due by `now` into `input`, for the frame about to run; `screenHeight` turns
  // window rows into the input's rows (counted from the bottom).
  void Feed(double now, Input& input, int screenHeight);
  // Every action has been played to its end.
  bool done() const { return next_ >= actions_.size() && !drag_ && keysUp_.empty(); }
  const std::vector<Action>& actions() const { return actions_; }

  // Where a drag is after `fraction` (0..1) of its duration.
  static Vec2 PointAlong(const std::vector<Vec2>& points, double fraction);

 private:
  void EndDrag(Input& input, int screenHeight);
  std::vector<Action> actions_;
  size_t next_ = 0;
  const Action* drag_ = nullptr;  // the drag in progress
  bool dragArrived_ = false;      // at its last point: released next frame
  std::vector<std::string> keysUp_;  // pressed last frame: released in this one
};

// Writes what the player did in the form InputScript reads: each press that never moved as a
// tap, each press that moved as a drag through the positions it had frame by frame, and each key
// pressed. Lines are written as the actions end.
class InputRecorder {
 public:
  InputRecorder() = default;
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // False, with `error` set, when the file cannot be written.
  bool Open(const std::string& path, std::string& error);
  // Looks at the input of the frame about to run, which starts `now` seconds into the run.
  void Observe(double now, const Input& input, int screenHeight);
  // Ends a press still held (the run is over) and closes the file.
  void Close(double now);
  // The lines recorded so far while no file is open.
  const std::string& text() const { return text_; }

  // The names of the keys a recording watches.
  static const std::vector<std::string>& KeyNames();

 private:
  void Write(const std::string& line);
  void EndPress(double now);
  std::FILE* file_ = nullptr;
  std::string text_;
  bool held_ = false;
  double pressedAt_ = 0;
  std::vector<Vec2> points_;
};

}  // namespace pelvora
