/*
 * Plays the part of an ad network inside the program, with timers in place of real loading and a
 * single card in place of a real ad. A load waits in a queue until Update finds it due, marks the
 * ad ready and calls the load slot; showing uses that readiness up, and closing the card queues
 * the next load. Ad events pass through Deliver, where they can be dropped or doubled. The Script
 * methods set readiness and send reports directly, without the timers.
 */
#include "services/ads/LocalAdNetwork.h"

#include <algorithm>

#include "platform/Log.h"
#include "services/config/SDKData.h"

namespace pelvora {

// This has to run before Initialize, whose first loads take their delay from these timings.
void LocalAdNetwork::Awake() { timings_ = SDKData::Settings()->localAds; }

void LocalAdNetwork::Initialize(int zone) {
  if (initialized_) return;
  initialized_ = true;
  zone_ = zone;
  Log::Info("LocalAdNetwork: initialised for zone " + std::to_string(zone));
  // Placements registered before initialisation could not start loading then, so their loads start
  // here. Rewarded video has no placement and uses an empty one.
  for (const auto& [placement, callbacks] : interstitialLoad_)
    StartLoad(Format::Interstitial, placement, timings_.loadSeconds);
  StartLoad(Format::Rewarded, {}, timings_.loadSeconds);
}

bool LocalAdNetwork::Loading(Format format, const std::string& placement) const {
  return std::any_of(loads_.begin(), loads_.end(),
                     [&](const PendingLoad& l) { return l.format == format && l.placement == placement; });
}

void LocalAdNetwork::StartLoad(Format format, const std::string& placement, double after) {
  // One load at a time runs for each format and placement, and none for an ad that is already
  // ready, so repeated calls are harmless. In test mode nothing loads by itself.
  if (testMode_ || !initialized_ || Loading(format, placement)) return;
  if (format == Format::Interstitial && interstitialReady_.contains(placement)) return;
  if (format == Format::Rewarded && rewardedReady_) return;
  // Unscaled time keeps loads going while the game is paused: a 2 second load started at 100
  // finishes in the first Update at or after 102.
  loads_.push_back({format, placement, engine().time().unscaledTime() + after});
}

void LocalAdNetwork::FinishLoad(const PendingLoad& load) {
  if (load.format == Format::Interstitial) {
    // Readiness is set before the slot is called, so a handler can show the ad straight away.
    interstitialReady_.insert(load.placement);
    auto it = interstitialLoad_.find(load.placement);
    if (it != interstitialLoad_.end() && it->second.first) it->second.first(load.placement, "");
  } else {
    rewardedReady_ = true;
    if (rewardedLoadSuccess_) rewardedLoadSuccess_("", "");
  }
}

void LocalAdNetwork::SetInterstitialLoadCallbacks(const std::string& placement, TextsSlot onSuccess, TextsSlot onFail) {
  interstitialLoad_[placement] = {std::move(onSuccess), std::move(onFail)};
  // Before initialisation this only stores the slots; Initialize starts the load later.
  StartLoad(Format::Interstitial, placement, timings_.loadSeconds);
}

bool LocalAdNetwork::IsInterstitialReady(const std::string& placement) const {
  return interstitialReady_.contains(placement);
}

void LocalAdNetwork::ShowInterstitial(const std::string& placement) {
  // Only one card can be up, whatever its format; a refused show sends no report and leaves the
  // ad's readiness as it was.
  if (card_.format != Format::None || !interstitialReady_.contains(placement)) {
    Log::Warning("LocalAdNetwork: no interstitial ready for " + placement);
    return;
  }
  interstitialReady_.erase(placement);
  // An interstitial starts without a close button, which Update adds after the configured delay.
  card_ = Card{Format::Interstitial, placement, 0, 0, false, false};
  Deliver(Report::InterstitialShown, placement, "");
}

void LocalAdNetwork::SetRewardedLoadCallbacks(TextsSlot onSuccess, TextsSlot onFail) {
  rewardedLoadSuccess_ = std::move(onSuccess);
  rewardedLoadFail_ = std::move(onFail);
}

void LocalAdNetwork::ShowRewarded(const std::string& customId) {
  if (card_.format != Format::None || !rewardedReady_) {
    Log::Warning("LocalAdNetwork: no rewarded video ready");
    return;
  }
  rewardedReady_ = false;
  // A rewarded card can be closed from the start, at the price of the reward if it is closed too
  // soon.
  card_ = Card{Format::Rewarded, customId, 0, timings_.rewardedSeconds, true, false};
  Deliver(Report::RewardOpened, customId, "");
}

void LocalAdNetwork::ShowTopBanner(const std::string& placement) {
  if (!initialized_) return;
  bannerVisible_ = true;
  bannerPlacement_ = placement;
  Deliver(Report::BannerShown, placement, "");
}

void LocalAdNetwork::HideTopBanner() {
  // Hiding reports only when a banner was visible, whereas each show after initialisation reports
  // again.
  if (!bannerVisible_) return;
  bannerVisible_ = false;
  Deliver(Report::BannerHidden, bannerPlacement_, "");
}

void LocalAdNetwork::CloseCard() {
  if (card_.format == Format::None || !card_.closeButton) return;
  Card closed = card_;
  // The card is cleared before the reports go out, so a handler can show another ad at once; the
  // copy keeps what the reports still need.
  card_ = Card{};
  if (closed.format == Format::Interstitial) {
    Deliver(Report::InterstitialClosed, closed.placement, "");
    StartLoad(Format::Interstitial, closed.placement, timings_.reloadSeconds);
  } else {
    // Closing early reports the abandonment and then the close; after an earned reward only the
    // close is reported.
    if (!closed.rewardEarned) Deliver(Report::RewardAbandoned, closed.placement, "");
    Deliver(Report::RewardClosed, closed.placement, "");
    StartLoad(Format::Rewarded, {}, timings_.reloadSeconds);
  }
}

void LocalAdNetwork::Tap() {
  if (card_.format == Format::None && !bannerVisible_) return;
  ++taps_;
}

void LocalAdNetwork::Update() {
  double now = engine().time().unscaledTime();
  float dt = engine().time().unscaledDeltaTime();
  // Due loads are taken out of the queue before any is finished, because a load handler may
  // register callbacks and so add to the queue while it is being walked.
  std::vector<PendingLoad> due;
  for (auto it = loads_.begin(); it != loads_.end();) {
    if (it->at <= now) {
      due.push_back(*it);
      it = loads_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& load : due) FinishLoad(load);

  if (card_.format == Format::None) return;
  card_.secondsShown += dt;
  if (card_.format == Format::Interstitial) {
    if (card_.secondsShown >= timings_.interstitialCloseDelaySeconds) card_.closeButton = true;
  } else if (!card_.rewardEarned) {
    // With 15 seconds to watch and 15.2 shown, the remainder is held at 0 and the reward falls
    // due.
    card_.secondsLeft = std::max(0.0, timings_.rewardedSeconds - card_.secondsShown);
    if (card_.secondsLeft <= 0) {
      // Set before the report, so the reward is given once per card and a handler that closes the
      // card does not also report it abandoned.
      card_.rewardEarned = true;
      Deliver(Report::RewardGiven, card_.placement, "");
    }
  }
}

void LocalAdNetwork::ScriptInterstitialReady(const std::string& placement, bool ready) {
  if (ready) {
    interstitialReady_.insert(placement);
  } else {
    interstitialReady_.erase(placement);
  }
}

void LocalAdNetwork::ScriptInterstitialLoad(const std::string& placement, bool success) {
  // Readiness changes even for a placement with no registered slots, and it changes first so that
  // the handler sees the new state.
  ScriptInterstitialReady(placement, success);
  auto it = interstitialLoad_.find(placement);
  if (it == interstitialLoad_.end()) return;
  const TextsSlot& slot = success ? it->second.first : it->second.second;
  if (slot) slot(placement, success ? "" : "no fill");
}

void LocalAdNetwork::ScriptRewardedLoad(bool success) {
  rewardedReady_ = success;
  const TextsSlot& slot = success ? rewardedLoadSuccess_ : rewardedLoadFail_;
  if (slot) slot("", success ? "" : "no fill");
}

void LocalAdNetwork::ScriptSuppress(Report report, bool suppressed) {
  if (suppressed) {
    suppressed_.insert(report);
  } else {
    suppressed_.erase(report);
  }
}

void LocalAdNetwork::ScriptReport(Report report, const std::string& a, const std::string& b) { Deliver(report, a, b); }

void LocalAdNetwork::Deliver(Report report, const std::string& a, const std::string& b) {
  // A suppressed report is lost, not held back: lifting the suppression later does not send it.
  if (suppressed_.contains(report)) return;
  for (int i = 0; i < (duplicate_ ? 2 : 1); ++i) {
    // Copies: a handler may replace its own slot.
    switch (report) {
      case Report::BannerShown:
        if (auto s = bannerDidShow_) s(a, b);
        break;
      case Report::BannerHidden:
        if (auto s = bannerDidHide_) s(true);
        // The hide slot takes a single flag, so both texts are ignored for this report.
        break;
      case Report::InterstitialShown:
        if (auto s = interstitialDidShow_) s(a, b);
        break;
      case Report::InterstitialClosed:
        if (auto s = interstitialDidClose_) s(a, b);
        break;
      case Report::RewardOpened:
        if (auto s = rewardDidOpen_) s(a, b);
        break;
      case Report::RewardClosed:
        if (auto s = rewardDidClose_) s(a, b);
        break;
      case Report::RewardGiven:
        if (auto s = rewardDidGiven_) s(a, b);
        break;
      case Report::RewardAbandoned:
        if (auto s = rewardDidAbandon_) s(a, b);
        break;
    }
  }
}

}  // namespace pelvora
