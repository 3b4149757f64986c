#pragma once

#include <string>

namespace pelvora {

class Engine;
class GameManager;
class GameObject;

// Builds the kind upgrade panel, the shop, the settings and the user agreement from their
// layout files under resources/ui, hands them to the controller, and binds the display's shop,
// settings and agreement buttons. The prompt dialog, the loading overlay, the toast and the
// alert go on a layer of their own that lives for the whole run. A broken layout file is
// reported with its file and field and leaves that part out.
class PanelBuilder {
 public:
  // Over the panels, under the notice box.
  static constexpr int kDialogLayerOrder = 30;

  static bool BuildCommodityUpgrade(Engine& engine, GameObject* canvas, GameManager& controller, std::string& error);
  static bool BuildShop(Engine& engine, GameObject* canvas, GameManager& controller, std::string& error);
  static bool BuildSettings(Engine& engine, GameObject* canvas, GameManager& controller, std::string& error);
  static bool BuildUserProtocol(Engine& engine, GameObject* canvas, GameManager& controller, std::string& error);
  // The display's shop, settings and agreement buttons open their panels through the controller.
  static bool BindHudButtons(GameObject* canvas, GameManager& controller, std::string& error);
  // The dialog layer, once per run (kept across scene changes); true when it exists already.
  static bool BuildDialogs(Engine& engine, std::string& error);
};

}  // namespace pelvora
