#pragma once

#include <string>

namespace pelvora {

class Engine;
class GameManager;
class GameObject;

// Builds what the player reads and taps from the layout files under resources/ui: the
// heads-up display, the level upgrade panels, the achievement list and the reward panels.
// Each part is built under the interface canvas in drawing order (later ones on top), and a
// broken layout file is reported with its file and field and leaves that part out.
class ScreenBuilder {
 public:
  // Reads every layout file under resources/ui afresh and checks the trees the screens build
  // from are there; false with the first fault (file and field) in `error`.
  static bool CheckLayouts(std::string& error);

  // The object templates the screens instantiate (achievement rows and their stars).
  static void RegisterTemplates(Engine& engine);

  // The display, on the canvas itself (its first child); false with `error` set.
  static bool BuildHud(Engine& engine, GameObject* canvas, std::string& error);
  // The four level upgrade panels, handed to the controller.
  static bool BuildUpgradePanels(Engine& engine, GameObject* canvas, GameManager& controller, std::string& error);
  static bool BuildAchievements(Engine& engine, GameObject* canvas, GameManager& controller, std::string& error);
  static bool BuildOfflineReward(Engine& engine, GameObject* canvas, GameManager& controller, std::string& error);
  // The reward panel, held by the display.
  static bool BuildRewardPanel(Engine& engine, GameObject* canvas, std::string& error);

  static constexpr const char* kAchievementRow = "AchievementItem";
  static constexpr const char* kAchievementStar = "AchievementStar";
};

}  // namespace pelvora
