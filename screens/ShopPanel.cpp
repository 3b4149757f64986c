/*
 * Runs three kinds of trade: watched videos for gold bars, gold bars for coins, and store
 * purchases for gold bars. Payouts go through Grant, and SetShopItemInfo then redraws the panel
 * from the store and the player's balance. Videos and purchases are answered later by callbacks,
 * so each gets a ticket: a video ticket is void after its first answer, while a purchase ticket
 * stays in purchases_ until the store replies. current_ names just the purchase the loading
 * overlay waits for.
 */
#include "screens/ShopPanel.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "core/StorePurchases.h"
#include "core/TutorialFlags.h"
#include "core/VideoAds.h"
#include "core/XLocalization.h"
#include "floor/MapManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/CountUpText.h"
#include "screens/CurrentCanvas.h"
#include "screens/Prompting.h"
#include "screens/ToastScript.h"
#include "screens/UiParts.h"

namespace pelvora {
namespace {

namespace K = StoreKeys;

void SetShown(Ref<GameObject>& o, bool shown) {
  if (GameObject* g = o.Get()) g->SetActive(shown);
}

// Gives coins or gold bars and takes what they cost in one commit; the tokens that fly to the
// display afterwards only show it (they carry nothing, so nothing is lost if the game stops).
void Grant(Engine& e, bool money, int pieces, float amount, const std::function<void()>& charge) {
  MyPlayerManager* p = MyPlayerManager::Instance();
  {
    // The inner block bounds the trade: `trade` ends at its closing brace, so charge and reward
    // both belong inside it and the animation outside.
    KeyValueStore::Transaction trade(e.store());
    // A store purchase passes nullptr, as nothing in the game's own balance is given up for it.
    if (charge) charge();
    if (money) p->UpdateCoin(amount);
    else p->UpdateGold(amount);
  }
  if (MapManager* map = MapManager::instance) map->generateCoin(money, static_cast<float>(pieces), 0);
}

// "X1.2K": built by appending, which the release compiler's overlap check reads correctly.
std::string Times(float amount) {
  std::string s(1, 'X');
  s += MathUtil::ReadLongNumber(amount);
  return s;
}

}  // namespace

// The number takes the place of the {0} in the localised form: with "¥{0}", a price of 6 reads
// "¥6.00". A form without that mark gives the bare number.
std::string ShopPanel::Price(double price) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", price);
  std::string text = XLocalization::Get("货币{0}");
  size_t at = text.find("{0}");
  return at == std::string::npos ? buf : text.replace(at, 3, buf);
}

// item2Videos and productGold must have their final values before this runs, as they decide how
// many parts are looked up: 10 videos ask for seg0 to seg9, three products for product0 to
// product2.
bool ShopPanel::Bind(UiParts& parts) {
  item1Bar = parts.Object("window/item1/bar/fill");
  item1CanGet = parts.Object("window/item1/take");
  item1Video = parts.Object("window/item1/video");
  item2Bar.clear();
  for (int i = 0; i < item2Videos; ++i) item2Bar.emplace_back(parts.Object("window/item2/bar/seg" + std::to_string(i)));
  item2CanGet = parts.Object("window/item2/take");
  item2Video = parts.Object("window/item2/video");
  item3Reward = parts.Get<Text>("window/item3/reward", "a text");
  item3CanGet = parts.Object("window/item3/buy");
  item3CantGet = parts.Object("window/item3/short");
  item4Reward = parts.Get<Text>("window/item4/reward", "a text");
  item4CanGet = parts.Object("window/item4/buy");
  item4CantGet = parts.Object("window/item4/short");
  auto bind = [&parts](const std::string& path, std::function<void()> f) {
    if (auto* b = parts.Get<Button>(path, "a button")) b->AddListener(std::move(f));
  };
  bind("window/item1/video", [this] { BtnWatchVideo(1); });
  bind("window/item1/take", [this] { BtnGetGoldClick(1); });
  bind("window/item2/video", [this] { BtnWatchVideo(2); });
  bind("window/item2/take", [this] { BtnGetGoldClick(2); });
  bind("window/item3/buy", [this] { BtnBuyCoinClick(3); });
  bind("window/item3/short", [this] { BtnCantBuyCoinClick(3); });
  bind("window/item4/buy", [this] { BtnBuyCoinClick(4); });
  bind("window/item4/short", [this] { BtnCantBuyCoinClick(4); });
  productPrice.clear();
  for (size_t i = 0; i < productGold.size(); ++i) {
    std::string product = "window/store/product" + std::to_string(i);
    // The index is captured by value, so each button keeps its own product after the loop has
    // moved on.
    bind(product + "/buy", [this, i] { BtnBuyGoldClick(static_cast<int>(i)); });
    productPrice.emplace_back(parts.Get<Text>(product + "/buy/price", "a text"));
  }
  bind("window/close", [this] { OnClose(); });
  return parts.ok();
}

void ShopPanel::Loading() {
  EventManager::StartListening(Events::kSetShopItemInfo, [this](EventInfo* i) { SetShopItemInfo(i); }, this);
  // Fills the panel at once instead of waiting for the first event.
  SetShopItemInfo(nullptr);
}

// With an average income of 50 coins a second, a 12-bar pack gives 50 * 120 * 12 = 72000 coins.
float ShopPanel::PackCoins(float bars) const { return MyPlayerManager::Instance()->avgCoin() * coinSecondsPerBar * bars; }

// Brings a stored count into 0..most: with `most` 10, a 14 becomes 10 and a -2 becomes 0. `what`
// is both the name in the log and the store key, and writing the corrected value back keeps the
// next refresh from reporting it again.
int ShopPanel::Stored(const char* what, int value, int most) {
  int fixed = std::clamp(value, 0, most);
  if (fixed != value) {
    Log::Error(std::string("The stored ") + what + " (" + std::to_string(value) + ") is out of range 0.." +
               std::to_string(most) + "; using " + std::to_string(fixed) + ".");
    engine().store().SetInt(what, fixed);
  }
  return fixed;
}

// The event argument is ignored, so direct callers pass nullptr.
void ShopPanel::SetShopItemInfo(EventInfo*) {
  KeyValueStore& s = engine().store();
  MyPlayerManager* p = MyPlayerManager::Instance();
  Item1WatchTime = Stored(K::kItem1WatchTime.data(), s.GetInt(K::kItem1WatchTime, 0), 1);
  SetShown(item1Bar, Item1WatchTime == 1);
  SetShown(item1CanGet, Item1WatchTime == 1);
  SetShown(item1Video, Item1WatchTime != 1);

  Item2WatchTime = Stored(K::kItem2WatchTime.data(), s.GetInt(K::kItem2WatchTime, 0), item2Videos);
  // After 3 videos segments 0, 1 and 2 are lit.
  for (size_t i = 0; i < item2Bar.size(); ++i) SetShown(item2Bar[i], static_cast<int>(i) < Item2WatchTime);
  SetShown(item2CanGet, Item2WatchTime >= item2Videos);
  SetShown(item2Video, Item2WatchTime < item2Videos);

  float gold = p->Gold();
  CountUpText::Show(item3Reward.Get(), Times(PackCoins(coinPackGold[0])));
  // The two tests are complementary, so one button of the pair shows at a time; a balance of
  // exactly 12 already shows the buying one.
  SetShown(item3CanGet, gold >= coinPackGold[0]);
  SetShown(item3CantGet, gold < coinPackGold[0]);
  CountUpText::Show(item4Reward.Get(), Times(PackCoins(coinPackGold[1])));
  SetShown(item4CanGet, gold >= coinPackGold[1]);
  SetShown(item4CantGet, gold < coinPackGold[1]);

  for (size_t i = 0; i < productPrice.size(); ++i) {
    auto info = StorePurchases::Current().ProductInfo(static_cast<int>(i));
    if (Text* t = productPrice[i].Get()) t->text = info ? Price(info->price) : XLocalization::Get("购买");
  }
}

// Changes only whether the buttons react; whether they are shown stays with SetShopItemInfo.
void ShopPanel::LockVideos(bool locked) {
  for (Ref<GameObject>* v : {&item1Video, &item2Video}) {
    if (GameObject* o = v->Get()) {
      if (auto* b = o->GetComponent<Button>()) b->interactable = !locked;
    }
  }
}

void ShopPanel::BtnWatchVideo(int ItemID) {
  SourceBase::Play("btnClick");
  if (videoPending_) return;
  clickVideoId = ItemID;
  // Flag, lock and ticket are in place before PlayVideo, so that an answer given during that call
  // already finds its ticket current.
  GameManager::SetSoundMute(true);
  videoPending_ = true;
  LockVideos(true);
  uint64_t ticket = ++videoTicket_;
  Ref<ShopPanel> self(this);
  bool started = VideoAds::Current().PlayVideo([self, ticket, ItemID](bool ok) {
    if (ShopPanel* shop = self.Get()) shop->AnswerVideo(ticket, ItemID, ok);
    else GameManager::SetSoundMute(false);
  });
  if (!started) {
    videoPending_ = false;
    // Raising the ticket voids the one just handed out, so a late answer to the failed start
    // counts for nothing.
    ++videoTicket_;
    LockVideos(false);
    GameManager::SetSoundMute(false);
    TutorialFlags::showPromat(XLocalization::Get("视频加载失败。"));
  }
}

void ShopPanel::VideoCallBack(bool isSuccess) {
  if (videoPending_) AnswerVideo(videoTicket_, clickVideoId, isSuccess);
}

void ShopPanel::AnswerVideo(uint64_t ticket, int item, bool isSuccess) {
  GameManager::SetSoundMute(false);
  // A repeated answer stops here, because the first one cleared videoPending_ and raised
  // videoTicket_; an older ticket fails even while a newer video is pending.
  if (!videoPending_ || ticket != videoTicket_) return;
  videoPending_ = false;
  ++videoTicket_;
  LockVideos(false);
  if (!isSuccess) return;
  KeyValueStore& s = engine().store();
  if (item == 2) {
    // The cap keeps the count in range: 9 becomes 10, and 10 stays 10.
    s.SetInt(K::kItem2WatchTime, std::min(Item2WatchTime + 1, item2Videos));
  } else if (item == 1) {
    s.SetInt(K::kItem1WatchTime, std::min(Item1WatchTime + 1, 1));
  }
  SetShopItemInfo(nullptr);
  MyPlayerManager::Instance()->UpdateWatchTime(1);
}

void ShopPanel::BtnGetGoldClick(int ItemID) {
  SourceBase::Play("btnClick");
  // Reads the counts back from the store, so the tests below see a count that has just been reset
  // to 0.
  SetShopItemInfo(nullptr);
  KeyValueStore& s = engine().store();
  // Only what the videos have earned: a second tap in the same frame takes nothing more.
  if (ItemID == 2 && Item2WatchTime >= item2Videos) {
    // Resetting the count is the charge, so it is committed with the reward and the item starts
    // over.
    Grant(engine(), false, 5, item2Gold, [&s] { s.SetInt(K::kItem2WatchTime, 0); });
  } else if (ItemID == 1 && Item1WatchTime >= 1) {
    Grant(engine(), false, static_cast<int>(item1Gold), item1Gold, [&s] { s.SetInt(K::kItem1WatchTime, 0); });
  }
  SetShopItemInfo(nullptr);
}

void ShopPanel::BtnBuyCoinClick(int ItemID) {
  SourceBase::Play("btnClick");
  // Ids 3 and 4 are the two coin packs; another id leaves the price at 0 and buys nothing.
  float price = ItemID == 3 ? coinPackGold[0] : ItemID == 4 ? coinPackGold[1] : 0;
  MyPlayerManager* p = MyPlayerManager::Instance();
  // The balance is tested again at the tap: 20 bars pay for one 12-bar pack and leave 8, so a
  // second tap buys nothing.
  if (price > 0 && p->Gold() >= price) {
    Grant(engine(), true, 5, PackCoins(price), [p, price] { p->UpdateGold(-price); });
  }
  SetShopItemInfo(nullptr);
}

void ShopPanel::BtnCantBuyCoinClick(int) {
  SourceBase::Play("btnClick");
  CurrentCanvas* holder = CurrentCanvas::instance;
  Prompting* prompt = holder ? holder->prompting.Get() : nullptr;
  if (!prompt) return;
  Ref<ShopPanel> self(this);
  prompt->Show(XLocalization::Get("金条不足，是否购买金条？"), [self] {
    if (ShopPanel* shop = self.Get()) shop->BtnBuyGoldClick(0);
  }, [] {});
}

void ShopPanel::BtnBuyGoldClick(int prodectId) {
  SourceBase::Play("btnClick");
  // Blocks only while the overlay waits. After a time-out current_ is 0 again, so a new purchase
  // can start while the old ticket is still open.
  if (current_ != 0) {
    Log::Info("ShopPanel: a purchase is under way; wait for its answer.");
    return;
  }
  if (prodectId < 0 || static_cast<size_t>(prodectId) >= productGold.size()) {
    Log::Error("ShopPanel: there is no store product " + std::to_string(prodectId) + ".");
    return;
  }
  _prodectId = prodectId;
  // Counting starts at 1, which leaves 0 free to mean that no purchase is waited for.
  uint64_t ticket = ++nextTicket_;
  // Recorded before the store is called, as an answer given at once must find its ticket here.
  purchases_[ticket] = prodectId;
  current_ = ticket;
  Ref<ShopPanel> self(this);
  // The overlay first: a store that answers at once hides it again at once.
  if (CurrentCanvas* holder = CurrentCanvas::instance) {
    holder->ShowLoading(purchaseTimeoutSeconds, XLocalization::Get("购买超时，请稍后再试。"), [self, ticket] {
      // Giving up ends the wait but keeps the ticket in purchases_, so a late success still pays.
      // The comparison keeps an old time-out from clearing a newer purchase.
      if (ShopPanel* shop = self.Get(); shop && shop->current_ == ticket) shop->current_ = 0;
    });
  }
  Log::Info("ShopPanel: buying store product " + std::to_string(prodectId) + ".");
  StorePurchases::Current().PurchaseItem(prodectId, [self, ticket](bool ok, const std::string&) {
    if (ShopPanel* shop = self.Get()) shop->Answer(ticket, ok);
  });
}

// Carries no ticket, so it is taken as the answer to the waiting purchase and ignored when there
// is none.
void ShopPanel::purchaseCallBack(bool isSuccess, const std::string&) {
  if (current_ != 0) Answer(current_, isSuccess);
}

void ShopPanel::Answer(uint64_t ticket, bool isSuccess) {
  auto it = purchases_.find(ticket);
  if (it == purchases_.end()) {
    Log::Warning("ShopPanel: a second answer to one purchase is ignored.");
    return;
  }
  int product = it->second;
  // Erased before anything is paid, so a second answer to the same ticket finds nothing.
  purchases_.erase(it);
  // If ticket 1 has timed out and ticket 2 is waiting, an answer to 1 pays without hiding the
  // overlay of 2.
  if (current_ == ticket) {
    current_ = 0;
    if (CurrentCanvas* holder = CurrentCanvas::instance) holder->HideLoading();
  }
  if (isSuccess) {
    // The index was checked when the ticket was made, so productGold must not shrink while
    // purchases are open.
    float gold = productGold[static_cast<size_t>(product)];
    Log::Info("ShopPanel: store product " + std::to_string(product) + " bought: " + std::to_string(gold) + " gold bars.");
    Grant(engine(), false, productPieces, gold, nullptr);
    if (CurrentCanvas* holder = CurrentCanvas::instance; holder && holder->toast) {
      holder->toast->Show("ui/gold_icon", XLocalization::Get("购买成功") + " +" + MathUtil::ReadLongNumber(gold));
    }
  } else {
    Log::Info("ShopPanel: the purchase of store product " + std::to_string(product) + " did not go through.");
  }
  SetShopItemInfo(nullptr);
}

void ShopPanel::OnClose() {
  SourceBase::Play("ClosePanel");
  gameObject().SetActive(false);
}

}  // namespace pelvora
