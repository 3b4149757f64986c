/*
 * Checks how the rate-us component judges a trip to the store page and which address it opens on a
 * desktop and on a phone. Review opens the page and leaves a callback pending; Away then pauses
 * the engine, moves the test's clock and resumes, and on the resume the callback learns whether
 * the absence was long enough. Clock, URL opener, simulated phone and settings are static state,
 * set up by the fixture and put back in its destructor.
 */
#include "ServicesFixture.h"
#include "core/StoreKeys.h"
#include "platform/DeviceInfo.h"
#include "platform/UrlOpener.h"
#include "services/config/SDKAdditionData.h"
#include "services/rateus/SDKRateUs.h"

namespace pelvora {
namespace {

// The rate-us component in an engine of its own, with a monotonic clock the test moves and the
// addresses it opens recorded.
class RateUs : public ::testing::Test {
 protected:
  RateUs() : saved(SDKData::Settings()) {
    ServicesSettings s = testing::TestSettings();
    s.otherKeys.Set("FACEBOOK_PAGE_ID", "1234");
    s.otherKeys.Set("FACEBOOK_PAGE_URL", "https://www.facebook.com/pelvora");
    SDKData::Apply(s);
    UrlOpener::Set(opener);
    // The lambda reads this fixture's `now` through `this`, so the destructor has to take the
    // clock out again before the fixture is gone.
    SDKRateUs::SetClock([this] { return now; });
    EngineServices services;
    services.store = store;
    services.clock = wall;
    engine = std::make_unique<Engine>(services);
    rate = SDKRateUs::Instance();
  }
  ~RateUs() override {
    // The engine goes before the clock and the opener that its component uses.
    engine.reset();
    SDKRateUs::SetClock(nullptr);
    UrlOpener::Set(nullptr);
    DeviceInfo::SimulatePhone(std::nullopt);
    SDKData::Apply(*saved);
  }
  // The player leaves for `seconds` and comes back.
  void Away(int64_t seconds) {
    engine->Pause(true);
    now += seconds;
    engine->Pause(false);
  }

  std::shared_ptr<const ServicesSettings> saved;
  std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::shared_ptr<VirtualClock> wall =
      std::make_shared<VirtualClock>(LocalDateTime::FromParts(2024, 5, 1, 12, 0, 0), false);
  int64_t now = 1000;
  std::unique_ptr<Engine> engine;
  SDKRateUs* rate = nullptr;
};

TEST_F(RateUs, FourteenSecondsAwayCountAsARatingThirteenDoNot) {
  struct Case {
    int64_t away;
    bool rated;
  };
  // The limit lies between 13 and 14 seconds; 5 and 20 check the two sides further out.
  for (Case c : {Case{5, false}, Case{13, false}, Case{14, true}, Case{20, true}}) {
    SCOPED_TRACE(c.away);
    engine = std::make_unique<Engine>(EngineServices{store, nullptr, 1, 1280, 720});
    // The 14 second case leaves a rating in the shared store. If it stayed, the 20 second case
    // could start as already rated and its callback would not run.
    store->DeleteKey(StoreKeys::kTaviRateUs);
    rate = SDKRateUs::Instance();
    std::vector<bool> results;
    rate->Review([&](bool r) { results.push_back(r); });
    Away(c.away);
    // Comparing the whole list also proves that the callback ran exactly once.
    EXPECT_EQ(results, std::vector<bool>{c.rated});
    EXPECT_EQ(rate->isHasRateUs(), c.rated);
    EXPECT_EQ(SDKAdditionData::AlreadyReview(*store), c.rated);
    EXPECT_FALSE(rate->_callback);
    EXPECT_FALSE(rate->_timeCheck);
  }
}

TEST_F(RateUs, ThePageIsTheStoresWebPageOfOurOwnPackageOnTheDesktop) {
  rate->Review([](bool) {});
  EXPECT_EQ(opener->opened(),
            std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.pelvora"});
  // Huawei's store app and the Facebook app exist only on a phone.
  rate->OnRateToHuawei();
  rate->OpenFacebook();
  // Review and OpenFacebook account for the two addresses, so the Huawei call opened nothing here.
  EXPECT_EQ(opener->opened().size(), 2u);
  EXPECT_EQ(opener->opened().back(), "https://www.facebook.com/pelvora");
}

TEST_F(RateUs, OnAPhoneTheStoreAppsAreAskedForOurOwnPackage) {
  // With Facebook's package in the list, OpenFacebook uses the app's own address with the page id
  // 1234 instead of the web page.
  DeviceInfo::SimulatePhone(std::vector<std::string>{"com.facebook.katana"});
  rate->Review([](bool) {});
  rate->OnRateToHuawei();
  rate->OpenFacebook();
  EXPECT_EQ(opener->opened(), (std::vector<std::string>{"market://details?id=com.example.pelvora",
                                                        "market://details?id=com.example.pelvora [com.huawei.appmarket]",
                                                        "fb://page/1234/"}));
}

TEST_F(RateUs, TripsWithoutAPendingReviewCallNothingAndACountedRatingIsNotAskedAgain) {
  // 30 seconds would be enough for a rating, but no Review came before the trip, so nothing is
  // counted.
  Away(30);
  EXPECT_FALSE(rate->isHasRateUs());
  EXPECT_TRUE(rate->_timeCheck);  // taken at every trip, compared only with a review pending
  int calls = 0;
  rate->Review([&](bool) { ++calls; });
  Away(15);
  EXPECT_EQ(calls, 1);
  rate->Review([&](bool) { ++calls; });
  // Long enough again, yet the count stays at 1: once a rating is stored, a further Review gets no
  // callback.
  Away(60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(opener->opened().size(), 2u);  // the page still opens
}

// The first callback is dropped without being told anything; only the second hears the result.
// Judged by the wall clock the trip would count as a rating, since 86400 seconds is far above 14,
// but the one second on the monotonic clock makes it false.
TEST_F(RateUs, ANewReviewReplacesThePendingOneAndTheWallClockPlaysNoPart) {
  std::vector<std::string> calls;
  rate->Review([&](bool r) { calls.push_back(std::string("first ") + (r ? "true" : "false")); });
  rate->Review([&](bool r) { calls.push_back(std::string("second ") + (r ? "true" : "false")); });
  engine->Pause(true);
  // A day on the wall clock but one second on the monotonic one.
  wall->Shift(86400);
  now += 1;
  engine->Pause(false);
  EXPECT_EQ(calls, std::vector<std::string>{"second false"});
}

}  // namespace
}  // namespace pelvora
