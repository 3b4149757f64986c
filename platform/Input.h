#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace pelvora {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // screen pixels, origin at the lower left
  Vec2 deltaPosition;  // movement since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// Pointer, touch and key state of the current frame. A window backend or a test feeds it
// between frames; the engine clears the per-frame flags at the end of each frame.
class Input {
 public:
  // Queries (button 0 is the primary pointer).
  bool GetMouseButtonDown(int button) const { return button == 0 && primaryDown_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && primaryUp_; }
  bool GetMouseButton(int button) const { return button == 0 && primaryHeld_; }
  Vec2 mousePosition() const { return pointer_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  Touch GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  // Keys by name: "B", "T", "I", "Escape", "Space".
  bool GetKeyDown(const std::string& key) const { return keysDown_.count(key) > 0; }
  bool GetKey(const std::string& key) const { return keysHeld_.count(key) > 0; }

  // Feeding.
  void PointerDown(Vec2 position);
  void PointerMove(Vec2 position);
  void PointerUp(Vec2 position);
  void KeyDown(const std::string& key);
  void KeyUp(const std::string& key);
  // Touches: a begin, moves and an end per finger. The primary pointer follows the first touch.
  void TouchBegin(int fingerId, Vec2 position);
  void TouchMove(int fingerId, Vec2 position);
  void TouchEnd(int fingerId, Vec2 position, bool canceled = false);
  // A tap at one spot within one frame (press and release), as tests use it.
  void Tap(Vec2 position);

  // Engine: drops ended touches and the per-frame flags.
  void EndFrame();

 private:
  Touch* FindTouch(int fingerId);
  bool primaryDown_ = false, primaryUp_ = false, primaryHeld_ = false;
  Vec2 pointer_;
  std::vector<Touch> touches_;
  std::set<std::string> keysDown_, keysHeld_;
};

}  // namespace pelvora
