#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AdOverlay.h"
#include "app/FacadeAnalytics.h"
#include "app/FacadeVideoAds.h"
#include "core/Analytics.h"
#include "screens/ScreensFixture.h"
#include "services/ads/LocalAdNetwork.h"
#include "services/ads/UmengSDKManager.h"
#include "services/config/SDKData.h"
#include "services/facade/SDKBinding.h"
#include "services/net/HttpUtils.h"

namespace pelvora::testing {

// No parameter server answers: the services run on their defaults.
class NoServer final : public HttpTransport {
 public:
  HttpResponse Send(const HttpRequest&, HttpAbort&) override { return {false, 0, {}, "connection refused"}; }
};

// The game scene with its services started as the game starts them: the facade, our own ads on
// screen and the analytics written to a data folder of the test's own. Ads load in a second,
// videos count down fifteen seconds, an interstitial's close button comes after three.
class AdsFixture : public ScreensFixture {
 protected:
  AdsFixture() : saved_(SDKData::Settings()) {
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("pelvora-ads-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(folder_);
    ServicesSettings s = *saved_;
    s.dataFolder = folder_.string();
    s.localAds.loadSeconds = 1;
    s.localAds.reloadSeconds = 1;
    s.localAds.interstitialCloseDelaySeconds = 3;
    s.localAds.rewardedSeconds = 15;
    SDKData::Apply(s);
    HttpUtils::SetTransport(std::make_shared<NoServer>());
    GameScenes::withServices = true;
    VideoAds::Install(&videos_);
    Analytics::Install(&analytics_);
  }
  ~AdsFixture() override {
    // The services' writer and workers end with the engine, before their settings go.
    engine.reset();
    GameScenes::withServices = false;
    Analytics::Install(nullptr);
    HttpUtils::SetTransport(nullptr);
    SDKData::Apply(*saved_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // The game, past the services' delayed start, with a video and an interstitial loaded.
  void StartWithAds() {
    Start();
    engine->Advance(3.5);
    ASSERT_NE(AdOverlay::instance, nullptr) << "the overlay was not built";
    ASSERT_TRUE(VideoAds::Current().IsVideoReady());
  }

  AdOverlay& overlay() { return *AdOverlay::instance; }
  LocalAdNetwork& net() { return *LocalAdNetwork::Instance(); }
  SDKBinding& facade() { return *SDKBinding::Instance(); }
  GameObject* Ad(const std::string& path) {
    GameObject* root = engine->Find("AdOverlay");
    return root ? root->Find(path) : nullptr;
  }
  std::string AdText(const std::string& path) { return TextOf(Ad(path)); }
  void TapAd(const std::string& path) {
    GameObject* o = Ad(path);
    ASSERT_NE(o, nullptr) << path;
    Tap(o);
  }
  // Asks for the double income's video, as the player does.
  void TapDouble() { Tap("hud/double"); }

  // Every line written to analytics/events.jsonl so far.
  std::vector<nlohmann::json> Events() {
    auto* writer = engine->FindObjectOfType<UmengSDKManager>();
    if (!writer) {
      ADD_FAILURE() << "no analytics adapter";
      return {};
    }
    writer->analytics().Flush();
    std::vector<nlohmann::json> lines;
    std::ifstream in(folder_ / "analytics" / "events.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  // The lines of one type whose fields include all of `fields`.
  std::vector<nlohmann::json> EventsLike(const std::string& type,
                                         const nlohmann::json& fields = nlohmann::json::object()) {
    std::vector<nlohmann::json> found;
    for (const auto& e : Events()) {
      if (e.value("type", "") != type) continue;
      bool all = true;
      for (const auto& [k, v] : fields.items()) all = all && e.contains(k) && e[k] == v;
      if (all) found.push_back(e);
    }
    return found;
  }

  std::filesystem::path folder_;

 private:
  std::shared_ptr<const ServicesSettings> saved_;
  FacadeVideoAds videos_;
  FacadeAnalytics analytics_;
};

}  // namespace pelvora::testing
