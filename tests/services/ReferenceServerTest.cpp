/*
 * Starts the reference server on a temporary folder and talks to it over local HTTP, checking the
 * status, the JSON reply and what the server's store has kept. Each test of the fixture has its
 * own server and folder, so ids and accounts do not carry over. Parameters and update files reach
 * the server through that folder, while devices, accounts and crash reports reach it through form
 * posts. The form decoder is also tested alone, without a server.
 */
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "FormDecoder.h"
#include "ReferenceServer.h"
#include "ServicesFixture.h"

namespace pelvora {
namespace {

using Json = nlohmann::json;

class Server : public ::testing::Test {
 protected:
  Server() {
    std::string error;
    ReferenceServer::Options o;
    o.dataDir = dir.str();
    server = ReferenceServer::Start(o, error);
    EXPECT_TRUE(server) << error;
    // A failed EXPECT does not leave the constructor, so a missing server must not be dereferenced
    // here. The port 9 only lets the client be built.
    client = std::make_unique<httplib::Client>("127.0.0.1", server ? server->port() : 9);
  }
  // No answer gives a JSON null and leaves `status` as it was. A body that is not JSON gives a
  // discarded value, because the last argument of parse turns exceptions off.
  Json Post(const std::string& path, const std::string& body, int* status = nullptr) {
    auto r = client->Post(path.c_str(), body, "application/x-www-form-urlencoded");
    if (!r) return nullptr;
    if (status) *status = r->status;
    return Json::parse(r->body, nullptr, false);
  }
  Json Get(const std::string& path, int* status = nullptr) {
    auto r = client->Get(path.c_str());
    if (!r) return nullptr;
    if (status) *status = r->status;
    return Json::parse(r->body, nullptr, false);
  }
  // A reply without the id makes the conversion to a string throw, which ends the calling test as
  // failed.
  std::string Register(const std::string& imei) {
    return Post("/app/v1/mobile/register", "imei=" + imei + "&mobileType=android&gameCode=1")["content"]["taviUdid"];
  }

  // Declared first, so it is destroyed last: the folder outlives the server that works in it.
  testing::TempFolder dir;
  std::unique_ptr<ReferenceServer> server;
  std::unique_ptr<httplib::Client> client;
};

TEST(FormDecoderTest, ReadsFormsAndRefusesWhatNoClientSends) {
  struct Case {
    std::string body;
    bool ok;
    size_t pairs;
  };
  std::string many;
  // Makes k0=v to k64=v, 65 pairs with different names, so the refusal comes from their number and
  // not from a repeated name.
  for (int i = 0; i < 65; ++i) many += (i ? "&k" : "k") + std::to_string(i) + "=v";
  // An empty body is a valid form without pairs, and values may be empty, but names may not. A
  // pair without "=", an empty piece between two "&", an incomplete or non-hex escape, a repeated
  // name and bytes that are not UTF-8 each refuse the whole form.
  const Case cases[] = {{"a=1&b=x+y%20z", true, 2}, {"", true, 0},         {"a=&b=", true, 2},
                        {"a", false, 0},            {"=1", false, 0},      {"a=%zz", false, 0},
                        {"a=%4", false, 0},         {"a=1&a=2", false, 0}, {"a=%FF%FE", false, 0},
                        {"a=1&&b=2", false, 0},     {many, false, 0},      {"k%C3%A9=%E4%BD%A0", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::string error;
    auto pairs = FormDecoder::Decode(c.body, error);
    ASSERT_EQ(pairs.has_value(), c.ok) << error;
    if (pairs) {
      EXPECT_EQ(pairs->size(), c.pairs);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  std::string error;
  auto pairs = FormDecoder::Decode("a=1&b=x+y%20z%26", error);
  // "+" and %20 both become a space. %26 becomes "&" only after the body was split at its "&"
  // signs, so it stays inside the value.
  ASSERT_TRUE(pairs);
  EXPECT_EQ(*FormDecoder::Find(*pairs, "b"), "x y z&");
}

TEST_F(Server, ItsOwnBadInputGetsAnErrorReplyAndItKeepsServing) {
  struct Case {
    const char* what;
    std::string method, path, body;
    int status;
  };
  // `status` is expected twice, as the HTTP status and as the "code" in the JSON body. The binary
  // form gives its length of 4, since a string built from the bare literal would end at its
  // leading zero byte. %2f hides the slashes of the climbing name, so the name has to be judged
  // after decoding.
  const Case cases[] = {
      {"a garbage form", "POST", "/app/v1/mobile/register", "imei=%%%", 400},
      {"binary junk", "POST", "/app/v1/mobile/register", std::string("\x00\xff=\x01", 4), 400},
      {"a field missing", "POST", "/app/v1/mobile/register", "gameCode=1", 400},
      {"a repeated field", "POST", "/app/v1/mobile/register", "imei=a&imei=b&gameCode=1", 400},
      {"a huge body", "POST", "/app/v1/crash/report", std::string(2 * 1024 * 1024, 'a'), 413},
      {"an unknown path", "GET", "/app/v1/nothing", "", 404},
      {"an unknown method", "POST", "/app/v1/game/gettime", "", 404},
      {"a score that is no number", "POST", "/app/v1/rank/upload", "taviUdid=x&rankName=n&userScore=lots", 400},
      {"a rank query without fields", "GET", "/app/v1/rank/total", "", 400},
      {"a query with a bad escape", "GET", "/app/v1/rank/total?taviUdid=%zz&rankName=n", "", 400},
      {"an update name that climbs", "GET", "/gameupdate/pelvora/resource/android/..%2f..%2fserver.db", "", 400},
      {"an update file that is missing", "GET", "/gameupdate/pelvora/resource/android/none.csv", "", 404},
      {"an upload without file", "POST", "/app/v1/file/upload", "a=1", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = c.method == "GET" ? client->Get(c.path.c_str())
                               : client->Post(c.path.c_str(), c.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    Json reply = Json::parse(r->body, nullptr, false);
    ASSERT_TRUE(reply.is_object()) << r->body;
    EXPECT_EQ(reply["code"], c.status);
    EXPECT_FALSE(reply["msg"].get<std::string>().empty());
  }
  // The same server has now been through all the bad requests and must still answer a plain one.
  int status = 0;
  EXPECT_EQ(Get("/app/v1/game/gettime", &status)["code"], 0);
  EXPECT_EQ(status, 200);
}

TEST_F(Server, DevicesAccountsAndLoginsFollowTheBackendsRules) {
  std::string udid = Register("imei-1");
  EXPECT_EQ(Register("imei-1"), udid);  // the same device keeps its id
  EXPECT_NE(Register("imei-2"), udid);
  // A device id that was never handed out is refused in the reply's code, 2000.
  Json unknown = Post("/app/v1/member/register", "taviUdid=nope&platformType=guest&gameCode=1");
  EXPECT_EQ(unknown["code"], 2000);
  Json guest = Post("/app/v1/member/register", "taviUdid=" + udid + "&platformType=guest&nikename=n&gameCode=1");
  ASSERT_EQ(guest["code"], 0);
  EXPECT_FALSE(guest["content"].contains("head"));
  // A guest login repeated from the same device finds the same account again.
  Json again = Post("/app/v1/member/register", "taviUdid=" + udid + "&platformType=guest&nikename=n&gameCode=1");
  EXPECT_EQ(again["content"]["taviAccount"], guest["content"]["taviAccount"]);
  // A platform account is separate from the guest account, even on the same device.
  Json platform = Post("/app/v1/member/register",
                       "taviUdid=" + udid + "&platformType=fb&platformAccount=u7&nikename=Ann&head=h.png&gameCode=1");
  ASSERT_EQ(platform["code"], 0);
  EXPECT_EQ(platform["content"]["head"], "h.png");
  EXPECT_NE(platform["content"]["taviAccount"], guest["content"]["taviAccount"]);
  // The two guest logins and the platform login make three; the refused one left no entry.
  EXPECT_EQ(server->store().Logins().size(), 3u);
}

TEST_F(Server, ParametersComeFromTheFileAndAreReadAgainWhenItChanges) {
  const std::string path = "/gameserver/app/v1/gameParam/0123456789abcdef0123456789abcdef";
  // No params.json exists yet. That counts as an empty list with code 0, not as an error.
  Json none = Get(path);
  EXPECT_EQ(none["code"], 0);
  EXPECT_EQ(none["dataList"], Json::array());
  // The short form maps names to values. The number 3 is served as the text "3", and the remark,
  // which this form has no place for, is empty.
  dir.Write("params.json", R"({"ShowBanner":"0","UPAdsVideo":3})");
  Json first = Get(path);
  EXPECT_EQ(first["dataCount"], 2);
  EXPECT_EQ(first["dataList"][1], (Json{{"name", "UPAdsVideo"}, {"value", "3"}, {"remark", ""}}));
  // The other form, an array of full entries. The list from before is replaced, not added to.
  dir.Write("params.json", R"([{"name":"InterCount","value":"5","remark":"r"}])");
  Json second = Get(path);
  ASSERT_EQ(second["dataList"].size(), 1u);
  EXPECT_EQ(second["dataList"][0]["name"], "InterCount");
  dir.Write("params.json", R"({"ShowBanner":{"nested":1}})");
  // A value that is an object makes the file unusable. The reply then has code 1 and an empty
  // list; the last good list is not served in its place.
  Json broken = Get(path);
  EXPECT_EQ(broken["code"], 1);
  EXPECT_EQ(broken["dataList"], Json::array());
}

TEST_F(Server, TheStatusPageShowsEverythingKeptWithTextsEscaped) {
  std::string udid = Register("imei-1");
  Json guest = Post("/app/v1/member/register", "taviUdid=" + udid + "&platformType=guest&nikename=n&gameCode=1");
  std::string account = guest["content"]["taviAccount"];
  ASSERT_EQ(Post("/app/v1/crash/report", "taviAccount=" + account + "&userName=pc&crashLog=%3Cscript%3Eboom%3C%2Fscript%3E%0Aline+2")["code"],
            0);
  // An account the server does not know gets 1001, and its report is not kept: the store holds one
  // crash at the end.
  EXPECT_EQ(Post("/app/v1/crash/report", "taviAccount=stranger&crashLog=x")["code"], 1001);
  dir.Write("params.json", R"({"ShowBanner":"0"})");
  auto page = client->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find(udid), std::string::npos);
  EXPECT_NE(page->body.find(account), std::string::npos);
  EXPECT_NE(page->body.find("&lt;script&gt;boom&lt;/script&gt;\nline 2"), std::string::npos);
  EXPECT_EQ(page->body.find("<script>"), std::string::npos);
  EXPECT_NE(page->body.find("<td>ShowBanner</td><td>0</td>"), std::string::npos);
  ASSERT_EQ(server->store().Crashes().size(), 1u);
  EXPECT_EQ(server->store().Crashes()[0].text, "<script>boom</script>\nline 2");
}

TEST_F(Server, TheUpdateFolderIsServedAsItIs) {
  // The length of 6 is given so that the text keeps its zero byte. Name and content check two
  // things at once: %20 finds a file with a space in its name, and binary content arrives
  // unchanged.
  dir.Write("update/android/data/a b.csv", std::string("x,y\n\x00\x01", 6));
  auto r = client->Get("/gameupdate/pelvora/resource/android/data/a%20b.csv");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, std::string("x,y\n\x00\x01", 6));
}

}  // namespace
}  // namespace pelvora
