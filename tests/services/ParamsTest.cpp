/*
 * Runs the online parameter manager against scripted HTTP replies and checks which list its
 * queries answer from: the new reply, the one cached in the store, or none at all. Run builds an
 * engine over the fixture's store, steps it until the reply has been handled and returns that
 * engine's manager. The store outlives the engine, so two calls of Run act as two launches of the
 * game that share a cache. Settings and transport are set through static calls, so the fixture
 * puts them back when a test ends.
 */
#include <future>

#include "ServicesFixture.h"
#include "core/StoreKeys.h"
#include "services/net/ParamsDefine.h"
#include "services/net/TaviParamManager.h"

namespace pelvora {
namespace {

using testing::ScriptedTransport;

// The count stays 2 whatever `list` holds. Tests below pass one or nine units and still get their
// values, so the manager does not hold the count against the list.
std::string Reply(const std::string& list, int code = 0) {
  return "{\"code\":" + std::to_string(code) + ",\"dataCount\":2,\"message\":\"ok\",\"dataList\":[" + list + "]}";
}
std::string Unit(const std::string& name, const std::string& value) {
  return "{\"name\":\"" + name + "\",\"value\":\"" + value + "\",\"remark\":\"r\"}";
}

// One run of the game over a store that survives between runs; the server answers `reply`.
class OnlineParams : public ::testing::Test {
 protected:
  // The initializer takes the current settings before the body replaces them, so `saved` holds
  // what was in force before the test.
  OnlineParams() : saved(SDKData::Settings()) { SDKData::Apply(testing::TestSettings()); }
  ~OnlineParams() override {
    // The engine goes first, while the transport and the settings it ran with are still in place.
    engine.reset();
    HttpUtils::SetTransport(nullptr);
    SDKData::Apply(*saved);
  }

  // Starts a run whose fetch gets `response`; returns the manager once the reply was handled.
  TaviParamManager& Run(HttpResponse response) {
    // The lambda copies `response`, because the transport can be called after this function's
    // argument is gone.
    transport = std::make_shared<ScriptedTransport>([response](const HttpRequest&) { return response; });
    HttpUtils::SetTransport(transport);
    // Ends the previous run before the next begins. The assignment below alone would build the
    // second engine while the first still lives.
    engine.reset();
    EngineServices services;
    services.store = store;
    engine = std::make_unique<Engine>(services);
    TaviParamManager* params = TaviParamManager::Instance();
    // A fetch that fails counts as handled too, so this also returns for runs without network.
    EXPECT_TRUE(testing::StepUntil(*engine, [&] { return params->replyHandled(); }));
    return *params;
  }

  std::shared_ptr<const ServicesSettings> saved;
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::shared_ptr<ScriptedTransport> transport;
  std::unique_ptr<Engine> engine;
};

// The spaces around 5 are ignored only when the value is read as a number: the log line and the
// cached text keep them. The cache holds the reply exactly as it came.
TEST_F(OnlineParams, AGoodReplyIsUsedCachedAndLogged) {
  LogCapture log;
  TaviParamManager& params =
      Run(ScriptedTransport::Ok(Reply(Unit("ShowBanner", "0") + "," + Unit("InterCount", " 5 "))));
  ASSERT_EQ(transport->requests().size(), 1u);
  EXPECT_EQ(transport->requests()[0].method, "GET");
  EXPECT_EQ(transport->requests()[0].url, ParamsDefine::TAVIPARAMS_URL());
  EXPECT_EQ(params.GetParam_Int(TaviParamsType::ShowBanner, 1), 0);
  EXPECT_EQ(params.GetParam_Int(TaviParamsType::InterCount, 3), 5);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "获取在线参数: || ShowBanner : 0 || InterCount :  5 "));
  EXPECT_EQ(store->GetString(StoreKeys::kTaviParams),
            R"({"code":0,"dataCount":2,"message":"ok","dataList":[{"name":"ShowBanner","value":"0","remark":"r"},)"
            R"({"name":"InterCount","value":" 5 ","remark":"r"}]})");
}

// The first run only fills the cache. The 3 can come from nowhere else in the second run, as the
// default is 1.
TEST_F(OnlineParams, ALaterRunWithoutNetworkReadsTheCache) {
  Run(ScriptedTransport::Ok(Reply(Unit("UPAdsVideo", "3"))));
  TaviParamManager& params = Run(ScriptedTransport::Unreachable());
  EXPECT_EQ(params.GetParam_Int("UPAdsVideo", 1), 3);
}

TEST_F(OnlineParams, OnlyAReadableReplyWithCodeZeroAndAListReplacesTheCache) {
  struct Case {
    const char* what;
    HttpResponse response;
    const char* logged;  // a line the refusal writes, or null
  };
  // The cases whose reply carries an entry offer the value 9, so a reply wrongly accepted would
  // show up as 9. The one with status 503 has a body that would be accepted with status 200.
  const Case cases[] = {
      {"no network", ScriptedTransport::Unreachable(), nullptr},
      {"error status", {true, 503, Reply(Unit("UPAdsVideo", "9")), {}}, nullptr},
      {"not JSON", ScriptedTransport::Ok("<html>busy</html>"), "转换Json格式失败:<html>busy</html>"},
      {"JSON null", ScriptedTransport::Ok("null"), "转换Json格式失败:null"},
      {"a number as a value", ScriptedTransport::Ok(R"({"code":0,"dataList":[{"name":"UPAdsVideo","value":9}]})"),
       "转换Json格式失败:{\"code\":0,\"dataList\":[{\"name\":\"UPAdsVideo\",\"value\":9}]}"},
      {"an error code", ScriptedTransport::Ok(Reply(Unit("UPAdsVideo", "9"), 500)), nullptr},
      {"no code", ScriptedTransport::Ok(R"({"dataList":[{"name":"UPAdsVideo","value":"9"}]})"), nullptr},
      {"no list", ScriptedTransport::Ok(R"({"code":0,"message":"ok"})"), nullptr},
  };
  // Three values tell the sources apart: 7 is the cache, 9 the refused reply and 1 the default.
  const std::string cached = Reply(Unit("UPAdsVideo", "7"));
  for (const auto& c : cases) {
    // Written again for each case, so that no case depends on what the one before left in the
    // store.
    store->SetString(StoreKeys::kTaviParams, cached);
    LogCapture log;
    TaviParamManager& params = Run(c.response);
    EXPECT_EQ(params.GetParam_Int("UPAdsVideo", 1), 7) << c.what;
    EXPECT_EQ(store->GetString(StoreKeys::kTaviParams), cached) << c.what;
    // A null `logged` means that the case checks no log line, not that nothing is logged.
    if (c.logged) {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, c.logged)) << c.what;
    }
  }
}

TEST_F(OnlineParams, WithoutListEveryQueryAnswersItsDefault) {
  LogCapture log;
  TaviParamManager& params = Run(ScriptedTransport::Unreachable());
  EXPECT_FALSE(params.paramsData);
  EXPECT_EQ(params.GetParam_Int(TaviParamsType::ShowBanner, 1), 1);
  EXPECT_EQ(params.GetParam(TaviParamsType::ZYVersion, "v0"), "v0");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "在线参数列表中无该值=>ShowBanner 使用默认值:1"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "在线参数列表中无该值=>ZYVersion 使用默认值:v0"));
  // An unreadable cache is no list either.
  store->SetString(StoreKeys::kTaviParams, "{broken");
  EXPECT_FALSE(Run(ScriptedTransport::Unreachable()).paramsData);
}

TEST_F(OnlineParams, AQueryBeforeTheReplyAnswersTheDefaultEvenWithACache) {
  store->SetString(StoreKeys::kTaviParams, Reply(Unit("ShowBanner", "0")));
  // Holds the server's answer back until set_value, so that the step below runs with the request
  // still open. The future is a shared one because the lambda that captures it must be copyable.
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  HttpUtils::SetTransport(std::make_shared<ScriptedTransport>([gate](const HttpRequest&) {
    gate.wait();
    return ScriptedTransport::Ok(Reply(Unit("ShowBanner", "2")));
  }));
  EngineServices services;
  services.store = store;
  engine = std::make_unique<Engine>(services);
  TaviParamManager* params = TaviParamManager::Instance();
  engine->Step(1.0 / 60);
  // 1 is the default, 0 the cached value and 2 the coming reply. The cache is therefore not
  // consulted while the fetch is still undecided.
  EXPECT_EQ(params->GetParam_Int(TaviParamsType::ShowBanner, 1), 1);
  // Must come before StepUntil, which would otherwise wait for a reply that the gate still blocks.
  release.set_value();
  ASSERT_TRUE(testing::StepUntil(*engine, [&] { return params->replyHandled(); }));
  EXPECT_EQ(params->GetParam_Int(TaviParamsType::ShowBanner, 1), 2);
}

TEST_F(OnlineParams, LookupRules) {
  TaviParamManager& params = Run(ScriptedTransport::Ok(
      Reply(Unit("ShowBanner", "0") + "," + Unit("ShowBanner", "1") + "," + Unit("Fraction", "1.5") + "," +
            Unit("Spaced", " 0 ") + "," + Unit("Plus", "+7") + "," + Unit("Minus", "-3") + "," +
            Unit("Big", "2147483648") + "," + Unit("Empty", "") + "," + Unit("Text", "abc"))));
  LogCapture log;
  EXPECT_EQ(params.GetParam("ShowBanner", "x"), "0") << "the first of two entries answers";
  EXPECT_EQ(params.GetParam("showbanner", "x"), "x") << "names are case-sensitive";
  // The default 9 is none of the values sent, so a 9 means the text was refused as a number. "Big"
  // is 2147483648, one more than a 32-bit int can hold, and is refused rather than cut down.
  const std::pair<const char*, int> ints[] = {{"Fraction", 9}, {"Spaced", 0}, {"Plus", 7}, {"Minus", -3},
                                              {"Big", 9},      {"Empty", 9},  {"Text", 9}};
  for (const auto& [name, expected] : ints) EXPECT_EQ(params.GetParam_Int(name, 9), expected) << name;
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "在线参数格式错误=>Fraction:1.5 使用默认值:9"));
}

}  // namespace
}  // namespace pelvora
