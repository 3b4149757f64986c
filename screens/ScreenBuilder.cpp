/*
 * Checks the layout files and builds the display, the upgrade panels, the achievement list and the
 * reward panels from them. CheckLayouts reads the files up front, and the builders then take the
 * kept layouts by name with UiLayout::Get. A builder makes a tree on the canvas, adds its
 * component, binds it through UiParts and hands the panel to the controller or the display.
 * BuildHud goes before BuildRewardPanel: it expects an empty canvas and puts there the UIManager
 * that the reward panel is linked to.
 */
#include "screens/ScreenBuilder.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "platform/BackgroundThreads.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/AchievementItem.h"
#include "screens/AchievementUI.h"
#include "screens/CountUpText.h"
#include "screens/OfflineRewardPanel.h"
#include "screens/RewardPanel.h"
#include "screens/UIManager.h"
#include "screens/UiLayout.h"
#include "screens/UiParts.h"
#include "screens/UpgradeCashTruck.h"
#include "screens/UpgradeSecurity.h"
#include "screens/UpgradeTreasury.h"
#include "screens/UpgradeWorkbench.h"

namespace pelvora {
namespace {

constexpr const char* kHud = "Hud";
constexpr const char* kUpgrade = "UpgradePanels";
constexpr const char* kAchievements = "Achievements";
constexpr const char* kRewards = "Rewards";

bool Fail(std::string& error, const std::string& message) {
  error = message;
  Log::Error(message);
  return false;
}

// Builds one upgrade panel in steps: the common panel tree, the tree named by body inside its
// window/body slot, the component T, then T's value rows. A null result means the panel must not
// be given to the controller.
template <class T>
T* BuildUpgrade(Engine& engine, GameObject* canvas, const UiLayout& layout, const char* body, const char* name,
                std::string& error) {
  GameObject* panel = layout.BuildPanel(engine, canvas, "panel", name, error);
  if (!panel) return nullptr;
  GameObject* slot = panel->Find("window/body");
  if (!slot) {
    Fail(error, layout.fileName() + ": nodes.panel needs an element window/body");
    return nullptr;
  }
  // The body is built before T is added and bound, so T's lookups see the whole tree.
  if (!layout.Build(engine, slot, body, error)) return nullptr;
  auto* p = panel->AddComponent<T>();
  UiParts parts(panel, layout.fileName());
  // The result can be dropped here: parts keeps the fault and is tested at the end.
  p->Bind(parts);
  // Every value row below the body: named by the kind it shows.
  if (GameObject* rows = panel->Find("window/body/" + std::string(body) + "/rows")) {
    for (size_t i = 0; i < rows->childCount(); ++i) {
      GameObject* row = rows->child(i);
      // The row's name is also the last step of its path below, so renaming a row in the layout
      // changes both its kind and where its texts are looked up.
      auto kind = UpgradeItem::KindNamed(row->name());
      if (!kind) {
        Fail(error, layout.fileName() + ": nodes." + body + ": the row \"" + row->name() + "\" names no value kind");
        return nullptr;
      }
      UpgradeItem item;
      item.kind = *kind;
      item.Num = parts.Get<Text>("window/body/" + std::string(body) + "/rows/" + row->name() + "/now", "a text");
      item.NextLevelInfo = parts.Get<Text>("window/body/" + std::string(body) + "/rows/" + row->name() + "/next", "a text");
      p->upgradeItem.push_back(item);
    }
  }
  CountUpText::AddTo(panel, {"window/level/text", "window/amount", "window/buy/price"});
  for (UpgradeItem& item : p->upgradeItem) {
    // The GetComponent test keeps a text from carrying two CountUpText components. A text that was
    // not found is null and is skipped; its fault comes out just below.
    if (Text* t = item.Num.Get(); t && !t->GetComponent<CountUpText>()) t->gameObject().AddComponent<CountUpText>();
    if (Text* t = item.NextLevelInfo.Get(); t && !t->GetComponent<CountUpText>()) t->gameObject().AddComponent<CountUpText>();
  }
  if (!parts.ok()) {
    Fail(error, parts.error());
    return nullptr;
  }
  return p;
}

}  // namespace

bool ScreenBuilder::CheckLayouts(std::string& error) {
  // The files the screens need, with the trees each must hold.
  const std::pair<const char*, std::vector<const char*>> needed[] = {
      {kHud, {"hud"}},
      {kUpgrade, {"panel", "treasury", "courier", "security", "counter"}},
      {kAchievements, {"panel", "row", "star"}},
      {kRewards, {"reward", "offline"}},
      {"CommodityUpgrade", {"panel"}},
      {"Shop", {"panel"}},
      {"Settings", {"settings", "agreement"}},
      {"Dialogs", {"prompt", "alert", "toast", "loading"}},
      {"StoreSheet", {"sheet"}}};
  std::error_code ec;
  std::vector<std::string> files;
  // The error code keeps a missing folder from throwing: files then stays empty, and Hud, the
  // first needed name, is reported as missing.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Resources::Root()) / "ui", ec)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path().stem().string());
  }
  for (const auto& [name, nodes] : needed) {
    if (std::find(files.begin(), files.end(), name) == files.end()) {
      error = "resources/ui/" + std::string(name) + ".json: missing file";
      return false;
    }
  }
  // Directory order is not fixed, so sorting makes the reported fault the same from run to run.
  std::sort(files.begin(), files.end());
  // Kept, so the screens built next do not parse them again. Every other file is read on a
  // second thread; the first fault in the order of the names is the one reported.
  std::vector<const UiLayout*> layouts(files.size(), nullptr);
  // Both vectors get their full size before the second thread starts, and each file has its own
  // slot, so the two threads write to different elements and need no lock for them.
  std::vector<std::string> errors(files.size());
  auto readEvery = [&](size_t from) {
    for (size_t i = from; i < files.size(); i += 2) layouts[i] = UiLayout::Reload(files[i], errors[i]);
  };
  // With five files this thread reads 0, 2 and 4 and the other reads 1 and 3. get() must come
  // before the results are read, and before the locals the lambda refers to go away.
  auto odd = BackgroundThreads::Async([&] { readEvery(1); });
  readEvery(0);
  odd.get();
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    std::string fileName = "resources/ui/" + name + ".json";
    const UiLayout* layout = layouts[i];
    if (!layout) {
      error = errors[i];
      return false;
    }
    // A file outside the table has only to load; one in it must also hold each node listed for it.
    for (const auto& [needName, nodes] : needed) {
      if (name != needName) continue;
      for (const char* node : nodes) {
        if (!layout->Node(node)) {
          error = fileName + ": nodes." + node + ": missing";
          return false;
        }
      }
    }
  }
  return true;
}

// Both builders run later, on the root object they are given, so they capture nothing and fetch
// the layout again each time. They have no way to return a fault, so it is logged, and without its
// node the root stays bare.
void ScreenBuilder::RegisterTemplates(Engine& engine) {
  engine.RegisterTemplate(kAchievementRow, [](GameObject& root) {
    std::string error;
    const UiLayout* layout = UiLayout::Get(kAchievements, error);
    const UiNode* node = layout ? layout->Node("row") : nullptr;
    if (!node) {
      Log::Error(layout ? layout->fileName() + ": nodes.row: missing" : error);
      return;
    }
    UiLayout::BuildInto(root.engine(), root, *node);
    auto* item = root.AddComponent<AchievementItem>();
    // The row knows the star only by its template name, so the two registrations belong together.
    item->template_Level = kAchievementStar;
    // Optional: without starStep the item keeps its own default.
    if (auto step = layout->Number("starStep")) item->starStep = *step;
    UiParts parts(&root, layout->fileName());
    if (!item->Bind(parts)) Log::Error(parts.error());
    CountUpText::AddTo(&root, {"progress/text", "claim/reward"});
  });
  engine.RegisterTemplate(kAchievementStar, [](GameObject& root) {
    std::string error;
    const UiLayout* layout = UiLayout::Get(kAchievements, error);
    const UiNode* node = layout ? layout->Node("star") : nullptr;
    if (!node) {
      Log::Error(layout ? layout->fileName() + ": nodes.star: missing" : error);
      return;
    }
    UiLayout::BuildInto(root.engine(), root, *node);
    // The lit star is the first child; a star without one shows no tier.
    if (root.childCount() == 0) Log::Error(layout->fileName() + ": nodes.star needs a child (the lit star)");
  });
}

bool ScreenBuilder::BuildHud(Engine& engine, GameObject* canvas, std::string& error) {
  const UiLayout* layout = UiLayout::Get(kHud, error);
  if (!layout) return Fail(error, error);
  if (canvas->childCount() != 0) Log::Warning("The display is not the canvas's first child; UIIsShow reads it so.");
  if (!layout->Build(engine, canvas, "hud", error)) return Fail(error, error);
  // UIManager sits on the canvas itself, so the paths here begin with hud/, and BuildRewardPanel
  // can get it from the canvas later.
  auto* hud = canvas->AddComponent<UIManager>();
  UiParts parts(canvas, layout->fileName());
  if (!hud->Bind(parts, *layout, error)) return Fail(error, error);
  CountUpText::AddTo(canvas, {"hud/money/amount", "hud/money/income", "hud/gold/amount", "hud/level/text"});
  return true;
}

bool ScreenBuilder::BuildUpgradePanels(Engine& engine, GameObject* canvas, GameManager& gm, std::string& error) {
  const UiLayout* layout = UiLayout::Get(kUpgrade, error);
  if (!layout) return Fail(error, error);
  auto* treasury = BuildUpgrade<UpgradeTreasury>(engine, canvas, *layout, "treasury", "panel_UpgradeTreasury", error);
  auto* courier = BuildUpgrade<UpgradeCashTruck>(engine, canvas, *layout, "courier", "panel_CashTruckUpgrade", error);
  auto* counter = BuildUpgrade<UpgradeWorkbench>(engine, canvas, *layout, "counter", "panel_WorkbenchUpgrade", error);
  auto* security = BuildUpgrade<UpgradeSecurity>(engine, canvas, *layout, "security", "panel_SucurityUpgrade", error);
  // All four builds have been tried by now, so a fault in one does not keep the others from being
  // built, but the controller gets either all four panels or none.
  if (!treasury || !courier || !counter || !security) return false;
  gm.panel_UpgradeTreasury = &treasury->gameObject();
  gm.panel_CashTruckUpgrade = &courier->gameObject();
  gm.panel_WorkbenchUpgrade = &counter->gameObject();
  gm.panel_SucurityUpgrade = &security->gameObject();
  // The counter's body holds elements of its own beyond the value rows, and they are bound here.
  // The controller already has the four panels at this point; a missing element still makes the
  // result false.
  UiParts parts(&counter->gameObject(), layout->fileName());
  const std::string body = "window/body/counter/";
  counter->_label = parts.Get<Text>(body + "label", "a text");
  counter->_icon = parts.Get<Image>(body + "icon", "an image");
  counter->_NowProfit = parts.Get<Text>(body + "profit/now", "a text");
  counter->_NextProfit = parts.Get<Text>(body + "profit/next", "a text");
  counter->evolutionObj = parts.Object(body + "evolution");
  counter->txt_evolutionLevel = parts.Get<Text>(body + "evolution/text", "a text");
  if (auto* b = parts.Get<Button>(body + "kind", "a button")) b->AddListener([counter] { counter->ClickKind(); });
  CountUpText::AddTo(&counter->gameObject(), {"window/body/counter/profit/now", "window/body/counter/profit/next"});
  if (!parts.ok()) return Fail(error, parts.error());
  return true;
}

bool ScreenBuilder::BuildAchievements(Engine& engine, GameObject* canvas, GameManager& gm, std::string& error) {
  const UiLayout* layout = UiLayout::Get(kAchievements, error);
  if (!layout) return Fail(error, error);
  GameObject* panel = layout->BuildPanel(engine, canvas, "panel", "panel_Achievenment", error);
  if (!panel) return Fail(error, error);
  auto* list = panel->AddComponent<AchievementUI>();
  // The list names its row template, so RegisterTemplates has to run before rows are made.
  list->template_Item = kAchievementRow;
  auto height = layout->Number("rowHeight");
  auto gap = layout->Number("rowGap");
  if (!height || !gap) return Fail(error, layout->fileName() + ": values needs rowHeight [h] and rowGap [g]");
  list->rowHeight = *height;
  list->rowGap = *gap;
  UiParts parts(panel, layout->fileName());
  if (!list->Bind(parts)) return Fail(error, parts.error());
  gm.panel_Achievenment = panel;
  return true;
}

bool ScreenBuilder::BuildOfflineReward(Engine& engine, GameObject* canvas, GameManager& gm, std::string& error) {
  const UiLayout* layout = UiLayout::Get(kRewards, error);
  if (!layout) return Fail(error, error);
  // The offline reward and the one-off reward are two trees of the same file, each built into a
  // panel of its own.
  GameObject* panel = layout->BuildPanel(engine, canvas, "offline", "panel_OfflineReward", error);
  if (!panel) return Fail(error, error);
  auto* offline = panel->AddComponent<OfflineRewardPanel>();
  UiParts parts(panel, layout->fileName());
  if (!offline->Bind(parts)) return Fail(error, parts.error());
  CountUpText::AddTo(panel, {"window/amount"});
  gm.panel_OfflineReward = panel;
  return true;
}

bool ScreenBuilder::BuildRewardPanel(Engine& engine, GameObject* canvas, std::string& error) {
  const UiLayout* layout = UiLayout::Get(kRewards, error);
  if (!layout) return Fail(error, error);
  GameObject* panel = layout->BuildPanel(engine, canvas, "reward", "RewardPanel", error);
  if (!panel) return Fail(error, error);
  auto* reward = panel->AddComponent<RewardPanel>();
  UiParts parts(panel, layout->fileName());
  if (!reward->Bind(parts)) return Fail(error, parts.error());
  // The names must be in place before the panel's first Show, which copies them into the sprites.
  // All four are required because the one panel serves both money and gold.
  reward->S_money = layout->Picture("S_money");
  reward->S_Gold = layout->Picture("S_Gold");
  reward->s_moneyIcon = layout->Picture("s_moneyIcon");
  reward->s_goldIcon = layout->Picture("s_goldIcon");
  if (reward->S_money.empty() || reward->S_Gold.empty() || reward->s_moneyIcon.empty() || reward->s_goldIcon.empty()) {
    return Fail(error, layout->fileName() + ": pictures needs S_money, S_Gold, s_moneyIcon and s_goldIcon");
  }
  // This panel is reached through the display, not the controller. With no UIManager on the canvas
  // it is built but not linked, and the result is still true.
  if (UIManager* hud = canvas->GetComponent<UIManager>()) hud->rewardPanel = reward;
  return true;
}

}  // namespace pelvora
