/*
 * Draws a grid of test buttons anew in each Update and runs the facade call of the button that was
 * pressed. Click only stores a press, and only for a button in the last frame's list; the next
 * Update consumes it when GUIButton reaches the same row and column. TEST and HIDE decide how far
 * Update gets, and a press left over at any of its exits is dropped. Results go to the log, to
 * logLabel or to both.
 */
#include "services/facade/TestSDK.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "services/config/SDKData.h"
#include "services/facade/SDKBinding.h"
#include "services/net/HttpUtils.h"
#include "services/net/UFThreadLoom.h"
#include "services/update/SDKBundleUpdate.h"
#include "services/util/LifeGuard.h"

namespace pelvora {
namespace {

// Both outcomes are logged at error level, so a "True" among the errors is a success.
void LogResult(bool result) { Log::Error(result ? "True" : "False"); }

// The test upload's address and file are developers' settings; without them the backend's
// upload path and the shipped services configuration serve.
std::string UploadUrl() {
  std::string url = SDKData::OtherSetting("TEST_UPLOAD_URL");
  return url.empty() ? SDKData::Settings()->backend + "/app/v1/file/upload" : url;
}
std::string UploadFile() {
  std::string file = SDKData::OtherSetting("TEST_UPLOAD_FILE");
  if (!file.empty()) return file;
  return Resources::PathOf("Configs/SDKConfig").value_or("");
}

}  // namespace

// Overwrites the shared layout from the width at this moment; the intervals stay at 20. A width of
// 1000 gives a start of 40 and buttons of 80 by 48, so ButtonRect(1, 2) begins at x = 40 + 100 * 2
// = 240 and y = 40 + 68 * 1 = 108.
void TestSDK::Awake() {
  auto w = static_cast<float>(engine().screenWidth());
  startPos_x = startPos_y = coef * w;
  buttonSize_Width = w * 2 * coef;
  buttonSize_Height = w * 1.2f * coef;
}

// Repeats the initial values in the class declaration, so change both together. A panel's own list
// and pending press are left alone.
void TestSDK::ResetStatics() {
  coef = 0.04f;
  startPos_x = startPos_y = 50;
  buttonSize_Width = 150;
  buttonSize_Height = 90;
  interval_x = interval_y = 20;
  TEST = false;
  HIDE = false;
}

Rect TestSDK::ButtonRect(int y, int x) {
  return {startPos_x + (interval_x + buttonSize_Width) * static_cast<float>(x),
          startPos_y + (interval_y + buttonSize_Height) * static_cast<float>(y), buttonSize_Width, buttonSize_Height};
}

bool TestSDK::GUIButton(int y, int x, const std::string& text) {
  drawn_.push_back({y, x, text, ButtonRect(y, x)});
  if (pressed_ && pressed_->first == y && pressed_->second == x) {
    // Consumed here, so one press fires one button once.
    pressed_.reset();
    return true;
  }
  return false;
}

bool TestSDK::Click(int row, int column) {
  for (const auto& b : drawn_) {
    if (b.row == row && b.column == column) {
      // A second press before the next Update replaces the first.
      pressed_ = std::make_pair(row, column);
      return true;
    }
  }
  return false;
}

std::optional<TestSDK::Button> TestSDK::ButtonAt(float x, float y) const {
  for (const auto& b : drawn_) {
    // Left and top edges belong to the button, right and bottom edges do not: from x = 40 with
    // width 80, 119 hits and 120 misses.
    if (x >= b.rect.x && x < b.rect.x + b.rect.width && y >= b.rect.y && y < b.rect.y + b.rect.height) return b;
  }
  return std::nullopt;
}

void TestSDK::Show(const std::string& text) {
  Log::Error(text);
  logLabel = text;
}

void TestSDK::Update() {
  drawn_.clear();
  if (HIDE) {
    // With nothing listed, Click finds no button either, so the panel cannot be brought back by a
    // press.
    pressed_.reset();
    return;
  }
  if (GUIButton(0, 9, "测试")) TEST = !TEST;
  if (!TEST) {
    pressed_.reset();
    return;
  }
  if (GUIButton(1, 9, "隐藏")) HIDE = true;
  // The running facade; none is made here when the services did not start.
  SDKBinding* sdk = SDKBinding::alreadyInitial() ? SDKBinding::Instance() : nullptr;
  if (!sdk) {
    pressed_.reset();
    return;
  }
  // For callbacks that capture this: an answer may arrive after the panel has gone, so they are
  // bound to its life. Callbacks that capture nothing are passed as they are.
  auto guard = [this](auto f) { return LifeGuard::Bind(*this, std::move(f)); };

  if (GUIButton(0, 0, "Video")) LogResult(sdk->PlayVideo([](bool) {}));
  if (GUIButton(0, 1, "Inter")) LogResult(sdk->PlayInter([](bool) {}));
  if (GUIButton(0, 2, "Banner")) LogResult(sdk->ShowBanner(BannerAdsSDKType::AppodealBanner));
  if (GUIButton(0, 3, "Feedback")) LogResult(sdk->ShowFeedback(FeedbackSDKType::AliFeedback));
  if (GUIButton(0, 4, "反馈未读")) {
    LogResult(sdk->GetUnreadCount(FeedbackSDKType::AliFeedback,
                                  guard([this](int count) { Show("评论未读个数：" + std::to_string(count)); })));
  }
  // GUIButton must stand first in the condition: it also lists the button, which would vanish
  // after a review if AlreadyReview were asked before it.
  if (GUIButton(1, 0, "评论") && !sdk->AlreadyReview()) {
    LogResult(sdk->Review(guard([this](bool rated) { Show(rated ? "评论成功" : "评论失败"); })));
  }
  if (GUIButton(1, 1, "Umeng")) LogResult(sdk->Analystic_PlayerLevel(AnalysticSDKType::Umeng, 1));
  if (GUIButton(1, 2, "Share")) LogResult(sdk->Share(ShareSDKType::Share, ShareContentType::LocalImage, [](bool) {}));
  if (GUIButton(1, 3, "LeaderBoard")) LogResult(sdk->ShowLeaderBoard(GameCenterSDKType::GameCenter));
  if (GUIButton(2, 0, "Show FB Banner")) LogResult(sdk->ShowBanner(BannerAdsSDKType::FaceBookAdsBanner));
  if (GUIButton(2, 1, "Hide FB Banner")) sdk->HideBanner(BannerAdsSDKType::FaceBookAdsBanner);
  if (GUIButton(2, 2, "下载网络配置")) {
    if (SDKBundleUpdate* update = SDKBundleUpdate::Instance()) update->startLoadBoundle([](bool, const std::string&) {});
  }
  if (GUIButton(2, 3, "读取配置")) SDKBundleUpdate::LoadRes("data/test1");
  if (GUIButton(3, 0, "Get Server Time")) {
    sdk->GetServerTime(guard([this](bool, const std::string& text) { logLabel = text; }));
  }
  if (GUIButton(3, 2, "Up Rank score")) sdk->uploadScore("DEBUG", 1, 11.2f);
  if (GUIButton(3, 3, "Show Today Rank")) {
    sdk->todayRankInfo(guard([this](bool, const std::string& text) { logLabel = text; }));
  }
  if (GUIButton(3, 4, "Show Total Rank")) {
    sdk->totalRankInfo(guard([this](bool, const std::string& text) { logLabel = text; }));
  }
  if (GUIButton(4, 1, "Test Upload Image")) {
    std::string file = UploadFile();
    // The weak pointer lets the upload wait without keeping the panel's token alive. It is locked
    // only when the reply arrives, and the logging is then queued for the main thread.
    std::weak_ptr<LifeToken> life = Life();
    HttpUtils::AsyncUploadFile(UploadUrl(), file, "test.png", [life](const std::string& reply) {
      UFThreadLoom::QueueOnMainThread(
          UFThreadLoom::WhileAlive(life.lock(), [reply] { Log::Info("result:" + reply); }));
    });
  }
  pressed_.reset();
}

}  // namespace pelvora
