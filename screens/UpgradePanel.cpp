/*
 * Carries the behaviour the level upgrade panels share: a tab picks how many levels to buy, and
 * the panel prices that amount, draws it and makes the purchase. Derived panels supply level, cap,
 * price and rows through virtual methods. Below the cap, SelectUpgradeKind sets upgradeNumber and
 * calls Refresh, which works out needCoin; ClickUpgradeBtn spends those two values and selects the
 * tab again. Price sums come from a growing table that restarts when PriceList changes.
 */
#include "screens/UpgradePanel.h"

#include <cmath>
#include <cstdio>

#include "core/Analytics.h"
#include "core/EventManager.h"
#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/SourceBase.h"
#include "core/TutorialFlags.h"
#include "core/XLocalization.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/CountUpText.h"
#include "screens/UiParts.h"

namespace pelvora {
namespace {

// "+10": built by appending, which the release compiler's overlap check reads correctly.
std::string Amount(int n) {
  std::string s(1, '+');
  s += std::to_string(n);
  return s;
}

void SetShown(Ref<GameObject>& o, bool shown) {
  if (GameObject* g = o.Get()) g->SetActive(shown);
}

GameObject* ChildOf(Ref<GameObject>& o, size_t i) {
  GameObject* g = o.Get();
  return g ? g->child(i) : nullptr;
}

// Off and on again: an effect that plays when shown plays again.
void Replay(GameObject* o) {
  if (!o) return;
  o->SetActive(false);
  o->SetActive(true);
}

}  // namespace

bool UpgradePanel::Bind(UiParts& parts) {
  txt_level = parts.Get<Text>("window/level/text", "a text");
  image_level = parts.Get<Image>("window/level/bar/fill", "an image");
  txt_upgradeNumber = parts.Get<Text>("window/amount", "a text");
  upgradeNeedCoin = parts.Get<Text>("window/buy/price", "a text");
  btn_Buy = parts.Object("window/buy");
  btn_Max = parts.Object("window/max");
  BarEffect = parts.Object("window/level/effect");
  for (int i = 0; i < kTabs; ++i) {
    std::string tab = "window/tabs/tab";
    tab += std::to_string(i);
    Select[static_cast<size_t>(i)] = parts.Object(tab + "/select");
    // The index is captured by value, so each tab's listener keeps its own number.
    if (auto* b = parts.Get<Button>(tab, "a button")) b->AddListener([this, i] { SelectUpgradeKind(i); });
  }
  if (auto* b = parts.Get<Button>("window/buy", "a button")) b->AddListener([this] { ClickUpgradeBtn(); });
  if (auto* b = parts.Get<Button>("window/close", "a button")) b->AddListener([this] { OnClose(); });
  // The flash and the marker are the buy button's children 0 and 1.
  parts.Object("window/buy/flash");
  parts.Object("window/buy/marker");
  if (auto* img = parts.Get<Image>("window/buy", "an image")) canBuy = img->sprite;
  // Needs canBuy from the line above, which stands in when the layout names no disabled sprite.
  if (auto* b = parts.Get<Button>("window/buy", "a button")) cantBuy = b->disabledSprite.empty() ? canBuy : b->disabledSprite;
  return parts.ok();
}

void UpgradePanel::Loading() {
  EventManager::StartListening(RefreshEvent(), [this](EventInfo* info) { UpdateInfo(info); }, this);
  if (RefreshOnLoading()) UpdateInfo(nullptr);
}

// Hides effects left on from the last purchase, then selects the remembered tab again so that its
// amount fits the current coins.
void UpgradePanel::OnEnable() {
  SetShown(BarEffect, false);
  if (GameObject* flash = ChildOf(btn_Buy, 0)) flash->SetActive(false);
  SelectUpgradeKind(KindId);
}

// The bar fills over 25 levels below 150 and over 50 from there on: level 30 gives 5/25 = 0.2,
// level 160 gives 10/50 = 0.2. 150 divides by both, so the switch happens on an empty bar.
float UpgradePanel::LevelFill(int L) const {
  int block = L < 150 ? 25 : 50;
  return static_cast<float>(L % block) / static_cast<float>(block);
}

// Entry n holds Price(1) + ... + Price(n), with 0 at entry 0, and the table grows on demand.
// Doubles limit the precision lost when PriceSum subtracts two large entries.
double UpgradePanel::Prefix(int n) {
  if (prefixList_ != PriceList()) {
    prefix_.assign(1, 0.0);
    prefixList_ = PriceList();
  }
  if (n < 0) return 0;
  while (static_cast<int>(prefix_.size()) <= n) {
    int level = static_cast<int>(prefix_.size());
    prefix_.push_back(prefix_.back() + static_cast<double>(Price(level)));
  }
  return prefix_[static_cast<size_t>(n)];
}

// Buying from level L pays for levels L+1 to L+count: from 10, three levels cost Prefix(13) -
// Prefix(10), that is Price(11) + Price(12) + Price(13).
float UpgradePanel::PriceSum(int L, int count) {
  if (count <= 0) return 0;
  // Far past any cap (a level no panel sells), summed directly instead of growing the table.
  if (L + count > Cap() + 100) {
    float sum = 0;
    for (int i = 1; i <= count; ++i) sum += Price(L + i);
    return sum;
  }
  return static_cast<float>(Prefix(L + count) - Prefix(L));
}

// Answers at least 1 even when the coins do not cover it, so the panel can still show the price of
// the next level.
int UpgradePanel::Affordable(int L, float coins) {
  int most = Cap() - L;
  if (most <= 1) return 1;
  if (!(PriceSum(L, 1) <= coins)) return 1;
  // The sums grow with the count: the largest count that fits, found by halving.
  int lo = 1, hi = most;
  while (lo < hi) {
    // Rounded up, because with lo 1 and hi 2 a mid of 1 that fits would loop forever. If 3 of 8
    // levels fit, mid goes 5, 3, 4 and lo ends at 3.
    int mid = lo + (hi - lo + 1) / 2;
    if (PriceSum(L, mid) <= coins) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

void UpgradePanel::SelectUpgradeKind(int tab) {
  if (tab < 0 || tab >= kTabs) {
    Log::Warning("UpgradePanel: no buy-amount tab " + std::to_string(tab) + ".");
    return;
  }
  SourceBase::Play("btnClick");
  KindId = tab;
  for (auto& s : Select) SetShown(s, false);
  SetShown(Select[static_cast<size_t>(tab)], true);
  if (Level() >= Cap()) return;
  static constexpr int kAmounts[] = {1, 10, 50};
  upgradeNumber = tab == kMaxTab ? Affordable(Level(), MyPlayerManager::Instance()->coinFloat()) : kAmounts[tab];
  CountUpText::Show(txt_upgradeNumber.Get(), Amount(upgradeNumber));
  Refresh();
}

void UpgradePanel::UpdateInfo(EventInfo* info) {
  TakeRecord(info);
  Refresh();
}

void UpgradePanel::Refresh() {
  int L = Level();
  float coins = MyPlayerManager::Instance()->coinFloat();
  bool atCap = L >= Cap();
  if (atCap) {
    upgradeNumber = 0;
  } else if (KindId == kMaxTab) {
    // The max tab follows the coins, so what it offers is what they pay for now.
    upgradeNumber = Affordable(L, coins);
  }
  // Whatever the full drawing depends on must be in this key, or a change of it stays undrawn; the
  // language is in it because the row texts are translated.
  Drawn now{L, upgradeNumber, PriceList(), TextsKey(), XLocalization::language()};
  if (drawn_ == now) {
    // Coins are not in the key. When they alone change, needCoin still holds and just the buy
    // button may need another look.
    ShowAffordable(coins);
    return;
  }
  drawn_ = now;
  SetShown(btn_Buy, !atCap);
  SetShown(btn_Max, atCap);
  CountUpText::Show(txt_upgradeNumber.Get(), atCap ? std::string() : Amount(upgradeNumber));
  CountUpText::Show(txt_level.Get(), "LV." + std::to_string(L));
  // At the cap the bar stands full, with the maximum look.
  if (Image* bar = image_level.Get()) bar->fillAmount = atCap ? 1.0f : LevelFill(L);
  // Must precede ShowAffordable, which compares needCoin with the coins. At the cap the amount is
  // 0 and so is the price.
  needCoin = PriceSum(L, upgradeNumber);
  CountUpText::Show(upgradeNeedCoin.Get(), MathUtil::ReadLongNumber(needCoin));
  ShowAffordable(coins);
  UpdateItemInfo();
}

void UpgradePanel::ShowAffordable(float coins) {
  bool can = needCoin <= coins;
  // drawnAffordable_ forces the first drawing, when canPurchase_ may already happen to equal the
  // answer.
  if (can == canPurchase_ && drawnAffordable_) return;
  canPurchase_ = can;
  drawnAffordable_ = true;
  if (GameObject* buy = btn_Buy.Get()) {
    if (auto* b = buy->GetComponent<Button>()) b->interactable = can;
    if (auto* img = buy->GetComponent<Image>()) img->sprite = can ? canBuy : cantBuy;
    if (GameObject* marker = buy->child(1)) marker->SetActive(can);
  }
}

void UpgradePanel::ClickUpgradeBtn() {
  SourceBase::Play("btnClick");
  MyPlayerManager* p = MyPlayerManager::Instance();
  // Copies, so that a refresh during the purchase cannot make the charge differ from the amount
  // bought.
  int amount = upgradeNumber;
  float price = needCoin;
  if (amount > 0 && price <= p->coinFloat()) {
    Replay(BarEffect.Get());
    Replay(ChildOf(btn_Buy, 0));
    // The level first: a level the progress cannot give (a damaged save) costs nothing.
    if (RaiseLevel(amount)) {
      p->UpdateCoin(-price);
      AfterPurchase();
      Analytics::Current().BuyWithCoins(gameObject().name(), amount, price);
    } else {
      Log::Error("UpgradePanel: the level could not be raised; nothing was charged.");
    }
  }
  // Runs whether or not anything was bought; on the max tab it fits the amount to the coins left.
  SelectUpgradeKind(KindId);
}

void UpgradePanel::OnClose() {
  SourceBase::Play("ClosePanel");
  gameObject().SetActive(false);
  if (ClearsTutorialOnClose()) TutorialFlags::isTutorial = false;
}

std::string UpgradePanel::General(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(value));
  return buf;
}

std::string UpgradePanel::After() { return XLocalization::Get("升级后"); }

// Fills each row of the given kind. A kind the layout has no row for is skipped silently, so
// derived panels can report values without checking.
void UpgradePanel::Row(UpgradeItemKind kind, const std::string& now, const std::string& next) {
  for (UpgradeItem& item : upgradeItem) {
    if (item.kind != kind) continue;
    CountUpText::Show(item.Num.Get(), now);
    CountUpText::Show(item.NextLevelInfo.Get(), next);
  }
}

}  // namespace pelvora
