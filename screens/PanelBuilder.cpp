/*
 * Turns layout files into working panels: a panel builder fetches its layout, builds a tree, adds
 * the component that runs it and binds that component to the tree's elements through UiParts.
 * UiParts keeps lookup faults, so several elements can be asked for and checked once. The
 * controller gets the panel in the last step, so a failed build leaves its field as it was. The
 * dialogs go on one lasting layer instead, and BindHudButtons needs the hud tree on the canvas
 * first.
 */
#include "screens/PanelBuilder.h"

#include "core/GameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Toggle.h"
#include "screens/AlertScript.h"
#include "screens/CountUpText.h"
#include "screens/CurrentCanvas.h"
#include "screens/GeneralUI.h"
#include "screens/Prompting.h"
#include "screens/RotateImage.h"
#include "screens/SettingPanel.h"
#include "screens/ShopPanel.h"
#include "screens/ToastScript.h"
#include "screens/UiLayout.h"
#include "screens/UiParts.h"
#include "screens/UpgradeCommodity.h"
#include "screens/UserProtocol.h"

namespace pelvora {
namespace {

constexpr const char* kCommodity = "CommodityUpgrade";
constexpr const char* kShop = "Shop";
constexpr const char* kSettings = "Settings";
constexpr const char* kDialogs = "Dialogs";

// Callers often pass error as both arguments to log a message already stored there; the assignment
// then changes nothing.
bool Fail(std::string& error, const std::string& message) {
  error = message;
  Log::Error(message);
  return false;
}

// A slider over the layout's bar: the knob rides a zero-width handle inside the bar's area.
bool MakeSlider(UiParts& parts, const std::string& bar) {
  // Both lookups come before any change, so a bar with a missing handle gets no Scrollbar at all.
  GameObject* o = parts.Object(bar);
  auto* handle = parts.Get<RectTransform>(bar + "/area/handle", "a rectangle");
  if (!o || !handle) return false;
  auto* s = o->AddComponent<Scrollbar>();
  s->size = 0;
  s->handleRect = handle;
  s->UpdateVisuals();
  return true;
}

// The check image must be a direct child named check; without it no Toggle is added and the fault
// stays in parts for the caller.
bool MakeSwitch(UiParts& parts, const std::string& path) {
  GameObject* o = parts.Object(path);
  auto* check = parts.Get<Image>(path + "/check", "an image");
  if (!o || !check) return false;
  o->AddComponent<Toggle>()->graphic = check;
  return true;
}

}  // namespace

bool PanelBuilder::BuildCommodityUpgrade(Engine& engine, GameObject* canvas, GameManager& gm, std::string& error) {
  const UiLayout* layout = UiLayout::Get(kCommodity, error);
  if (!layout) return Fail(error, error);
  GameObject* panel = layout->BuildPanel(engine, canvas, "panel", "panel_CommodityUpgrade", error);
  if (!panel) return Fail(error, error);
  auto* kind = panel->AddComponent<UpgradeCommodity>();
  UiParts parts(panel, layout->fileName());
  if (!kind->Bind(parts)) return Fail(error, parts.error());
  kind->canAccelerate = layout->Picture("canAccelerate");
  kind->cantAccelerate = layout->Picture("cantAccelerate");
  // An empty name counts as a picture the layout does not give, and both must be there before the
  // panel is accepted.
  if (kind->canAccelerate.empty() || kind->cantAccelerate.empty()) {
    return Fail(error, layout->fileName() + ": pictures needs canAccelerate and cantAccelerate");
  }
  CountUpText::AddTo(panel, {"window/rows/profit/now", "window/rows/profit/next", "window/start/price"});
  gm.panel_CommodityUpgrade = panel;
  return true;
}

bool PanelBuilder::BuildShop(Engine& engine, GameObject* canvas, GameManager& gm, std::string& error) {
  const UiLayout* layout = UiLayout::Get(kShop, error);
  if (!layout) return Fail(error, error);
  GameObject* panel = layout->BuildPanel(engine, canvas, "panel", "panel_Shop", error);
  if (!panel) return Fail(error, error);
  auto* shop = panel->AddComponent<ShopPanel>();
  // The values are read into locals first and copied to the shop after the whole set has passed,
  // so one missing value leaves all the shop's fields untouched.
  auto item1 = layout->Number("item1Gold");
  auto item2 = layout->Number("item2Gold");
  auto videos = layout->Number("item2Videos");
  auto packs = layout->Vector2("coinPackGold");
  auto seconds = layout->Number("coinSecondsPerBar");
  auto products = layout->Vector3("productGold");
  auto pieces = layout->Number("productPieces");
  auto timeout = layout->Number("purchaseTimeoutSeconds");
  // The presence tests stand before *videos and *timeout, because || stops at the first true term
  // and an empty optional must not be read. A video count of 0.5 fails and 1 passes; a timeout of
  // 0 fails.
  if (!item1 || !item2 || !videos || !packs || !seconds || !products || !pieces || !timeout || *videos < 1 ||
      *timeout <= 0) {
    return Fail(error, layout->fileName() +
                           ": values needs item1Gold, item2Gold, item2Videos (1 or more), coinPackGold [a, b], "
                           "coinSecondsPerBar, productGold [a, b, c], productPieces and purchaseTimeoutSeconds (above 0)");
  }
  shop->item1Gold = *item1;
  shop->item2Gold = *item2;
  // The cast drops the fraction, so 2.9 becomes 2; the check above keeps the result at 1 or more.
  shop->item2Videos = static_cast<int>(*videos);
  shop->coinPackGold = {packs->x, packs->y};
  shop->coinSecondsPerBar = *seconds;
  shop->productGold = {products->x, products->y, products->z};
  shop->productPieces = static_cast<int>(*pieces);
  shop->purchaseTimeoutSeconds = *timeout;
  UiParts parts(panel, layout->fileName());
  if (!shop->Bind(parts)) return Fail(error, parts.error());
  CountUpText::AddTo(panel, {"window/item3/reward", "window/item4/reward"});
  gm.panel_Shop = panel;
  return true;
}

bool PanelBuilder::BuildSettings(Engine& engine, GameObject* canvas, GameManager& gm, std::string& error) {
  const UiLayout* layout = UiLayout::Get(kSettings, error);
  if (!layout) return Fail(error, error);
  GameObject* panel = layout->BuildPanel(engine, canvas, "settings", "panel_Setting", error);
  if (!panel) return Fail(error, error);
  UiParts parts(panel, layout->fileName());
  // The sliders and switches go on before SettingPanel binds, so their components exist by then.
  // Their results can be dropped because parts keeps a missing element's fault, and parts.ok() is
  // tested before Bind is called.
  MakeSlider(parts, "window/music/bar");
  MakeSlider(parts, "window/sound/bar");
  MakeSwitch(parts, "window/vibrate/on");
  MakeSwitch(parts, "window/vibrate/off");
  auto* settings = panel->AddComponent<SettingPanel>();
  if (!parts.ok() || !settings->Bind(parts)) return Fail(error, parts.error());
  gm.panel_Setting = panel;
  return true;
}

bool PanelBuilder::BuildUserProtocol(Engine& engine, GameObject* canvas, GameManager& gm, std::string& error) {
  const UiLayout* layout = UiLayout::Get(kSettings, error);
  if (!layout) return Fail(error, error);
  // The agreement is a second tree in the settings file, so if that file cannot be loaded neither
  // panel is built.
  GameObject* panel = layout->BuildPanel(engine, canvas, "agreement", "panel_UserProtocol", error);
  if (!panel) return Fail(error, error);
  auto* agreement = panel->AddComponent<UserProtocol>();
  UiParts parts(panel, layout->fileName());
  if (!agreement->Bind(parts)) return Fail(error, parts.error());
  gm.panel_UserProtocol = panel;
  return true;
}

bool PanelBuilder::BindHudButtons(GameObject* canvas, GameManager& gm, std::string& error) {
  UiParts parts(canvas, "resources/ui/Hud.json");
  // The listeners outlive this call, so they copy the Ref and the member pointer and hold nothing
  // that lives on this stack. A click after the controller is gone finds Get() null and does
  // nothing.
  Ref<GameManager> controller(&gm);
  auto bind = [&](const char* path, void (GameManager::*click)()) {
    if (auto* b = parts.Get<Button>(path, "a button")) {
      b->AddListener([controller, click] {
        if (GameManager* g = controller.Get()) (g->*click)();
      });
    }
  };
  bind("hud/shop", &GameManager::ClickShop);
  bind("hud/settings", &GameManager::ClickSetting);
  bind("hud/agreement", &GameManager::ClickUserProtocol);
  // A missing button is skipped and the others are still bound; the fault is reported once all
  // three have been tried.
  if (!parts.ok()) return Fail(error, parts.error());
  return true;
}

bool PanelBuilder::BuildDialogs(Engine& engine, std::string& error) {
  if (CurrentCanvas::instance) return true;
  const UiLayout* layout = UiLayout::Get(kDialogs, error);
  if (!layout) return Fail(error, error);
  GameObject* layer = engine.CreateObject("CurrentCanvas", nullptr, false);
  auto* canvas = layer->AddComponent<Canvas>();
  canvas->sortingOrder = kDialogLayerOrder;
  layer->AddComponent<RectTransform>();
  layer->AddComponent<GraphicRaycaster>();
  engine.DontDestroyOnLoad(layer);
  auto* holder = layer->AddComponent<CurrentCanvas>();
  auto* general = layer->AddComponent<GeneralUI>();
  GameObject* prompt = layout->Build(engine, layer, "prompt", error);
  GameObject* loading = layout->Build(engine, layer, "loading", error);
  GameObject* toast = layout->Build(engine, layer, "toast", error);
  GameObject* alert = layout->Build(engine, layer, "alert", error);
  // All four trees are tried before this test, and with one missing none of them gets its
  // component.
  if (!prompt || !loading || !toast || !alert) {
    layer->SetActive(true);
    return Fail(error, error);
  }
  auto* prompting = prompt->AddComponent<Prompting>();
  UiParts parts(prompt, layout->fileName());
  prompting->Bind(parts);
  UiParts loadingParts(loading, layout->fileName());
  if (GameObject* spinner = loadingParts.Object("spinner")) spinner->AddComponent<RotateImage>();
  auto* toaster = toast->AddComponent<ToastScript>();
  // toastSeconds is optional: without it the toast keeps its own DestroyTime.
  if (auto seconds = layout->Number("toastSeconds")) toaster->DestroyTime = *seconds;
  auto* alerter = alert->AddComponent<AlertScript>();
  // The alert reports into a string of its own and not into parts, so the file and node names are
  // put in front of it below.
  std::string alertError;
  bool alertOk = alerter->Bind(alertError);
  holder->prompting = prompting;
  holder->loading = loading;
  holder->toast = toaster;
  general->prompting = prompting;
  general->Loading = loading;
  // Switched on only now that holder and general have their references and the toast its time. The
  // alert below can wake only under a layer that is on.
  layer->SetActive(true);
  // The alert registers itself when it first wakes; it starts hidden, so it is woken here.
  if (!alert->activeSelf()) {
    alert->SetActive(true);
    alert->SetActive(false);
  }
  // Faults in the parts are reported last, with the layer already on, so the dialogs that did bind
  // are there although the result is false.
  if (!parts.ok()) return Fail(error, parts.error());
  if (!loadingParts.ok()) return Fail(error, loadingParts.error());
  if (!alertOk) return Fail(error, layout->fileName() + ": nodes.alert: " + alertError);
  return true;
}

}  // namespace pelvora
