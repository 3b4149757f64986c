#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "services/config/ServicesSettings.h"

namespace pelvora {

// Our own advertising network: banners, interstitials and rewarded videos by placement name,
// loaded after a simulated time on the engine's clock and shown as cards that a screen draws
// from the state below. Reports go through single-handler slots: setting a slot replaces its
// handler. Everything runs on the main thread.
//
// Test mode stops loads and reloads from happening by themselves; a test then scripts
// readiness and load results, suppresses or duplicates reports, or fires a report directly.
class LocalAdNetwork : public Singleton<LocalAdNetwork> {
 public:
  using TextsSlot = std::function<void(const std::string&, const std::string&)>;
  using BoolSlot = std::function<void(bool)>;

  enum class Format { None, Interstitial, Rewarded };
  enum class Report {
    BannerShown,
    BannerHidden,
    InterstitialShown,
    InterstitialClosed,
    RewardOpened,
    RewardClosed,
    RewardGiven,
    RewardAbandoned
  };

  // The full-screen card on show, for drawing.
  struct Card {
    Format format = Format::None;
    std::string placement;  // the interstitial placement or the video's custom id
    double secondsShown = 0;
    double secondsLeft = 0;  // rewarded: the countdown to the reward
    bool closeButton = false;
    bool rewardEarned = false;
  };

  // 0: outside China, 1: China, 2: automatic. Only the first call initialises.
  void Initialize(int zone);
  // True from the moment initialisation was asked for.
  bool IsInitialized() const { return initialized_; }
  int zone() const { return zone_; }

  // Registers the placement and its load callbacks; loading starts once initialised.
  void SetInterstitialLoadCallbacks(const std::string& placement, TextsSlot onSuccess, TextsSlot onFail);
  bool IsInterstitialReady(const std::string& placement) const;
  void ShowInterstitial(const std::string& placement);

  // Either callback may be absent.
  void SetRewardedLoadCallbacks(TextsSlot onSuccess, TextsSlot onFail);
  bool IsRewardedReady() const { return rewardedReady_; }
  void ShowRewarded(const std::string& customId);

  void ShowTopBanner(const std::string& placement);
  void HideTopBanner();

  void SetBannerDidShow(TextsSlot slot) { bannerDidShow_ = std::move(slot); }
  void SetBannerDidHide(BoolSlot slot) { bannerDidHide_ = std::move(slot); }
  void SetInterstitialDidShow(TextsSlot slot) { interstitialDidShow_ = std::move(slot); }
  void SetInterstitialDidClose(TextsSlot slot) { interstitialDidClose_ = std::move(slot); }
  void SetRewardDidOpen(TextsSlot slot) { rewardDidOpen_ = std::move(slot); }
  void SetRewardDidClose(TextsSlot slot) { rewardDidClose_ = std::move(slot); }
  void SetRewardDidGiven(TextsSlot slot) { rewardDidGiven_ = std::move(slot); }
  void SetRewardDidAbandon(TextsSlot slot) { rewardDidAbandon_ = std::move(slot); }

  bool bannerVisible() const { return bannerVisible_; }
  const std::string& bannerPlacement() const { return bannerPlacement_; }
  const Card& card() const { return card_; }
  // The card's close button: an interstitial closes once its button shows; a rewarded video
  // closes at any time, and before the countdown ends its reward is abandoned.
  void CloseCard();
  // A tap on the banner or the card; counted, as a click-through would be.
  void Tap();
  int taps() const { return taps_; }

  void SetTimings(const ServicesSettings::LocalAds& timings) { timings_ = timings; }
  const ServicesSettings::LocalAds& timings() const { return timings_; }

  // Turning it on also drops the loads under way.
  void SetTestMode(bool on) {
    testMode_ = on;
    if (on) loads_.clear();
  }
  bool testMode() const { return testMode_; }
  // Readiness without any load report.
  void ScriptInterstitialReady(const std::string& placement, bool ready);
  void ScriptRewardedReady(bool ready) { rewardedReady_ = ready; }
  // A finished load: readiness follows `success` and the matching load callback runs.
  void ScriptInterstitialLoad(const std::string& placement, bool success);
  void ScriptRewardedLoad(bool success);
  // Reports of this kind are no longer delivered (a network that stays silent).
  void ScriptSuppress(Report report, bool suppressed);
  // Every delivered report arrives twice.
  void ScriptDuplicateReports(bool on) { duplicate_ = on; }
  // Delivers a report now, as the network would.
  void ScriptReport(Report report, const std::string& a = {}, const std::string& b = {});

  void Awake() override;
  void Update() override;

 private:
  struct PendingLoad {
    Format format;
    std::string placement;
    double at;
  };
  void StartLoad(Format format, const std::string& placement, double after);
  void FinishLoad(const PendingLoad& load);
  void Deliver(Report report, const std::string& a, const std::string& b);
  bool Loading(Format format, const std::string& placement) const;

  ServicesSettings::LocalAds timings_;
  bool initialized_ = false;
  int zone_ = -1;
  bool testMode_ = false;
  bool duplicate_ = false;
  std::set<Report> suppressed_;

  std::map<std::string, std::pair<TextsSlot, TextsSlot>> interstitialLoad_;
  std::set<std::string> interstitialReady_;
  TextsSlot rewardedLoadSuccess_, rewardedLoadFail_;
  bool rewardedReady_ = false;
  std::vector<PendingLoad> loads_;

  TextsSlot bannerDidShow_;
  BoolSlot bannerDidHide_;
  TextsSlot interstitialDidShow_, interstitialDidClose_;
  TextsSlot rewardDidOpen_, rewardDidClose_, rewardDidGiven_, rewardDidAbandon_;

  bool bannerVisible_ = false;
  std::string bannerPlacement_;
  Card card_;
  int taps_ = 0;
};

}  // namespace pelvora
