/*
 * Drives the kind board and the kind chooser. Level -1 is a locked kind and 0 to 5 index the
 * balance lists. On the board, Initialize turns the player's level into prices, pictures and
 * buttons, UpdateUpgradeInfo takes a running upgrade from the store, and Update counts it down and
 * completes it. In the chooser, the panel creates one entry per kind and gives each the counter's
 * id; a tapped entry sends that id and its kind back as an event.
 */
#include "floor/CommodityItem.h"

#include <algorithm>
#include <cstdio>

#include "core/Analytics.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "core/TutorialFlags.h"
#include "core/XLocalization.h"
#include "floor/Looks.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

// The balance lists' entry of the next level: 0 (the unlock) to 5 for any level, however
// damaged, and without the +1 overflowing.
size_t Next(int level) { return static_cast<size_t>(std::clamp(level, -1, 4) + 1); }

}  // namespace

void CommodityItem::Start() {
  EventManager::StartListening(Events::kUpdateUpgradeInfo, [this](EventInfo* i) { UpdateUpgradeInfo(i); }, this);
  // Called once directly, so an upgrade already running in the store is picked up without waiting
  // for an event.
  UpdateUpgradeInfo(nullptr);
}

bool CommodityItem::isUnclock() { return engine().store().GetInt(StoreKeys::CommodityIsUnclock(CommodityId), 0) == 1; }

void CommodityItem::SetIsUnclock(bool unlocked) {
  // With no change the pictures are left alone, which is why Initialize also shows and hides them
  // itself.
  if (isUnclock() == unlocked) return;
  engine().store().SetInt(StoreKeys::CommodityIsUnclock(CommodityId), unlocked ? 1 : 0);
  Looks::Show(Unclock, !unlocked);
  Looks::Show(Upgrade, unlocked);
}

void CommodityItem::ShowBuyButton(bool can) {
  SpriteRenderer* b = buyBtn.Get();
  if (!b) return;
  b->sprite = can ? canBuySprite : cantBuy;
  if (b->gameObject().childCount() > 0) b->gameObject().child(0)->SetActive(can);
}

void CommodityItem::Initialize() {
  MyPlayerManager* p = MyPlayerManager::Instance();
  if (!com) com = NumberManager::Instance()->costUpgradeCommodity(CommodityId);
  auto idx = static_cast<size_t>(CommodityId);
  // A kind with no entry in the level list counts as locked. A negative id becomes a huge index
  // and fails the same check.
  level = idx < p->CommodityLevel().size() ? p->CommodityLevel()[idx] : -1;
  SetIsUnclock(level >= 0);
  // The price of the next step: level -1 reads entry 0, the unlock; level 2 reads entry 3; level 5
  // stays on entry 5.
  needCoin = com->coin[Next(level)];
  const IceCream* kind = p->iceCream().GetItemByKind(static_cast<IceCreamType>(CommodityId));
  // A locked kind shows its picture darkened, so the player sees what the unlock buys.
  if (SpriteRenderer* s = icon.Get(); s && kind) {
    s->sprite = kind->CommodityIcon;
    s->color = level >= 0 ? Color::White() : Color{0.35f, 0.35f, 0.4f, 1};
  }
  if (level >= 0) {
    auto L = static_cast<size_t>(std::clamp(level, 0, 5));
    nowProfit = com->profit[L];
    // At level 5 both indexes are 5, so the current and next profit are the same.
    nextProfit = com->profit[Next(level)];
    madeTime = com->time[L];
    UpgradeTime = com->UpgradeTime[Next(level)];
    Looks::Show(Unclock, false);
    Looks::Show(Upgrade, true);
    for (size_t i = 0; i < levelObj.size(); ++i) Looks::Show(levelObj[i], static_cast<int>(i) < level);
    if (kind) Looks::SetText(txt_name, XLocalization::Get(kind->name));
    Looks::SetText(txt_BuyCoin, MathUtil::ReadLongNumber(needCoin));
    // One upgrade runs at a time for all kinds, so having enough coins does not light the button
    // while another is under way.
    ShowBuyButton(needCoin <= p->coinFloat() && !p->CommodityIsUpgrade());
  } else {
    Looks::Show(Unclock, true);
    Looks::Show(Upgrade, false);
    Looks::SetText(txt_UnclockCoin, MathUtil::ReadLongNumber(needCoin));
    unclockEnabled_ = needCoin <= p->coinFloat();
    if (SpriteRenderer* b = unclockBtn.Get()) b->sprite = unclockEnabled_ ? canUnclockSprite : cantUnclockBuy;
  }
}

LocalDateTime CommodityItem::RunningEnd(KeyValueStore& s, int id, LocalDateTime now, float minutes) {
  std::string key = StoreKeys::CommodityEndUpgradeTime(id);
  std::string stored = s.GetString(key, "");
  // A readable end is returned as it stands, even when it has passed; the caller then completes
  // the upgrade.
  if (auto end = LocalDateTime::Parse(stored)) return *end;
  // Whole seconds, as every stored moment, so both watchers compare the same end.
  LocalDateTime end = *LocalDateTime::Parse(now.AddSeconds(static_cast<double>(minutes) * 60).ToText());
  Log::Error("The stored end of kind " + std::to_string(id) + "'s upgrade (" + key + " = \"" + stored +
             "\") is missing or not a date and time; the upgrade runs on until " + end.ToText() + ".");
  // Without storing it, each later call would count the full time again from its own `now`, and
  // the upgrade would keep moving away.
  s.SetString(key, end.ToText());
  return end;
}

float CommodityItem::UpgradeMinutes(int id, int level) {
  return NumberManager::Instance()->costUpgradeCommodity(id).UpgradeTime[Next(level)];
}

void CommodityItem::UpdateUpgradeInfo(EventInfo*) {
  KeyValueStore& s = engine().store();
  // The store holds the id of the one kind being upgraded, or -1 when none is.
  int running = s.GetInt(StoreKeys::kCommodityIsUpgrade, -1);
  isUpgrade = running == CommodityId;
  LocalDateTime now = engine().Now();
  if (isUpgrade) {
    const auto& levels = MyPlayerManager::Instance()->CommodityLevel();
    auto idx = static_cast<size_t>(CommodityId);
    int L = idx < levels.size() ? levels[idx] : 0;
    UpgradeEndTime = RunningEnd(s, CommodityId, now, UpgradeMinutes(CommodityId, L));
  } else {
    UpgradeEndTime = now;
  }
  Looks::Show(TimeBtn, isUpgrade);
  // False only when another kind's upgrade runs: with kind 3 running, item 3 passes true and item
  // 1 passes false.
  ShowBuyButton(!(!isUpgrade && running >= 0));
}

std::string CommodityItem::RemainingText(double seconds) {
  // Fractions are cut off and negative times become 0. So 3600 gives "01h:00m:00s", while 3599.9
  // gives "59m:59s".
  auto whole = static_cast<long long>(std::max(0.0, seconds));
  long long h = whole / 3600, m = whole % 3600 / 60, s = whole % 60;
  char buf[48];
  if (h > 0) std::snprintf(buf, sizeof buf, "%02lldh:%02lldm:%02llds", h, m, s);
  else std::snprintf(buf, sizeof buf, "%02lldm:%02llds", m, s);
  return buf;
}

void CommodityItem::Update() {
  if (!isUpgrade) return;
  LocalDateTime now = engine().Now();
  if (UpgradeEndTime <= now) {
    // Lowered before the completion call, so the next frame does not try again even when that call
    // reports false.
    isUpgrade = false;
    // The other watcher (the upgrade panel) may have completed it in this frame already.
    if (!MyPlayerManager::Instance()->FinishKindUpgrade(CommodityId)) return;
    // UpgradeTime is in minutes and the formatter gets whole seconds as text: 2.5 is passed as
    // "150".
    Looks::SetText(txt_UpgradeTime,
                   NumberManager::formatDateTime(std::to_string(static_cast<long long>(UpgradeTime * 60))));
    return;
  }
  Looks::SetText(txt_UpgradeTime, RemainingText(UpgradeEndTime.SecondsSince(now)));
}

void CommodityItem::UnclockCommodity() {
  MyPlayerManager* p = MyPlayerManager::Instance();
  // The button's sprite only shows whether the price can be paid, so the coins are compared again
  // here, against the price from the last Initialize.
  if (needCoin > p->coinFloat()) return;
  // A damaged save without this kind's entry: no charge for an unlock that cannot happen.
  if (static_cast<size_t>(CommodityId) >= p->CommodityLevel().size()) return;
  // Opened before the charge so that the payment and the new level are committed together; a kill
  // between them must not take the coins without giving the kind.
  KeyValueStore::Transaction purchase(engine().store());
  p->UpdateCoin(-needCoin);
  p->UpdateCommodityLevel(CommodityId, 1);
  Analytics::Current().Unlock("kind", CommodityId, needCoin);
}

// Charges nothing itself: it hands the kind and its level to the upgrade panel. The menus are
// closed first, so that event cannot close the panel requested after it.
void CommodityItem::UpgradeCommodity() {
  SourceBase::Play("OpenPanel");
  EventManager::TriggerEvent(Events::kCloseMenu);
  EventInfo info;
  info.eventInteger["id"] = CommodityId;
  info.eventInteger["level"] = level;
  EventManager::TriggerEvent(Events::kShowCommodity, &info);
  EventManager::TriggerEvent(Events::kShowCommodityPanel);
  TutorialFlags::isTutorialCom = false;
}

// ---- chooser ----

void SelectIceCreamKind::Loading() {
  EventManager::StartListening(Events::kUpdateIceCreamItem, [this](EventInfo* i) { UpdateIceCreamItem(i); }, this);
  GameObject* parent = ground.Get();
  if (!parent || Pre_IceCream.empty()) return;
  for (const auto& kind : MyPlayerManager::Instance()->iceCream().item) {
    GameObject* entry = engine().Instantiate(Pre_IceCream, parent);
    // The remaining entries use the same template and parent, so the loop gives up at the first
    // failure.
    if (!entry) return;
    if (auto* item = entry->GetComponent<IceItem>()) item->SetIceItem(kind.type, false);
  }
}

void SelectIceCreamKind::UpdateIceCreamItem(EventInfo* info) {
  gameObject().SetActive(true);
  int worke = EventInfo::GetInt(info, "workeId", 0);
  IceCreamType selected = EventInfo::GetKind(info, "type", IceCreamType::韭菜火炬冰淇淋);
  GameObject* parent = ground.Get();
  if (!parent) return;
  for (size_t i = 0; i < parent->childCount(); ++i) {
    if (auto* item = parent->child(i)->GetComponent<IceItem>()) {
      // Setting the entry again also rereads its level, so a kind unlocked since the last opening
      // appears unlocked.
      item->SetIceItem(item->type, item->type == selected);
      item->workeId = worke;
    }
  }
}

void SelectIceCreamKind::OnClose() {
  // The panel is only hidden; its entries stay and are refreshed by the next UpdateIceCreamItem.
  gameObject().SetActive(false);
  SourceBase::Play("ClosePanel");
  TutorialFlags::isTutorial = false;
}

void IceItem::SetIceItem(IceCreamType kind, bool isClick) {
  Looks::Show(Click, isClick);
  type = kind;
  MyPlayerManager* p = MyPlayerManager::Instance();
  if (const IceCream* k = p->iceCream().GetItemByKind(kind)) {
    Looks::SetText(txt_Name, XLocalization::Get(k->name));
    if (Image* img = image_s.Get()) img->sprite = k->UISelectIcon;
  }
  auto idx = static_cast<size_t>(kind);
  // As on the board, a missing entry means locked. SelectIceItem later relies on this stored
  // level.
  level = idx < p->CommodityLevel().size() ? p->CommodityLevel()[idx] : -1;
  Looks::Show(Unclock, level < 0);
  for (size_t i = 0; i < Level.size(); ++i) Looks::Show(Level[i], static_cast<int>(i) < level);
}

void IceItem::SelectIceItem() {
  SourceBase::Play("btnClick");
  // Tapping a locked kind sends no choice and leaves the chooser open, but the tutorial flag below
  // is cleared either way.
  if (level >= 0) {
    EventInfo info;
    info.eventInteger["workeId"] = workeId;
    info.eventIceCreamType["IceCreamType"] = type;
    EventManager::TriggerEvent(Events::kChooseKind, &info);
    EventManager::TriggerEvent(Events::kCloseMenu);
  }
  TutorialFlags::isTutorial = false;
}

}  // namespace pelvora
