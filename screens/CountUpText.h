#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "platform/Component.h"

namespace pelvora {

class Text;

// Makes a changing label visible: a number counts from the value shown to the new one, and any
// changed text gives a short punch of the label's scale. The first value is shown at once.
// Runs on real time, so it also moves while the game is paused.
class CountUpText : public Component {
 public:
  using Format = std::function<std::string(float)>;
  float countSeconds = 0.45f;
  float punchScale = 0.16f;
  float punchSeconds = 0.28f;

  // Shows `value` through `format`, counting up (or down) from the number shown before.
  void SetNumber(float value, Format format);
  // Shows a text; a change from what was shown punches.
  void SetText(const std::string& text);
  // Sets the label of `label`'s object: through its CountUpText when it has one, else directly.
  static void Show(Text* label, const std::string& text);
  // Makes the labels at `paths` under `root` count up and punch (those that are texts).
  static void AddTo(GameObject* root, std::initializer_list<const char*> paths);
  static void ShowNumber(Text* label, float value, Format format);

  float target() const { return to_; }
  bool counting() const { return counting_; }
  // Jumps to the end of the count and of the punch.
  void Finish();

  void Update() override;
  void OnDisable() override { Finish(); }

 private:
  Text* Label() const;
  void Punch();
  Format format_;
  float from_ = 0, to_ = 0;
  double countAt_ = 0;
  double punchAt_ = -1;
  bool hasNumber_ = false;
  bool counting_ = false;
  bool hasText_ = false;
  float baseScale_ = 1;
};

}  // namespace pelvora
