#pragma once

#include <functional>

#include "platform/Log.h"

namespace pelvora {

// Rewarded videos and interstitials as the panels ask for them. The services facade installs
// itself here; until it does, a stand-in answers that no video can be played, so every panel
// takes its "video failed to load" path and stays usable.
class VideoAds {
 public:
  using Done = std::function<void(bool isSuccess)>;
  virtual ~VideoAds() = default;

  // Plays a rewarded video. False when none can be played: `done` is then never called.
  // Otherwise `done` runs once, later, with true when the reward was earned.
  virtual bool PlayVideo(Done done) = 0;
  // Shows an interstitial when one is ready; nothing is reported back.
  virtual void PlayInter() = 0;
  // Whether a rewarded video could be played now (a player looks before tapping).
  virtual bool IsVideoReady() const = 0;

  // The installed facade, or the stand-in.
  static VideoAds& Current() { return installed_ ? *installed_ : StandIn(); }
  // Installs `ads` (not owned; it must outlive its use); nothing puts the stand-in back.
  static void Install(VideoAds* ads) { installed_ = ads; }

 private:
  class NoVideo;
  static VideoAds& StandIn();
  static inline VideoAds* installed_ = nullptr;
};

class VideoAds::NoVideo final : public VideoAds {
 public:
  bool PlayVideo(Done) override {
    Log::Info("No rewarded video is available.");
    return false;
  }
  void PlayInter() override { Log::Info("No interstitial is available."); }
  bool IsVideoReady() const override { return false; }
};

inline VideoAds& VideoAds::StandIn() {
  static NoVideo none;
  return none;
}

}  // namespace pelvora
