#include "app/AutoPlayer.h"

#include "app/StoreSheet.h"
#include "app/TutorialFollower.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/AdOverlay.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/StoreKeys.h"
#include "core/VideoAds.h"
#include "floor/Boss.h"
#include "floor/CommodityItem.h"
#include "floor/FlyingCat.h"
#include "floor/MapManager.h"
#include "floor/RewardEffects.h"
#include "floor/Workbench.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/CurrentCanvas.h"
#include "screens/OfflineRewardPanel.h"
#include "screens/Prompting.h"
#include "screens/RewardPanel.h"
#include "screens/ShopPanel.h"
#include "screens/UIManager.h"
#include "screens/UpgradeCommodity.h"
#include "screens/UpgradePanel.h"

namespace pelvora {
namespace {

using Aim = AutoPlayer::Aim;

constexpr uint32_t kWorldButtons = 256;  // layer 8, as the controller's tap routing

// The middle of a shown, enabled button, when a tap there reaches that very button.
std::optional<Vec2> ButtonPoint(GameObject* o) {
  if (!o || !o->activeInHierarchy()) return std::nullopt;
  auto* rt = o->GetComponent<RectTransform>();
  auto* button = o->GetComponent<Button>();
  if (!rt || !button || !button->interactable) return std::nullopt;
  Rect r = rt->ScreenRect();
  Vec2 c{r.x + r.width / 2, r.y + r.height / 2};
  if (EventSystem::ControlAt(c) != button) return std::nullopt;
  return c;
}

Aim AimButton(GameObject* o) {
  auto p = ButtonPoint(o);
  return p ? Aim::At(*p) : Aim::Abort();
}

// Where a world point shows on the screen, when it is in view, not under the interface, and a
// tap there lands on a world button.
std::optional<Vec2> WorldPoint(Engine& e, Vec3 world) {
  Camera* cam = Camera::main();
  if (!cam) return std::nullopt;
  Vec2 s = cam->WorldToScreenPoint(world);
  constexpr float kMargin = 3;
  if (s.x < kMargin || s.y < kMargin || s.x > static_cast<float>(e.screenWidth()) - kMargin ||
      s.y > static_cast<float>(e.screenHeight()) - kMargin) {
    return std::nullopt;
  }
  if (UIHitTest::IsPointerOverUI(s)) return std::nullopt;
  RaycastHit2D hit = e.physics().Raycast(cam->ScreenToWorldPoint(s).xy(), {0, 0}, 100, kWorldButtons);
  if (!hit || hit.collider->gameObject().tag() != "ButtonManager") return std::nullopt;
  return s;
}

template <class T>
std::optional<Vec3> PositionOf(const Ref<T>& r) {
  if (T* t = r.Get(); t && t->gameObject().activeInHierarchy()) return t->transform().position();
  return std::nullopt;
}

UpgradePanel* OpenUpgradePanel(Engine& e) { return e.FindObjectOfType<UpgradePanel>(); }

template <class T>
T* Shown(Engine& e) {
  T* t = e.FindObjectOfType<T>();
  return t && t->gameObject().activeInHierarchy() ? t : nullptr;
}

// Something over the panels waits for an answer: the store's sheet, the prompt, the loading overlay.
bool OverlayUp() {
  if (StoreSheet* sheet = StoreSheet::instance) {
    if (GameObject* o = sheet->sheet.Get(); o && o->activeInHierarchy()) return true;
  }
  if (CurrentCanvas* c = CurrentCanvas::instance) {
    if (c->loadingShown()) return true;
    if (Prompting* p = c->prompting.Get(); p && p->shown()) return true;
  }
  return false;
}

}  // namespace

bool AutoPlayer::Chance(float p) { return engine().random().Value() < p; }

void AutoPlayer::Update() {
  double now = engine().time().time();
  if (now < nextAt_ || !UIManager::manager) return;
  nextAt_ = now + engine().random().Range(static_cast<float>(minPause), static_cast<float>(maxPause));
  // An ad card covers everything: a rewarded video is watched to its end, then the card closed.
  if (AdOverlay* ads = AdOverlay::instance; ads && ads->cardShown()) {
    if (auto close = ads->closePoint(); close && !ads->rewardPending()) Tap(*close, "close the ad");
    return;
  }
  // A step of the first-run guide that shows is done first, when its tap can do it.
  if (auto guide = TutorialFollower::Next(engine())) {
    plan_.clear();
    Tap(guide->point, guide->what);
    return;
  }
  while (!plan_.empty()) {
    Step step = std::move(plan_.front());
    plan_.pop_front();
    if (Run(std::move(step))) return;
  }
  Decide();
}

bool AutoPlayer::Run(Step step) {
  Aim aim = step.aim();
  switch (aim.kind) {
    case Aim::Kind::Point: return Tap(aim.point, step.what);
    case Aim::Kind::Skip: return false;
    case Aim::Kind::Abort: break;
  }
  // Something was not where the plan expected it: give the plan up; an open panel is closed
  // at the next decision.
  plan_.clear();
  ++missed_;
  return true;
}

bool AutoPlayer::Tap(Vec2 screen, const std::string& what) {
  engine().input().Tap(screen);
  ++taps_;
  lastAction_ = what;
  return true;
}

bool AutoPlayer::HandleOpenPanel() {
  GameObject& canvas = UIManager::manager->gameObject();
  for (size_t i = canvas.childCount(); i-- > 1;) {
    GameObject* panel = canvas.child(i);
    if (!panel->activeSelf()) continue;
    if (auto* reward = panel->GetComponent<RewardPanel>()) {
      // A video on its way: wait for its answer.
      if (reward->videoPending()) return true;
      if (auto p = ButtonPoint(panel->Find("window/now"))) return Tap(*p, "take the reward");
    } else if (auto* offline = panel->GetComponent<OfflineRewardPanel>()) {
      if (offline->videoPending()) return true;
      if (auto p = ButtonPoint(panel->Find("window/take"))) return Tap(*p, "take the offline reward");
    }
    if (auto p = ButtonPoint(panel->Find("window/close"))) return Tap(*p, "close " + panel->name());
    // A panel without a close button of its own closes on a tap beside its contents.
    if (auto* rt = panel->GetComponent<RectTransform>()) {
      Rect r = rt->ScreenRect();
      return Tap({r.x + 8, r.y + r.height - 8}, "close " + panel->name());
    }
    return false;
  }
  return false;
}

bool AutoPlayer::HandleOverlays() {
  if (StoreSheet* sheet = StoreSheet::instance) {
    if (GameObject* o = sheet->sheet.Get(); o && o->activeInHierarchy()) {
      bool confirm = Chance(confirmChance);
      if (auto p = ButtonPoint(confirm ? sheet->confirm.Get() : sheet->cancel.Get())) {
        return Tap(*p, confirm ? "confirm the store purchase" : "cancel the store purchase");
      }
      // The store is answering.
      return true;
    }
  }
  CurrentCanvas* c = CurrentCanvas::instance;
  if (!c) return false;
  if (c->loadingShown()) return true;
  if (Prompting* prompt = c->prompting.Get(); prompt && prompt->shown()) {
    for (const char* answer : {"window/cancel", "window/ok"}) {
      if (auto p = ButtonPoint(prompt->gameObject().Find(answer))) return Tap(*p, "answer the prompt");
    }
    return true;
  }
  return false;
}

bool AutoPlayer::UpgradeKind() {
  MapManager* map = MapManager::instance;
  GameObject* board = map ? map->CommodityBoard.Get() : nullptr;
  if (!board) return false;
  MyPlayerManager* p = MyPlayerManager::Instance();
  int running = engine().store().GetInt(StoreKeys::kCommodityIsUpgrade, -1);
  CommodityItem* target = nullptr;
  float cheapest = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < board->childCount(); ++i) {
    auto* item = board->child(i)->GetComponent<CommodityItem>();
    if (!item) continue;
    if (running >= 0) {
      if (item->CommodityId == running) target = item;
    } else if (item->level >= 0 && item->level < 5 && item->needCoin <= p->coinFloat() && item->needCoin < cheapest) {
      cheapest = item->needCoin;
      target = item;
    }
  }
  if (!target) return false;
  bool finish = running >= 0;
  // A new upgrade waits while an unlock within reach is being saved for.
  if (float unlock = NextUnlockPrice(); !finish && unlock <= Income() * saveForUnlockSeconds) return false;
  if (finish) {
    int price = UpgradeCommodity::GoldPrice(target->UpgradeEndTime.SecondsSince(engine().Now()));
    bool video = VideoAds::Current().IsVideoReady() && Chance(0.3f);
    if (static_cast<float>(price) > p->Gold() && !video) return false;
  }
  auto at = PositionOf(target->buyBtn);
  auto pt = at ? WorldPoint(engine(), *at) : std::nullopt;
  if (!pt) return false;
  std::string kind = std::to_string(target->CommodityId);
  Tap(*pt, "open the upgrade of kind " + kind);
  plan_.push_back({finish ? "finish the upgrade of kind " + kind : "start the upgrade of kind " + kind, [this, finish] {
                     UpgradeCommodity* panel = Shown<UpgradeCommodity>(engine());
                     if (!panel) return Aim::Abort();
                     if (!finish) return AimButton(panel->_UpgradeBtn.Get());
                     if (panel->needGold <= MyPlayerManager::Instance()->Gold()) return AimButton(panel->_PromoteBtn.Get());
                     if (VideoAds::Current().IsVideoReady()) return AimButton(panel->_VideoBtn.Get());
                     return Aim::Skip();
                   }});
  plan_.push_back({"close the kind upgrade", [this] {
                     UpgradeCommodity* panel = Shown<UpgradeCommodity>(engine());
                     if (!panel || panel->videoPending()) return Aim::Skip();
                     return AimButton(panel->gameObject().Find("window/close"));
                   }});
  return true;
}

bool AutoPlayer::VisitShop() {
  if (!Chance(shopChance)) return false;
  auto pt = ButtonPoint(UIManager::manager->gameObject().Find("hud/shop"));
  if (!pt) return false;
  Tap(*pt, "open the shop");
  plan_.push_back({"trade in the shop", [this] {
                     ShopPanel* shop = Shown<ShopPanel>(engine());
                     if (!shop) return Aim::Abort();
                     GameObject& w = shop->gameObject();
                     for (const char* take : {"window/item1/take", "window/item2/take"}) {
                       if (auto p = ButtonPoint(w.Find(take))) return Aim::At(*p);
                     }
                     if (VideoAds::Current().IsVideoReady() && !shop->videoPending()) {
                       for (const char* video : {"window/item2/video", "window/item1/video"}) {
                         if (auto p = ButtonPoint(w.Find(video))) return Aim::At(*p);
                       }
                     }
                     // Gold bars beyond a few kept for finishing kind upgrades buy coins.
                     float gold = MyPlayerManager::Instance()->Gold();
                     if (gold >= shop->coinPackGold[1] + 5) {
                       if (auto p = ButtonPoint(w.Find("window/item4/buy"))) return Aim::At(*p);
                     }
                     if (gold >= shop->coinPackGold[0] + 5) {
                       if (auto p = ButtonPoint(w.Find("window/item3/buy"))) return Aim::At(*p);
                     }
                     if (StoreSheet::instance && Chance(storeChance)) {
                       if (auto p = ButtonPoint(w.Find("window/store/product0/buy"))) return Aim::At(*p);
                     }
                     return Aim::Skip();
                   }});
  plan_.push_back({"close the shop", [this] {
                     ShopPanel* shop = Shown<ShopPanel>(engine());
                     // A purchase or a video under way: the shop is closed at a later decision.
                     if (!shop || OverlayUp() || shop->videoPending()) return Aim::Skip();
                     return AimButton(shop->gameObject().Find("window/close"));
                   }});
  return true;
}

void AutoPlayer::Decide() {
  if (HandleOverlays()) return;
  if (HandleOpenPanel()) return;
  UIManager& hud = *UIManager::manager;
  MyPlayerManager* p = MyPlayerManager::Instance();
  if (auto pt = ButtonPoint(hud._getCoin.Get())) {
    Tap(*pt, "level up");
    return;
  }
  if (auto pt = ButtonPoint(hud.chiecementGetBtn.Get())) {
    Tap(*pt, "claim an achievement");
    return;
  }
  if (!p->isDouble() && VideoAds::Current().IsVideoReady()) {
    if (Button* b = hud.doubleButton.Get()) {
      if (auto pt = ButtonPoint(&b->gameObject())) {
        Tap(*pt, "double income");
        return;
      }
    }
  }
  for (FeiZhu* pig : engine().FindObjectsOfType<FeiZhu>()) {
    if (auto pt = WorldPoint(engine(), pig->transform().position())) {
      Tap(*pt, "tap the flying pig");
      return;
    }
  }
  if (UpgradeKind()) return;
  if (SpendCheapest()) return;
  if (VisitShop()) return;
  MapManager* map = MapManager::instance;
  if (!map) return;
  if (Chance(0.35f)) {
    // Speeds up an order at one of the open counters.
    std::vector<Workbench*> open;
    for (Workbench* w : map->workBench) {
      if (w->UnclockObj && w->UnclockObj->activeInHierarchy()) open.push_back(w);
    }
    if (!open.empty()) {
      Workbench* w = open[static_cast<size_t>(engine().random().Range(0, static_cast<int>(open.size())))];
      if (GameObject* carpet = w->gameObject().Find("carpet")) {
        if (auto pt = WorldPoint(engine(), carpet->transform().position())) {
          Tap(*pt, "speed up counter " + std::to_string(w->id));
          return;
        }
      }
    }
  }
  if (Chance(0.2f)) {
    GameObject* shop = engine().Find("Shop");
    if (GameObject* door = shop ? shop->Find("Door") : nullptr) {
      if (auto pt = WorldPoint(engine(), door->transform().position())) Tap(*pt, "call a guest");
    }
  }
}

float AutoPlayer::Income() {
  MyPlayerManager* p = MyPlayerManager::Instance();
  double now = engine().time().time();
  if (windowStart_ < 0 || now < windowStart_) {
    windowStart_ = now;
    windowEarned_ = p->A_allCoin();
  } else if (now - windowStart_ >= kIncomeWindow) {
    measured_ = static_cast<float>((p->A_allCoin() - windowEarned_) / (now - windowStart_));
    windowStart_ = now;
    windowEarned_ = p->A_allCoin();
  }
  return measured_ > 0 ? measured_ : std::max(p->avgCoin(), 1.0f);
}

float AutoPlayer::NextUnlockPrice() {
  float price = std::numeric_limits<float>::infinity();
  MapManager* map = MapManager::instance;
  MyPlayerManager* p = MyPlayerManager::Instance();
  if (!map) return price;
  const auto& counters = p->WorkbenchLevel();
  for (Workbench* w : map->workBench) {
    if (w->id >= 0 && static_cast<size_t>(w->id) < counters.size() && counters[static_cast<size_t>(w->id)] < 1 &&
        PositionOf(w->unclockBtn)) {
      price = std::min(price, w->needCoin);
    }
  }
  if (GameObject* board = map->CommodityBoard.Get()) {
    for (size_t i = 0; i < board->childCount(); ++i) {
      auto* item = board->child(i)->GetComponent<CommodityItem>();
      if (item && item->level < 0 && PositionOf(item->unclockBtn)) price = std::min(price, item->needCoin);
    }
  }
  return price;
}

bool AutoPlayer::SpendCheapest() {
  MapManager* map = MapManager::instance;
  MyPlayerManager* p = MyPlayerManager::Instance();
  NumberManager* n = NumberManager::Instance();
  if (!map) return false;
  float coins = p->coinFloat();
  const float income = Income();
  // Each step is judged by the seconds it takes to pay back: its price over the income it adds.
  // A step that is due (an unlock saved for, a carrier that cannot keep up) comes first.
  constexpr float kDue = -1;
  constexpr float kWaitSeconds = 30;
  struct Choice {
    float score = std::numeric_limits<float>::infinity();
    float price = 0;
    std::string what;
    Vec2 tap;
    bool panel = false;
  };
  Choice best;
  auto consider = [&](float price, float score, const std::string& what, std::optional<Vec3> at, bool panel) {
    // Among equals (the steps that are due) the cheaper first.
    bool better = score < best.score || (score == best.score && price < best.price);
    if (!std::isfinite(price) || !better || !at) return;
    auto pt = WorldPoint(engine(), *at);
    if (!pt) return;
    best = {score, price, what, *pt, panel};
  };
  const auto& counters = p->WorkbenchLevel();
  const auto& kinds = p->CommodityLevel();
  // The next unlock within a few minutes' income is saved for: nothing else is bought meanwhile.
  const bool saving = NextUnlockPrice() <= income * saveForUnlockSeconds;
  for (Workbench* w : map->workBench) {
    if (w->id < 0 || static_cast<size_t>(w->id) >= counters.size()) continue;
    int L = counters[static_cast<size_t>(w->id)];
    if (L < 1) {
      if (saving) consider(w->needCoin, kDue, "unlock counter " + std::to_string(w->id), PositionOf(w->unclockBtn), false);
      continue;
    }
    auto data = n->WorkenchData.find(w->id);
    if (saving || data == n->WorkenchData.end() || L >= data->second.UpperLimit) continue;
    // What a sale of this counter's kind is worth per second of making, as the income figure counts it.
    float perProfit = 1;
    if (auto kind = n->CommodityData.find(w->commodityId); kind != n->CommodityData.end()) {
      size_t level = static_cast<size_t>(std::clamp(static_cast<size_t>(w->commodityId) < kinds.size()
                                                        ? kinds[static_cast<size_t>(w->commodityId)]
                                                        : 0,
                                                    0, 5));
      float time = kind->second.time[level] > 0 ? kind->second.time[level] : 1;
      perProfit = std::max(std::floor(kind->second.profit[level]), 1.0f) / time;
    }
    // Levels are weighed together up to the band end where the profit jumps, as a player
    // reading ahead would; one level of the best run is bought, and the next decision looks again.
    float now = n->costWorkbenchProfit(L, w->id), price = 0, score = std::numeric_limits<float>::infinity();
    int last = std::min(L + kLookAheadLevels, static_cast<int>(data->second.UpperLimit));
    for (int t = L + 1; t <= last; ++t) {
      price += n->costWorkbenchCoin(w->id, t);
      float gain = (n->costWorkbenchProfit(t, w->id) - now) * perProfit;
      if (gain > 0) score = std::min(score, price / gain);
    }
    consider(n->costWorkbenchCoin(w->id, L + 1), score, "upgrade counter " + std::to_string(w->id),
             PositionOf(w->upgradeRender), true);
  }
  if (GameObject* board = map->CommodityBoard.Get(); board && saving) {
    for (size_t i = 0; i < board->childCount(); ++i) {
      auto* item = board->child(i)->GetComponent<CommodityItem>();
      if (item && item->level < 0) {
        consider(item->needCoin, kDue, "unlock kind " + std::to_string(item->CommodityId), PositionOf(item->unclockBtn),
                 false);
      }
    }
  }
  int t = p->TreasuryLevel(), c = p->FlyingCarLevel(), s = p->SecurityLevel();
  // The carriers are upgraded when the coins wait for them: more at the counters than the
  // manager carries, or more in the treasury than the couriers take, and either more than
  // half a minute of income (less is the ordinary wait between two rounds).
  float piles = 0, carried = 0;
  for (Workbench* w : map->workBench) piles += w->currentCoin;
  for (auto& ref : map->starff_FlyingCat) {
    if (FlyingCat* cat = ref.Get()) carried += cat->Capacity;
  }
  if (!saving && t < 1200 && map->starff_Treasury && map->starff_boss && piles > std::max(map->starff_boss->maxMoney, income * kWaitSeconds)) {
    consider(n->costUpgradeTreasury(t + 1, 0), kDue, "upgrade the treasury", map->starff_Treasury->transform().position(),
             true);
  }
  if (Text* label = map->FlyingCatLevelText.Get(); !saving && c < 1200 && label && label->gameObject().parent() &&
                                                   map->starff_Treasury &&
                                                   map->starff_Treasury->money > std::max(carried, income * kWaitSeconds)) {
    consider(n->costUpgradeFlying(c + 1, 0), kDue, "upgrade the courier",
             label->gameObject().parent()->transform().position(), true);
  }
  if (!saving && s < 600 && map->starff_Security) {
    // Guests come a little more often every sixth level: the income grows with them.
    int next = (s / 6 + 1) * 6;
    float price = 0;
    for (int lv = s + 1; lv <= std::min(next, 600); ++lv) price += NumberManager::costUpgradeSecurity(static_cast<float>(lv));
    auto interval = [](int lv) { return 1.7f - 0.01f * static_cast<float>(lv / 6); };
    float gain = income * (interval(s) / interval(next) - 1);
    if (gain > 0) {
      consider(NumberManager::costUpgradeSecurity(static_cast<float>(s + 1)), price / gain, "upgrade security",
               map->starff_Security->transform().position(), true);
    }
  }
  // The best step is waited for when it cannot be paid yet.
  if (best.what.empty() || !(best.price <= coins)) return false;
  Tap(best.tap, best.what);
  if (!best.panel) return true;
  // The panel opens on the tap; then the amount (+1, or +10 or +50 when those levels cost at
  // most a share of the coins held), bought, and the panel closed again.
  plan_.push_back({"choose the amount", [this] {
                     UpgradePanel* panel = OpenUpgradePanel(engine());
                     if (!panel) return Aim::Abort();
                     float budget = MyPlayerManager::Instance()->coinFloat() * spendShare;
                     int tab = 0;
                     for (auto [t, count] : {std::pair{1, 10}, std::pair{2, 50}}) {
                       if (panel->Level() + count <= panel->Cap() && panel->PriceSum(panel->Level(), count) <= budget) {
                         tab = t;
                       }
                     }
                     if (panel->KindId == tab) return Aim::Skip();
                     return AimButton(panel->gameObject().Find("window/tabs/tab" + std::to_string(tab)));
                   }});
  plan_.push_back({"buy " + best.what.substr(best.what.find(' ') + 1), [this] {
                     UpgradePanel* panel = OpenUpgradePanel(engine());
                     if (!panel || !panel->canPurchase()) return Aim::Abort();
                     return AimButton(panel->gameObject().Find("window/buy"));
                   }});
  plan_.push_back({"close the panel", [this] {
                     UpgradePanel* panel = OpenUpgradePanel(engine());
                     return panel ? AimButton(panel->gameObject().Find("window/close")) : Aim::Skip();
                   }});
  return true;
}

}  // namespace pelvora
