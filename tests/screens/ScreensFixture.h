#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/VideoAds.h"
#include "core/XLocalization.h"
#include "floor/FloorFixture.h"
#include "platform/Camera.h"
#include "platform/SystemInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/OfflineRewardPanel.h"
#include "screens/RewardPanel.h"
#include "screens/UIManager.h"

namespace pelvora::testing {

// Videos that play when asked and answer when the test says so.
class FakeAds final : public VideoAds {
 public:
  bool ready = true;
  std::vector<Done> waiting;
  int videosAsked = 0;
  int interstitials = 0;
  bool PlayVideo(Done done) override {
    ++videosAsked;
    if (!ready) return false;
    waiting.push_back(std::move(done));
    return true;
  }
  void PlayInter() override { ++interstitials; }
  bool IsVideoReady() const override { return ready; }
  // The oldest video ends: earned (true) or given up.
  void Answer(bool earned) {
    ASSERT_FALSE(waiting.empty()) << "no video is playing";
    last = std::move(waiting.front());
    waiting.erase(waiting.begin());
    last(earned);
  }
  // The last video's answer comes once more.
  void Repeat(bool earned) {
    ASSERT_TRUE(last);
    last(earned);
  }
  Done last;
};

// The game scene with its screens, in English, played by tapping.
class ScreensFixture : public FloorFixture {
 protected:
  ScreensFixture() {
    VideoAds::Install(&ads);
    SystemInfo::SetLanguageOverride("en");
    XLocalization::Reset();
    TutorialFlags::noticeBox = [this](const std::string& text) { notices.push_back(text); };
  }
  ~ScreensFixture() override {
    VideoAds::Install(nullptr);
    TutorialFlags::noticeBox = nullptr;
    SystemInfo::SetLanguageOverride("");
    XLocalization::Reset();
  }

  UIManager& hud() { return *UIManager::manager; }
  RewardPanel& reward() { return *hud().rewardPanel.Get(); }
  GameObject* Ui(const std::string& path) {
    GameObject* canvas = engine->Find("Canvas");
    return canvas ? canvas->Find(path) : nullptr;
  }
  static std::string TextOf(GameObject* o) {
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text>";
  }
  std::string TextAt(const std::string& path) { return TextOf(Ui(path)); }
  static bool Shown(GameObject* o) { return o && o->activeInHierarchy(); }

  // A finger taps the middle of an element and the frame runs.
  void Tap(GameObject* o) {
    ASSERT_NE(o, nullptr);
    auto* rt = o->GetComponent<RectTransform>();
    ASSERT_NE(rt, nullptr) << o->name();
    Rect r = rt->ScreenRect();
    engine->input().Tap({r.x + r.width / 2, r.y + r.height / 2});
    engine->Step(1.0 / 60);
  }
  void Tap(const std::string& path) {
    GameObject* o = Ui(path);
    ASSERT_NE(o, nullptr) << path;
    Tap(o);
  }
  // A finger taps a point of the shop floor.
  void TapWorld(Vec3 world) {
    engine->input().Tap(Camera::main()->WorldToScreenPoint(world));
    engine->Step(1.0 / 60);
  }
  // Long enough for every reward coin in flight to arrive and for the counters to settle.
  void Settle() { engine->Advance(6); }
  // The game from a first start, the offline panel (if any) closed.
  void Start() {
    StartGame();
    controller().OnClose(nullptr);
    // The scene's notice box took the notices over when it woke; the tests read them here.
    TutorialFlags::noticeBox = [this](const std::string& text) { notices.push_back(text); };
  }

  // No coins come in by themselves: no new guests, and the couriers stay home.
  void NoIncome() {
    StopSpawner();
    for (auto& c : map().starff_FlyingCat) {
      if (FlyingCat* cat = c.Get()) cat->gameObject().SetActive(false);
    }
  }

  FakeAds ads;
  std::vector<std::string> notices;
};

}  // namespace pelvora::testing
