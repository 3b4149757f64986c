/*
 * Checks how service settings are loaded, parsed, moved to another origin and turned into request
 * addresses. Parse separates errors, which refuse the settings, from warnings, which accept them
 * and report a doubtful value. Applied settings are shared by the whole process, so the address
 * test saves the current ones first and puts them back at the end.
 */
#include "ServicesFixture.h"
#include "services/config/ServicesSettings.h"
#include "services/net/ParamsDefine.h"
#include "services/util/SecretMask.h"

namespace pelvora {
namespace {

TEST(ServicesSettingsFile, TheShippedFileHoldsEveryAddressAndKey) {
  LogCapture log;
  ServicesSettings s = ServicesSettings::Load();
  // The message indexes the first log line, yet it is evaluated only when the expectation fails,
  // which is when such a line exists.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(s.parameterServer.rfind("http://", 0), 0u);
  EXPECT_FALSE(s.backend.empty());
  EXPECT_TRUE(s.updateServer.ends_with("/gameupdate/pelvora/resource/"));
  EXPECT_EQ(s.taviKey.size(), 32u);
  EXPECT_EQ(s.umengKeyAndroid.size(), 24u);
  // The count is exact: adding or removing a key in the shipped file means changing this number
  // too.
  EXPECT_EQ(s.otherKeys.size(), 26u);
  EXPECT_EQ(*s.otherKeys.Get("ADJUST_TOKEN"), "");
  EXPECT_EQ(*s.otherKeys.Get("APPLE_STORE_KEY"), "");
  EXPECT_GT(s.http.connectTimeoutSeconds, 0);
  EXPECT_GT(s.localAds.rewardedSeconds, s.localAds.interstitialCloseDelaySeconds);
}

TEST(ServicesSettingsFile, RefusesWhatCannotBeUsed) {
  // The valid members are kept without the outer braces, so each case can append one bad member. A
  // repeated name such as "backend" relies on the later value being the one that is checked.
  const std::string good = R"("parameterServer": "http://a:7070", "backend": "http://b:8080",
      "updateServer": "http://c/gameupdate/pelvora/resource/", "appId": "1234567890", "teamId": "ABCDEFGHIJ",
      "packageName": "p", "taviKey": "0123456789abcdef0123456789abcdef",
      "umengKeyAndroid": "0123456789abcdef01234567", "umengKeyIos": "0123456789abcdef01234567")";
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(ServicesSettings::Parse("{" + good + "}", error, &warnings)) << error;
  EXPECT_TRUE(warnings.empty());

  struct Case {
    std::string text;
    // A fragment that must occur in the error text, which leaves the rest of the wording free to
    // change.
    const char* reason;
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"{\"backend\": \"http://b\"}", "\"parameterServer\" must be a text"},
      {"{" + good + ", \"backend\": 5}", "\"backend\" must be a text"},
      {"{" + good + R"(, "parameterServer": "http://a:7070/path"})", "without path"},
      {"{" + good + R"(, "backend": "ftp://b"})", "without path"},
      {"{" + good + R"(, "updateServer": "c/gameupdate/"})", "http or https address"},
      {"{" + good + ", \"http\": {\"totalTimeoutSeconds\": -1}}", "positive number"},
      {"{" + good + ", \"http\": {\"maxRedirects\": 1.5}}", "positive integer"},
      {"{" + good + ", \"otherKeys\": {\"A_KEY\": 3}}", "must be a text"},
  };
  for (const auto& c : cases) {
    // The warnings argument is left out here, which Parse permits.
    EXPECT_FALSE(ServicesSettings::Parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }

  warnings.clear();
  std::string badKey = good;
  // The 32-digit search text matches taviKey alone, since the other two keys have only 24 digits.
  // Upper-case digits are accepted but must give one warning that names the key.
  badKey.replace(badKey.find("0123456789abcdef0123456789abcdef"), 32, "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_TRUE(ServicesSettings::Parse("{" + badKey + "}", error, &warnings));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("taviKey"), std::string::npos);
}

TEST(ServicesOrigin, ReplacesSchemeHostAndPortAndKeepsThePaths) {
  ServicesSettings s = testing::TestSettings();
  std::string error;
  // All three addresses take the new origin, and the update address keeps its resource path. The
  // result is a changed copy that is empty when the origin is refused.
  auto moved = s.WithOrigin("http://localhost:9000", error);
  ASSERT_TRUE(moved) << error;
  EXPECT_EQ(moved->parameterServer, "http://localhost:9000");
  EXPECT_EQ(moved->backend, "http://localhost:9000");
  EXPECT_EQ(moved->updateServer, "http://localhost:9000/gameupdate/pelvora/resource/");
  EXPECT_EQ(moved->taviKey, s.taviKey);

  // A closing slash on the origin must not double up with the path: the first case yields
  // ":8443/app", not ":8443//app". It also shows that a bracketed IPv6 host with a port is
  // understood.
  const std::pair<const char*, const char*> cases[] = {
      {"https://[::1]:8443/", "https://[::1]:8443/app/v1/rank/today?x=1"},
      {"http://example.org", "http://example.org/app/v1/rank/today?x=1"},
  };
  for (const auto& [origin, expected] : cases) {
    EXPECT_EQ(ServicesSettings::ReplaceOrigin("http://old:8080/app/v1/rank/today?x=1", origin), expected) << origin;
  }
  // In order these lack a scheme, lack a host, have a port that is no number, have a port above
  // 65535, carry a path, use another scheme, and carry a user name.
  for (const char* bad : {"localhost:9000", "http://", "http://host:port", "http://h:99999", "http://h/with/path",
                          "file:///etc", "http://user@h"}) {
    EXPECT_FALSE(s.WithOrigin(bad, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(ServicesAddresses, ComeFromTheSettingsWithTheFixedPaths) {
  // The old settings are held for the restore on the last line. The checks in between are EXPECT,
  // not ASSERT, so a failed one does not skip that restore and leave test addresses to later
  // tests.
  auto saved = SDKData::Settings();
  SDKData::Apply(testing::TestSettings());
  // Parameters come from the parameter server with the key as last path segment; the other three
  // addresses are built on the backend.
  EXPECT_EQ(ParamsDefine::TAVIPARAMS_URL(),
            "http://127.0.0.1:7070/gameserver/app/v1/gameParam/0123456789abcdef0123456789abcdef");
  EXPECT_EQ(ParamsDefine::TAVISERVER_URL_REGISTER(), "http://127.0.0.1:8080/app/v1/mobile/register");
  EXPECT_EQ(ParamsDefine::TAVISERVER_URL_LOGIN(), "http://127.0.0.1:8080/app/v1/member/register");
  EXPECT_EQ(ParamsDefine::TAVISERVER_URL_CRASHREPORT(), "http://127.0.0.1:8080/app/v1/crash/report");
  EXPECT_EQ(SDKData::TAVI_KEY(), "0123456789abcdef0123456789abcdef");
  // Applying settings registers their keys for masking.
  EXPECT_EQ(SecretMask::Apply("key abcdefabcdefabcdefabcdef end"), "key **** end");
  SDKData::Apply(*saved);
}

}  // namespace
}  // namespace pelvora
