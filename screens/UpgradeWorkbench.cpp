/*
 * Fits the shared upgrade panel to one counter at a time, chosen by the id that an event record
 * carries. TakeRecord stores that record, and from then on level, cap, price and purchase are all
 * looked up by the id. The profit rows multiply the counter's own profit by that of the kind it
 * sells, so the texts depend on two levels, and TextsKey folds the second into the redraw check.
 * ClickKind hands the counter and its kind to the chooser by event.
 */
#include "screens/UpgradeWorkbench.h"

#include <cmath>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "core/XLocalization.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/CountUpText.h"

namespace pelvora {

int UpgradeWorkbench::Level() const {
  const auto& levels = MyPlayerManager::Instance()->WorkbenchLevel();
  // The player's saved level wins; the level from the last record serves only when the id lies
  // outside the saved list.
  return id >= 0 && static_cast<size_t>(id) < levels.size() ? levels[static_cast<size_t>(id)] : level;
}

int UpgradeWorkbench::Cap() const {
  const auto& data = NumberManager::Instance()->WorkenchData;
  auto it = data.find(id);
  // A counter without table data gets a cap of 0, so no level lies below it.
  return it == data.end() ? 0 : static_cast<int>(it->second.UpperLimit);
}

float UpgradeWorkbench::Price(int n) const { return NumberManager::Instance()->costWorkbenchCoin(id, n); }
EventName UpgradeWorkbench::RefreshEvent() const { return Events::kUpdateWorkbenchinfo; }
bool UpgradeWorkbench::RaiseLevel(int amount) { return MyPlayerManager::Instance()->UpdateWorkbenchLevel(id, amount); }

int UpgradeWorkbench::TextsKey() const {
  int kind = static_cast<int>(typeId);
  const auto& kinds = MyPlayerManager::Instance()->CommodityLevel();
  // -2 marks a kind outside the list; adding 2 below brings it to 0, apart from a stored -1, which
  // becomes 1. Kind 3 at level 4 gives 3 * 16 + 4 + 2 = 54. Keys stay distinct while a kind's
  // level lies between -2 and 13.
  int kindLevel = kind >= 0 && static_cast<size_t>(kind) < kinds.size() ? kinds[static_cast<size_t>(kind)] : -2;
  return kind * 16 + kindLevel + 2;
}

void UpgradeWorkbench::TakeRecord(EventInfo* info) {
  if (info) {
    id = EventInfo::GetInt(info, "id", id);
    level = EventInfo::GetInt(info, "level", level);
    typeId = static_cast<IceCreamType>(EventInfo::GetInt(info, "typeId", static_cast<int>(typeId)));
  }
  // This must follow the id, because Level() looks up by it; the record's own level survives only
  // as the fallback there.
  level = Level();
}

void UpgradeWorkbench::UpdateInfo(EventInfo* info) {
  UpgradePanel::UpdateInfo(info);
  // Only the presence of an id is tested, so counter 0 opens the panel too. A refresh without a
  // record, or with the panel already active, stops here.
  if (!info || !info->eventInteger.count("id") || gameObject().activeSelf()) return;
  if (auto* gm = engine().FindObjectOfType<GameManager>()) gm->ClickWorkbench();
}

void UpgradeWorkbench::UpdateItemInfo() {
  MyPlayerManager* p = MyPlayerManager::Instance();
  NumberManager* n = NumberManager::Instance();
  int L = Level();
  if (Image* icon = _icon.Get()) {
    if (const IceCream* kind = p->iceCream().GetItemByKind(typeId)) icon->sprite = kind->CommodityIcon;
  }
  const std::string& lang = XLocalization::language();
  if (Text* label = _label.Get()) {
    if (lang == "English") label->text = "No." + std::to_string(id + 1);
    else if (lang == "Chinese") label->text = std::to_string(id + 1) + XLocalization::Get("号柜台");
  }
  if (GameObject* hint = evolutionObj.Get()) {
    // The hint names the next threshold: level 199 shows 200, level 200 shows 400, and from 400 on
    // it is hidden.
    int stage = L < 200 ? 200 : L < 400 ? 400 : 0;
    hint->SetActive(stage > 0);
    Text* t = txt_evolutionLevel.Get();
    if (stage > 0 && t) {
      if (lang == "English") t->text = "Full upgrade after level " + std::to_string(stage);
      else if (lang == "Chinese")
        t->text = std::to_string(stage) + XLocalization::Get("级后") + "\n" + XLocalization::Get("可全面升级");
    }
  }
  int kind = static_cast<int>(typeId);
  const auto& kinds = p->CommodityLevel();
  int kindLevel = kind >= 0 && static_cast<size_t>(kind) < kinds.size() ? kinds[static_cast<size_t>(kind)] : 0;
  const CommodityInfo& info = n->costUpgradeCommodity(kind);
  // The table has profits for kind levels 0 to 5; any other level gives a factor of 0, and both
  // profits then show as zero. The fraction is cut off before multiplying.
  float f = kindLevel >= 0 && kindLevel < 6 ? std::trunc(info.profit[static_cast<size_t>(kindLevel)]) : 0;
  nowProfit = n->costWorkbenchProfit(L, id) * f;
  // This is the gain over the present profit: 40 rising to 55 with a factor of 3 gives 165 - 120 =
  // 45. AfterPurchase sets the amount to 0, which makes the gain 0.
  nextProfit = upgradeNumber > 0 ? n->costWorkbenchProfit(L + upgradeNumber, id) * f - nowProfit : 0;
  CountUpText::Show(_NowProfit.Get(), MathUtil::ReadLongNumber(nowProfit));
  CountUpText::Show(_NextProfit.Get(), MathUtil::ReadLongNumber(nextProfit));
}

void UpgradeWorkbench::ClickKind() {
  SourceBase::Play("btnClick");
  EventManager::TriggerEvent(Events::kCloseMenu);
  EventInfo info;
  info.eventInteger["workeId"] = id;
  info.eventIceCreamType["type"] = typeId;
  EventManager::TriggerEvent(Events::kUpdateIceCreamItem, &info);
}

}  // namespace pelvora
