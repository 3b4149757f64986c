#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// The developers' panel over the game: a grid of plain buttons, each calling one operation of
// the facade and showing or logging the result. Made only with --dev. It is an immediate-mode
// panel: every frame it lists the buttons to draw (buttons()), and a press the screens report
// with Click is handled in the next frame, as the button reports it when drawn.
class TestSDK : public Component {
 public:
  // Layout and switches, shared by every panel; the values at program start.
  static inline float coef = 0.04f;
  static inline float startPos_x = 50;
  static inline float startPos_y = 50;
  static inline float buttonSize_Width = 150;
  static inline float buttonSize_Height = 90;
  static inline float interval_x = 20;
  static inline float interval_y = 20;
  // Whether every button is drawn (else only the first); whether the panel is gone for the run.
  static inline bool TEST = false;
  static inline bool HIDE = false;

  // The text the panel shows results in.
  std::string logLabel;

  struct Button {
    int row;
    int column;
    std::string label;
    Rect rect;  // left, top, width, height in screen pixels
  };

  // Scales the layout to the screen width.
  void Awake() override;
  // Draws the panel: handles a reported press and lists this frame's buttons.
  void Update() override;

  // The buttons drawn in the last frame.
  const std::vector<Button>& buttons() const { return drawn_; }
  // Reports a press of the button at (row, column); false when no such button is drawn.
  bool Click(int row, int column);
  // The button drawn last frame under a screen point, if any.
  std::optional<Button> ButtonAt(float x, float y) const;

  // The place of the button at row y, column x.
  static Rect ButtonRect(int y, int x);
  // The switches and layout back to their values at program start.
  static void ResetStatics();

 private:
  // Lists the button and answers whether it was pressed in this frame.
  bool GUIButton(int y, int x, const std::string& text);
  void Show(const std::string& text);

  std::vector<Button> drawn_;
  std::optional<std::pair<int, int>> pressed_;
};

}  // namespace pelvora
