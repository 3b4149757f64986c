/*
 * Checks how the service configuration is built, parsed and queried, together with the small types
 * around it: unit states with listeners, shop items, stored flags and enum names. Parse pairs each
 * list of type numbers with a list of states and refuses the whole text when a rule is broken;
 * ReadConfigData then falls back to the defaults and logs an error. The resource root is shared by
 * the whole process, so a test that moves it has to put it back.
 */
#include "ServicesFixture.h"
#include "services/config/ItemName.h"
#include "services/config/SDKAdditionData.h"
#include "services/config/SDKConfigReader.h"
#include "services/util/EnumText.h"

namespace pelvora {
namespace {

// The map iterates in insertion order, so comparing the result also checks the order of the
// entries.
template <class E>
std::vector<E> Keys(const InsertionOrderedMap<E, SDKUnitState>& m) {
  std::vector<E> out;
  for (const auto& [k, v] : m) out.push_back(k);
  return out;
}

TEST(SDKConfigDefaults, ListEveryTypeInValueOrderWithNothingEnabled) {
  SDKConfigData d = SDKConfigReader::GetInitConfigData();
  EXPECT_EQ(d.allInterAds.size(), 7u);
  EXPECT_EQ(d.allVideoAds.back(), VideoAdsSDKType::AppodealVideo);
  EXPECT_EQ(d.bannerAdsState[2].sdkType, "UPAdsBanner");
  EXPECT_FALSE(d.InvariantError());
  std::vector<SDKUnitState> all = d.GetAllSDKState();
  // The addends are the sizes of the groups, 26 in all. Two and one entries precede the banners,
  // which is why index 3 holds the first banner.
  ASSERT_EQ(all.size(), 2u + 1 + 4 + 7 + 7 + 3 + 1 + 1);
  EXPECT_EQ(all.front().sdkType, "TaviIAP");
  EXPECT_EQ(all[3].sdkType, "AdmobBanner");
  EXPECT_EQ(all.back().sdkType, "GameCenter");
  for (const auto& s : all) {
    EXPECT_FALSE(s.selected());
    EXPECT_TRUE(s.sdkInfo.version.empty());
  }
  EXPECT_TRUE(d.GetSelectedIap().empty());
  EXPECT_TRUE(d.GetSelectShare().empty());
  EXPECT_TRUE(d.GetSelectedBannerAds().empty());
  EXPECT_TRUE(d.GetSelectedInterAds().empty());
  EXPECT_TRUE(d.GetSelectedVideoAds().empty());
  EXPECT_TRUE(d.GetSelectedAnalystic().empty());
  EXPECT_TRUE(d.GetSelectedFeedback().empty());
  EXPECT_TRUE(d.GetSelectedGameCenter().empty());
  EXPECT_TRUE(d.itemsDataList.empty());
}

TEST(SDKConfigSelection, KeepsTheFileOrderNotTheEnumerationOrder) {
  std::string error;
  // Types and states pair up by position: 4 with the first state, 1 with the second, 0 with the
  // third. The second is not selected, so the result is 4 then 0, in the order of the file. A key
  // the parser does not know is ignored.
  auto d = SDKConfigReader::Parse(R"({
    "allInterAds": [4, 1, 0],
    "interAdsState": [
      {"sdkInfo": {"version": "2"}, "sdkType": "UPAdsInter", "selected": true},
      {"sdkType": "LumenAdsInter", "selected": false},
      {"sdkType": "AdmobInter", "selected": true}
    ],
    "unknownKey": 5
  })",
                                  error);
  ASSERT_TRUE(d) << error;
  auto selected = d->GetSelectedInterAds();
  EXPECT_EQ(Keys(selected), (std::vector<InterAdsSDKType>{InterAdsSDKType::UPAdsInter, InterAdsSDKType::AdmobInter}));
  EXPECT_EQ(selected.Get(InterAdsSDKType::UPAdsInter)->sdkInfo.version, "2");
  // Keys that are missing leave their members empty.
  EXPECT_TRUE(d->allIAP.empty());
  EXPECT_TRUE(d->itemsDataList.empty());
}

TEST(SDKConfigParse, RefusesWhatBreaksTheFormat) {
  struct Case {
    const char* what;
    const char* text;
    const char* reason;
  };
  // Apart from the row on lengths, types and states match in number where both appear, so that the
  // named fault is the one found. A numeral in quotes is refused as well as a fraction, and
  // 3000000000 exceeds 2147483647, the largest signed 32-bit integer.
  const Case cases[] = {
      {"not JSON", "{\"allIAP\": [0,", "not valid JSON"},
      {"not an object", "[1, 2]", "one JSON object"},
      {"lengths differ", R"({"allIAP": [0, 1], "iapState": [{"sdkType": "TaviIAP"}]})", "2 types but 1 states"},
      {"a type twice", R"({"allShare": [0, 0], "shareState": [{}, {}]})", "listed twice"},
      {"unknown value", R"({"allBannerAds": [9], "bannerAdsState": [{}]})", "names no service type"},
      {"negative value", R"({"allBannerAds": [-1], "bannerAdsState": [{}]})", "names no service type"},
      {"text for a value", R"({"allVideoAds": ["4"], "videoAdsState": [{}]})", "must be an integer"},
      {"fraction for a value", R"({"allVideoAds": [4.5], "videoAdsState": [{}]})", "must be an integer"},
      {"selected not a bool", R"({"allShare": [0], "shareState": [{"selected": 1}]})", "true or false"},
      {"version not text", R"({"allShare": [0], "shareState": [{"sdkInfo": {"version": 2}}]})", "must be a text"},
      {"price not a number", R"({"itemsDataList": [{"price": "6"}]})", "must be a number"},
      {"currency too big", R"({"itemsDataList": [{"currencyNumber": 3000000000}]})", "32-bit integer"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(SDKConfigReader::Parse(c.text, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

// Points the resources at a folder of the test's own.
class ConfigFile : public ::testing::Test {
 protected:
  // The member saved is initialised before the body runs, so it holds the root from before the
  // change.
  ConfigFile() : saved(Resources::Root()) { Resources::SetRoot(dir.str()); }
  // Other tests read the shipped resources, so the old root has to return.
  ~ConfigFile() override { Resources::SetRoot(saved); }
  testing::TempFolder dir;
  std::string saved;
};

TEST_F(ConfigFile, AMissingOrBrokenFileGivesTheDefaultsWithAnErrorLine) {
  {
    // The block ends this capture before the next one starts, so the count of lines further down
    // covers one read only.
    LogCapture log;
    SDKConfigData d = SDKConfigReader::ReadConfigData();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SDK配置文件为空,请检查配置文件"));
    EXPECT_EQ(d.GetAllSDKState().size(), SDKConfigReader::GetInitConfigData().GetAllSDKState().size());
  }
  // One type stands against two states. The first state is selected, so a reader that kept the
  // valid part would show it below.
  dir.Write("Configs/SDKConfig.json", R"({"allVideoAds": [4], "videoAdsState": [{"selected": true}, {}]})");
  LogCapture log;
  SDKConfigData d = SDKConfigReader::ReadConfigData();
  EXPECT_TRUE(d.GetSelectedVideoAds().empty()) << "a refused file enables nothing";
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.Lines()[0].text.find("VideoAds: 1 types but 2 states"), std::string::npos) << log.Lines()[0].text;
}

TEST(SDKConfigShipped, EnablesTheLocalAdvertisingAnalyticsAndStoreWithThreeGoldPacks) {
  LogCapture log;
  SDKConfigData d = SDKConfigReader::ReadConfigData();
  // The message is evaluated only when the check fails, so Lines()[0] is not touched on an empty
  // list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
  EXPECT_EQ(Keys(d.GetSelectedBannerAds()), std::vector<BannerAdsSDKType>{BannerAdsSDKType::UPAdsBanner});
  EXPECT_EQ(Keys(d.GetSelectedInterAds()), std::vector<InterAdsSDKType>{InterAdsSDKType::UPAdsInter});
  EXPECT_EQ(Keys(d.GetSelectedVideoAds()), std::vector<VideoAdsSDKType>{VideoAdsSDKType::UPAdsVideo});
  EXPECT_EQ(Keys(d.GetSelectedAnalystic()), std::vector<AnalysticSDKType>{AnalysticSDKType::Umeng});
  EXPECT_EQ(Keys(d.GetSelectedIap()), std::vector<IAPSDKType>{IAPSDKType::TaviIAP});
  // A wrong size has to end the test here, because the next checks index up to 2.
  ASSERT_EQ(d.itemsDataList.size(), 3u);
  // The shop pays 6, 78 and 153 gold bars for products 0, 1 and 2.
  EXPECT_EQ(d.itemsDataList[0].currencyNumber, 6);
  EXPECT_EQ(d.itemsDataList[1].currencyNumber, 78);
  EXPECT_EQ(d.itemsDataList[2].currencyNumber, 153);
  for (const auto& item : d.itemsDataList) {
    EXPECT_FALSE(item.itemID.empty());
    EXPECT_GT(item.price, 0);
  }
}

TEST(SDKPackageTypes, FirstPackageByValueWhoseNameOccurs) {
  // Names are matched as parts of the text, so "UPAdsBanner" yields UPAds; a text in which no name
  // occurs gives Unidentify.
  const std::pair<const char*, SDKPackageType> cases[] = {
      {"TaviIAP", SDKPackageType::Tavi},
      {"UPAdsBanner", SDKPackageType::UPAds},
      {"LumenAdsVideo", SDKPackageType::LumenAds},
      {"FaceBookAdsInter", SDKPackageType::FaceBookAds},
      {"FaceBookAnalystic", SDKPackageType::FaceBookAnalystic},
      {"GoogleIAP", SDKPackageType::GoogleIAP},
      {"umeng", SDKPackageType::Unidentify},  // case-sensitive
      {"", SDKPackageType::Unidentify},
      {"Nothing known", SDKPackageType::Unidentify},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(SDKConfigReader::GetSDKPackageType(text), expected) << text;
}

TEST(SDKUnitStates, ListenersHearOnlyChanges) {
  SDKUnitState s("UPAdsVideo");
  std::vector<std::pair<std::string, bool>> heard;
  int id = s.AddListener([&](const std::string& type, bool v) { heard.emplace_back(type, v); });
  s.SetSelected(true);
  // Repeats the current value, so the listener stays silent and two entries are heard from three
  // calls.
  s.SetSelected(true);
  s.SetSelected(false);
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{"UPAdsVideo", true}, {"UPAdsVideo", false}}));
  s.RemoveListener(id);
  // The state still changes after the removal; only the notice is gone.
  s.SetSelected(true);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_TRUE(s.selected());
}

TEST(ItemUnits, CloneIsIndependent) {
  std::vector<ItemUnit> catalogue{ItemUnit("id", "name", 6, 6.0, "text")};
  ItemUnit copy = catalogue[0].Clone();
  EXPECT_EQ(copy, catalogue[0]);
  // If the clone shared its data with the catalogue, this would change the price there too.
  copy.price = 1;
  EXPECT_EQ(catalogue[0].price, 6.0);
}

TEST(SDKAdditionFlags, TrueOnlyForAStoredOne) {
  MemoryStore store;
  EXPECT_FALSE(SDKAdditionData::AlreadyPurchase(store));
  // A stored non-zero value is not enough: 2 still reads as false.
  store.SetInt("AlreadyPurchase", 2);
  EXPECT_FALSE(SDKAdditionData::AlreadyPurchase(store));
  SDKAdditionData::SetAlreadyPurchase(store, true);
  EXPECT_EQ(store.GetInt("AlreadyPurchase"), 1);
  EXPECT_TRUE(SDKAdditionData::AlreadyPurchase(store));
  SDKAdditionData::SetAlreadyPurchase(store, false);
  // The fallback -1 tells a stored 0 from a missing key: clearing the flag writes 0 and keeps the
  // key.
  EXPECT_EQ(store.GetInt("AlreadyPurchase", -1), 0);
  store.SetString("_TAVI_RATE_US_", "1");
  EXPECT_FALSE(SDKAdditionData::AlreadyReview(store)) << "a text is not the integer 1";
  store.SetInt("_TAVI_RATE_US_", 1);
  EXPECT_TRUE(SDKAdditionData::AlreadyReview(store));
}

TEST(EnumNameTables, MatchTheirValues) {
  EXPECT_EQ(EnumText::Name(InterAdsSDKType::UPAdsInter), "UPAdsInter");
  EXPECT_EQ(EnumText::Name(SDKPackageType::Unidentify), "Unidentify");
  // A value outside the enumeration gives an empty name instead of failing.
  EXPECT_EQ(EnumText::Name(static_cast<BannerAdsSDKType>(99)), "");
  EXPECT_EQ(EnumText::FromName<VideoAdsSDKType>("UPAdsVideo"), VideoAdsSDKType::UPAdsVideo);
  EXPECT_EQ(EnumText::Count<ItemName>(), 5);
  EXPECT_EQ(static_cast<int>(SDKPackageType::Unidentify), 15);
}

}  // namespace
}  // namespace pelvora
