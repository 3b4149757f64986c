/*
 * Turns the player's stored levels into behaviour on the shop floor. Start fills the kind board,
 * subscribes the handlers, then runs the level and income handlers once by hand, so stored
 * progress applies before any event arrives. The handlers ignore their event argument and reread
 * MyPlayerManager, so the manager must hold the new value before the event is sent. Update drives
 * the double-income countdown, and generateCoin turns a reward into a flying burst or, failing
 * that, a direct credit.
 */
#include "floor/MapManager.h"

#include <cstdio>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "core/XLocalization.h"
#include "floor/Boss.h"
#include "floor/CommodityItem.h"
#include "floor/FlyingCat.h"
#include "floor/RewardEffects.h"
#include "floor/Starff.h"
#include "floor/UpgradeHint.h"
#include "floor/Workbench.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

// The level steps of speed and pause; a zero divisor (a broken table) gives no steps
// instead of a crash.
int Steps(int level, int divisor) { return divisor > 0 ? level / divisor : 0; }

// The suffix goes through XLocalization, and a label that is not there is skipped, so callers need
// no check of their own.
void SetLabel(Ref<Text>& label, int level) {
  if (Text* t = label.Get()) t->text = std::to_string(level) + XLocalization::Get("级");
}

}  // namespace

void MapManager::Awake() { instance = this; }

void MapManager::OnDestroy() {
  // Cleared only while it still points here: a newer manager may already have registered itself in
  // Awake.
  if (instance == this) instance = nullptr;
}

void MapManager::Start() {
  InitializeMap();
  EventManager::StartListening(Events::kSetTreasuryLevel, [this](EventInfo* i) { SetTreasuryLevel(i); }, this);
  EventManager::StartListening(Events::kSetFlyingCarLevel, [this](EventInfo* i) { SetFlyingCarLevel(i); }, this);
  EventManager::StartListening(Events::kSetSecurityLevel, [this](EventInfo* i) { SetSecurityLevel(i); }, this);
  EventManager::StartListening(Events::kUpdateCommodity, [this](EventInfo* i) { UpdateCommodity(i); }, this);
  EventManager::StartListening(Events::kGetAvgCoin, [this](EventInfo* i) { GetAvgCoin(i); }, this);
  // A null event is fine because none of these handlers reads its argument.
  SetTreasuryLevel(nullptr);
  SetFlyingCarLevel(nullptr);
  SetSecurityLevel(nullptr);
  GetAvgCoin(nullptr);
  SetDouble();
  generateFlyCat();
  // Our scene lists no courier of its own, so a second wanted one comes a little later, spaced
  // behind the first instead of on top of it.
  if (MyPlayerManager::Instance()->FlyCatNum() > 1) Invoke("SecondCourier", kSecondCourierDelay, [this] { generateFlyCat(); });
}

void MapManager::InitializeMap() {
  for (Workbench* w : workBench) w->SetWorkbench(nullptr);
  ShowCommodity();
}

void MapManager::ShowCommodity() {
  GameObject* board = CommodityBoard.Get();
  // Without a board or a template the floor simply runs without kind items.
  if (!board || CommodityItem.empty()) return;
  const auto& kinds = MyPlayerManager::Instance()->iceCream().item;
  for (size_t i = 0; i < kinds.size(); ++i) {
    GameObject* o = engine().Instantiate(CommodityItem, board, false);
    if (!o) return;
    // Kinds beyond the listed slots keep the position their template gives them.
    if (i < commodityBoardSlots.size()) o->transform().SetLocalPosition(commodityBoardSlots[i]);
    // The namespace is spelled out because the string member CommodityItem hides the type of the
    // same name here.
    if (auto* item = o->GetComponent<pelvora::CommodityItem>()) {
      // The id goes in before activation and Initialize, so code run by either already finds the
      // right kind.
      item->CommodityId = static_cast<int>(kinds[i].type);
      o->SetActive(true);
      item->Initialize();
    } else {
      o->SetActive(true);
    }
  }
}

void MapManager::UpdateCommodity(EventInfo*) {
  GameObject* board = CommodityBoard.Get();
  if (!board) return;
  for (size_t i = 0; i < board->childCount(); ++i) {
    if (auto* item = board->child(i)->GetComponent<pelvora::CommodityItem>()) item->Initialize();
  }
}

// Shows the level, then compares the player's coins with the price of one step and of ten. At
// level 5 the single price is price(6) and the ten-step price is the sum of price(6) to price(15).
// At the cap both hints are hidden and no price is asked for.
bool MapManager::LevelRefresh(Ref<Text>& label, int level, int cap, std::array<Ref<GameObject>, 2>& hints,
                              const std::function<float(int)>& price) {
  SetLabel(label, level);
  if (level >= cap) {
    UpgradeHint::Hide(hints[0], hints[1]);
    return false;
  }
  float ten = 0;
  for (int i = 1; i <= 10; ++i) ten += price(level + i);
  UpgradeHint::Apply(hints[0], hints[1], MyPlayerManager::Instance()->coinFloat(), price(level + 1), ten);
  return true;
}

// Speed and pause improve in whole steps of level / divisor, rounded down. With a divisor of 10,
// level 205 gives 20 steps: speed is 6 / (3 - 0.2), about 2.14 against 2 at no steps, and the
// pause is 2 - 0.2 = 1.8.
void MapManager::SetTreasuryLevel(EventInfo*) {
  NumberManager* n = NumberManager::Instance();
  int L = MyPlayerManager::Instance()->TreasuryLevel();
  // At the top level only the hints go; the manager keeps the pace of his level.
  LevelRefresh(TreasuryLevelText, L, 1200, TreasuryUp, [n](int lv) { return n->costUpgradeTreasury(lv, 0); });
  if (starff_boss) {
    const NumberInfo& d = n->NumberData;
    starff_boss->maxMoney = n->costUpgradeTreasury(L, 1);
    starff_boss->speed = 6.0f / (3 - 0.01f * static_cast<float>(Steps(L, d.bossMoveTime)));
    starff_boss->time = 2 - 0.01f * static_cast<float>(Steps(L, d.bossLoadingMoney));
  }
}

// Works like the treasury, but the result is written to every courier in the list that still
// exists; emptied entries are skipped.
void MapManager::SetFlyingCarLevel(EventInfo*) {
  NumberManager* n = NumberManager::Instance();
  int L = MyPlayerManager::Instance()->FlyingCarLevel();
  LevelRefresh(FlyingCatLevelText, L, 1200, FlyingCatUp, [n](int lv) { return n->costUpgradeFlying(lv, 0); });
  const NumberInfo& d = n->NumberData;
  for (auto& ref : starff_FlyingCat) {
    FlyingCat* cat = ref.Get();
    if (!cat) continue;
    cat->Capacity = n->costUpgradeFlying(L, 1);
    cat->moveSpeed = 6.0f / (3 - 0.01f * static_cast<float>(Steps(L, d.flyMoveTime)));
    cat->loadingMoneyTime = 2 - 0.01f * static_cast<float>(Steps(L, d.flyLoadingmoney));
  }
}

// Only the label and hints depend on this level here, and its cap is 1000 where the other two
// facilities use 1200.
void MapManager::SetSecurityLevel(EventInfo*) {
  LevelRefresh(SecurityLevelText, MyPlayerManager::Instance()->SecurityLevel(), 1000, SecurityUp,
               [](int lv) { return NumberManager::costUpgradeSecurity(static_cast<float>(lv)); });
}

// Adds up profit per second over the staff: a profit of 30 made in 6 seconds adds 5. The event
// goes out after UpdateAvgCoin, so its listeners can read the new sum.
void MapManager::GetAvgCoin(EventInfo*) {
  MyPlayerManager* p = MyPlayerManager::Instance();
  float sum = 0;
  for (Starff* s : starffs) {
    // Someone with no making time yet is left out, which also avoids a division by zero.
    if (s->MadeTime > 0) sum += s->Profit / s->MadeTime;
  }
  p->UpdateAvgCoin(sum);
  EventManager::TriggerEvent(Events::kUpdateUILevel);
}

// Brings the visuals in line with the current doubling state. It switches them off as well as on,
// so it must run again when doubling ends.
void MapManager::SetDouble() {
  bool on = MyPlayerManager::Instance()->isDouble();
  for (Workbench* w : workBench) {
    if (GameObject* e = w->doubleEffect.Get()) e->SetActive(on);
  }
  if (GameObject* e = DoubleCoinEffect.Get()) e->SetActive(on);
  if (starff_Security) starff_Security->ShowAni();
}

void MapManager::Update() {
  MyPlayerManager* p = MyPlayerManager::Instance();
  if (!p->isDouble()) return;
  // RefreshDouble may end the doubling, so the state is asked again at the bottom of this method.
  // That second check is the one chance to hide the group and reset the effects, because the next
  // frame already returns at the top.
  p->RefreshDouble();
  LocalDateTime now = engine().Now();
  auto end = LocalDateTime::Parse(p->endDoubleTime());
  Text* label = _time.Get();
  GameObject* group = label ? label->gameObject().parent() : nullptr;
  if (end) {
    // An end time already past counts as 0, so the label never shows a negative rest.
    double rest = std::max(0.0, end->SecondsSince(now));
    auto whole = static_cast<long>(rest);
    char buf[16];
    // 125 seconds left reads 02:05. Whole hours are dropped by the second remainder.
    std::snprintf(buf, sizeof buf, "%02ld:%02ld", whole / 60 % 60, whole % 60);
    if (label) label->text = buf;
    // The fill is the share of 300 seconds still left, so 150 seconds gives 0.5.
    if (Image* fill = _timeFill.Get()) fill->fillAmount = static_cast<float>(rest / 300.0);
  }
  if (group) group->SetActive(true);
  if (!p->isDouble()) {
    if (group) group->SetActive(false);
    SetDouble();
  }
}

// Adds at most one courier per call, and only while fewer exist than the player owns, with three
// as the upper limit. With two owned and one present a call adds the second, and a further call
// does nothing.
void MapManager::generateFlyCat() {
  int present = 0;
  for (auto& c : starff_FlyingCat) present += static_cast<bool>(c);
  if (present > 2 || present >= MyPlayerManager::Instance()->FlyCatNum()) return;
  if (FlyCatItem.empty()) return;
  GameObject* o = engine().Instantiate(FlyCatItem, starffParent.Get(), false);
  if (!o) return;
  o->transform().SetLocalPosition(flyCatCreatePosition);
  // New couriers go to the end and emptied entries stay, so existing slots do not shift. The entry
  // is made before activation, so CourierSlot can already find the courier when its own code
  // starts.
  if (auto* cat = o->GetComponent<FlyingCat>()) starff_FlyingCat.emplace_back(cat);
  o->SetActive(true);
}

int MapManager::CourierSlot(const FlyingCat* cat) const {
  for (size_t i = 0; i < starff_FlyingCat.size(); ++i) {
    if (starff_FlyingCat[i].Get() == cat) return static_cast<int>(i);
  }
  return -1;
}

Vec3 MapManager::RewardTarget(bool isMoney) const {
  if (rewardTarget) return rewardTarget(isMoney);
  // Without a display, the coins fly to the top-left corner of the view.
  Camera* cam = Camera::main();
  if (!cam) return {};
  Rect view = cam->ViewRect();
  // For a view with its corner at (-5, -9) and a size of 10 by 18 this gives (-3.5, 8).
  return {view.x + 1.5f, view.y + view.height - 1.0f, 0};
}

void MapManager::generateCoin(bool isMoney, float goldNum, float reward) {
  const std::string& tmpl = isMoney ? MoneyItem : GoldItem;
  GameObject* o = tmpl.empty() ? nullptr : engine().Instantiate(tmpl, nullptr, false);
  auto* burst = o ? o->GetComponent<burstCoinMove>() : nullptr;
  if (!burst) {
    // Without a burst to fly, the reward is credited at once rather than lost.
    if (o) engine().Destroy(o);
    Log::Warning(std::string("No ") + (isMoney ? "coin" : "gold") + " burst (template \"" + tmpl +
                 "\") could be made; the reward is credited directly.");
    MyPlayerManager* p = MyPlayerManager::Instance();
    if (isMoney) p->UpdateCoin(reward);
    else p->UpdateGold(reward);
    SourceBase::Play("getOfflineReward");
    return;
  }
  Camera* cam = Camera::main();
  Vec3 c = cam ? cam->transform().position() : Vec3{};
  o->transform().SetPosition({c.x, c.y, 0});
  o->SetActive(true);
  // The kind and target must be set before ShowNumer, which may credit the reward on the spot and
  // picks coins or gold by isMoney.
  burst->isMoney = isMoney;
  burst->target = RewardTarget(isMoney);
  // Money asks for five coins whatever goldNum says; gold asks for goldNum with its fraction cut
  // off. The number affects only the pictures, since the full reward is passed separately.
  burst->ShowNumer(isMoney ? 5 : static_cast<int>(goldNum), reward);
  SourceBase::Play("getOfflineReward");
}

}  // namespace pelvora
