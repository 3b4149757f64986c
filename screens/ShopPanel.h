#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/EventInfo.h"
#include "core/PanelLoader.h"
#include "platform/Ref.h"

namespace pelvora {

class GameObject;
class Text;
class UiParts;

// The shop: gold bars for watching videos (one video for 3, ten videos for 40), coins for gold
// bars (packs for 12 and 60), and gold bars bought in the store. Every trade is one commit:
// what is given up and what is got are stored together, and the flying tokens only show it.
// A store purchase shows the loading overlay; the overlay gives up after a time-out, and an
// answer that comes after it still pays, once.
class ShopPanel : public PanelLoader {
 public:
  // A store price as the player reads it ("¥6.00" in the localisation's currency form).
  static std::string Price(double price);

  // Scene configuration.
  Ref<GameObject> item1Bar, item1CanGet, item1Video;
  std::vector<Ref<GameObject>> item2Bar;
  Ref<GameObject> item2CanGet, item2Video;
  Ref<Text> item3Reward;
  Ref<GameObject> item3CanGet, item3CantGet;
  Ref<Text> item4Reward;
  Ref<GameObject> item4CanGet, item4CantGet;
  // The store products' price labels, by product.
  std::vector<Ref<Text>> productPrice;

  // Designer values (resources/ui/Shop.json).
  float item1Gold = 3;
  float item2Gold = 40;
  int item2Videos = 10;
  std::array<float, 2> coinPackGold{12, 60};
  // Seconds of income a gold bar buys.
  float coinSecondsPerBar = 120;
  std::vector<float> productGold{6, 78, 153};
  int productPieces = 5;
  double purchaseTimeoutSeconds = 30;

  // Panel state.
  int Item1WatchTime = 0;
  int Item2WatchTime = 0;
  int clickVideoId = 1;
  int _prodectId = 1;

  void Loading() override;
  void SetShopItemInfo(EventInfo* info);
  void BtnWatchVideo(int ItemID);
  void VideoCallBack(bool isSuccess);
  void BtnGetGoldClick(int ItemID);
  void BtnBuyCoinClick(int ItemID);
  // Without enough gold bars for a coin pack: offers the smallest store product instead.
  void BtnCantBuyCoinClick(int ItemID);
  void BtnBuyGoldClick(int prodectId);
  // The store's answer for the purchase the overlay waits for.
  void purchaseCallBack(bool isSuccess, const std::string& purchaseId);
  void OnClose();

  bool Bind(UiParts& parts);
  bool videoPending() const { return videoPending_; }
  // The purchase the loading overlay waits for, if any.
  bool purchasePending() const { return current_ != 0; }
  // Purchases asked for and not answered yet (a given-up one included).
  size_t purchasesUnanswered() const { return purchases_.size(); }
  // The coins a pack of `bars` gold bars buys now.
  float PackCoins(float bars) const;

 private:
  void Answer(uint64_t ticket, bool isSuccess);
  void AnswerVideo(uint64_t ticket, int item, bool isSuccess);
  void LockVideos(bool locked);
  int Stored(const char* what, int value, int most);

  std::map<uint64_t, int> purchases_;  // ticket -> product
  uint64_t current_ = 0;
  uint64_t nextTicket_ = 0;
  bool videoPending_ = false;
  uint64_t videoTicket_ = 0;
};

}  // namespace pelvora
