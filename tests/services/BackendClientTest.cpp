/*
 * Drives the backend client through registration, guest login, rank, server time and crash-report
 * requests, against a local reference server or scripted replies. Requests finish while the engine
 * is stepped, so a test starts a call, steps until its completion has fired and then compares the
 * result with the store, the log and what the server or transport recorded. The store outlives
 * each start of the client, which is how an id reaches the next start. Ranks and crash reports
 * need the account a login brings, so LogIn comes before them.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>

#include "BackendFixture.h"
#include "core/StoreKeys.h"
#include "platform/DeviceInfo.h"
#include "services/facade/SDKBinding.h"
#include "services/net/ParamsDefine.h"
#include "services/net/SDKService.h"

extern char** environ;

namespace pelvora {
namespace {

using testing::ScriptedTransport;
using testing::StepUntil;

// What a completion received.
struct Outcome {
  bool called = false;
  bool ok = false;
  std::string text;
  // The returned callback writes through this, so the Outcome must stay in place and alive until
  // the completion has fired.
  SDKService::Callback Capture() {
    return [this](bool success, const std::string& t) {
      called = true;
      ok = success;
      text = t;
    };
  }
};

std::string ReadAll(const std::filesystem::path& p) { return Resources::ReadFile(p.string()).value_or(""); }

class BackendClient : public testing::WithServer {
 protected:
  // A start of the backend client alone, its first frame run.
  SDKService& Client() {
    // The store survives NewStart, so an id saved by an earlier start is found again. The service
    // is asked for only once the new engine exists.
    NewStart();
    SDKService* s = SDKService::Instance();
    engine->Step(1.0 / 60);
    return *s;
  }
  // Registers (or takes the stored id) and logs in as a guest, as the facade does.
  void LogIn(SDKService& s) {
    // A failed ASSERT leaves only this helper, not the test that called it; ASSERT also needs a
    // function returning void.
    Outcome reg, login;
    s.startRegister(reg.Capture());
    ASSERT_TRUE(StepUntil(*engine, [&] { return reg.called; }));
    ASSERT_TRUE(reg.ok) << reg.text;
    s.loginWithGuest(login.Capture());
    ASSERT_TRUE(StepUntil(*engine, [&] { return login.called; }));
    ASSERT_TRUE(login.ok) << login.text;
  }
};

// Only the first of the three starts has to register, so the server ends with one device but three
// logins, all for the same account.
TEST_F(BackendClient, TheFacadeRegistersTheDeviceOnceAndLogsInAsAGuestOnEveryStart) {
  for (int run = 0; run < 3; ++run) {
    NewStart();
    engine->CreateObject("SDKBinding")->AddComponent<SDKBinding>();
    ASSERT_TRUE(StepUntil(*engine, [] { return !SDKService::Instance()->_taviAccount.empty(); })) << "run " << run;
  }
  auto devices = server->store().Devices();
  auto logins = server->store().Logins();
  ASSERT_EQ(devices.size(), 1u);
  ASSERT_EQ(logins.size(), 3u);
  EXPECT_EQ(store->GetString(StoreKeys::kTaviUdid), devices[0].udid);
  // The identifier the device registered with is the one kept in its data folder.
  EXPECT_EQ(devices[0].imei, DeviceInfo::UniqueIdentifier(data.str()));
  EXPECT_EQ(devices[0].gameCode, "1234567890");
  for (const auto& l : logins) {
    EXPECT_EQ(l.udid, devices[0].udid);
    EXPECT_EQ(l.platformType, "guest");
    EXPECT_EQ(l.account, logins[0].account);
    EXPECT_EQ(l.nikename, DeviceInfo::DeviceName());
  }
}

TEST_F(BackendClient, AStoredIdIsTakenAtOnceAndALoginAnsweredWith2000RegistersAgainNextStart) {
  LogCapture log;
  // The server never issued this id. startRegister takes it without asking, so the mismatch shows
  // only when the login is refused.
  store->SetString(StoreKeys::kTaviUdid, "0123abcd");
  SDKService& s = Client();
  Outcome reg;
  s.startRegister(reg.Capture());
  EXPECT_TRUE(reg.called);  // synchronously, without a request
  EXPECT_TRUE(reg.ok);
  EXPECT_EQ(reg.text, "0123abcd");
  Outcome login;
  s.loginWithGuest(login.Capture());
  ASSERT_TRUE(StepUntil(*engine, [&] { return login.called; }));
  EXPECT_FALSE(login.ok);
  EXPECT_EQ(login.text, "this device is not registered");
  // The fallback "unset" would come back for a missing key, so this check demands a key that is
  // still there.
  EXPECT_EQ(store->GetString(StoreKeys::kTaviUdid, "unset"), "");
  EXPECT_TRUE(s._taviAccount.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Tavisdk:游客登录－ this device is not registered"));
  EXPECT_TRUE(server->store().Devices().empty());

  SDKService& next = Client();
  LogIn(next);
  ASSERT_EQ(server->store().Devices().size(), 1u);
  EXPECT_EQ(store->GetString(StoreKeys::kTaviUdid), server->store().Devices()[0].udid);
}

TEST_F(BackendClient, RegistrationRepliesAreJudgedByCodeAndContentAndTheIdIsChecked) {
  struct Case {
    const char* what;
    std::string reply;
    bool ok;
    std::string text;
  };
  const std::string tooLong(65, 'a');
  // A zero code counts as success whether it comes as 0, "0" or 0.0, but the id must also be a
  // text of acceptable form. A refusal hands on its msg; a reply without a usable code or id gives
  // an empty text, even where msg is "odd". A reply that is no JSON object ends in the parse
  // message, as does an unreachable server.
  const Case cases[] = {
      {"code number 0", R"({"code":0,"msg":"","content":{"taviUdid":"abc123"}})", true, "abc123"},
      {"code text 0", R"({"code":"0","content":{"taviUdid":"abc123"}})", true, "abc123"},
      {"code 0.0", R"({"code":0.0,"content":{"taviUdid":"abc123"}})", true, "abc123"},
      {"refused", R"({"code":5,"msg":"busy","content":null})", false, "busy"},
      {"no code", R"({"msg":"odd","content":{"taviUdid":"abc123"}})", false, ""},
      {"code of another type", R"({"code":[0],"content":{"taviUdid":"abc123"}})", false, ""},
      {"no content", R"({"code":0,"msg":""})", false, ""},
      {"id not a text", R"({"code":0,"content":{"taviUdid":7}})", false, ""},
      {"id with a path", R"({"code":0,"content":{"taviUdid":"../../x"}})", false, ""},
      {"id too long", R"({"code":0,"content":{"taviUdid":")" + tooLong + R"("}})", false, ""},
      {"not an object", "[1,2]", false, "Tavisdk:注册手机json字符解析异常"},
      {"JSON null", "null", false, "Tavisdk:注册手机json字符解析异常"},
      {"network failure", "", false, "Tavisdk:注册手机json字符解析异常"},
  };
  // The transport reads this by reference, so one transport serves every row. It changes only
  // between requests, as each row waits for its completion.
  std::string current;
  auto transport = std::make_shared<ScriptedTransport>([&current](const HttpRequest&) {
    return current.empty() ? ScriptedTransport::Unreachable() : ScriptedTransport::Ok(current);
  });
  HttpUtils::SetTransport(transport);
  SDKService& s = Client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    current = c.reply;
    // Without this, the id stored by a successful row would still be there when a failing row
    // checks that nothing was stored.
    store->DeleteKey(StoreKeys::kTaviUdid);
    Outcome reg;
    s.registerMobile(reg.Capture());
    ASSERT_TRUE(StepUntil(*engine, [&] { return reg.called; }));
    EXPECT_EQ(reg.ok, c.ok);
    EXPECT_EQ(reg.text, c.text);
    EXPECT_EQ(store->GetString(StoreKeys::kTaviUdid), c.ok ? c.text : "");
  }
  // The request: the three identifiers, then the game's two parameters last.
  auto sent = transport->requests().back();
  EXPECT_EQ(sent.url, ParamsDefine::TAVISERVER_URL_REGISTER());
  std::string id = s.uniqueIdentifier();
  // The whole body is compared, so the order of the fields counts as well as their values; one
  // identifier fills three of them.
  EXPECT_EQ(sent.body, "imei=" + id + "&androidId=" + id + "&address=" + id + "&mobileType=android&gameCode=1234567890");
}

TEST_F(BackendClient, LoginRepliesLackingTheAccountFailAndLeaveNoAccount) {
  // Each reply has code 0, so the failure comes from the content alone: a missing account, an
  // account with a space, a nikename that is a number, or no content at all.
  const char* replies[] = {R"({"code":0,"content":{"nikename":"n"}})",
                           R"({"code":0,"content":{"taviAccount":"a b","nikename":"n"}})",
                           R"({"code":0,"content":{"taviAccount":"acc1","nikename":5}})", R"({"code":0})"};
  std::string current;
  HttpUtils::SetTransport(
      std::make_shared<ScriptedTransport>([&current](const HttpRequest&) { return ScriptedTransport::Ok(current); }));
  SDKService& s = Client();
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    current = reply;
    Outcome login;
    s.loginWithGuest(login.Capture());
    ASSERT_TRUE(StepUntil(*engine, [&] { return login.called; }));
    EXPECT_FALSE(login.ok);
    EXPECT_EQ(login.text, "");
    EXPECT_TRUE(s._taviAccount.empty());
  }
}

TEST_F(BackendClient, RanksNeedALoginAndThenReachTheServer) {
  LogCapture log;
  SDKService& s = Client();
  Outcome early;
  // Without an account both calls only log a line, which gives the count of 2 below; the
  // completion is not called, not even with a failure.
  s.TotalRank(early.Capture(), "normal");
  s.uploadRankInfo("DEBUG", 1, 11.2f, "normal");
  // Gives a wrongly sent request half a second to show up before its absence is checked.
  engine->Advance(0.5);
  EXPECT_FALSE(early.called);
  EXPECT_EQ(log.Count("登录不成功，account不存在"), 2);
  EXPECT_TRUE(server->store().Ranks().empty());

  LogIn(s);
  s.uploadRankInfo("DEBUG", 1, 11.2f, "normal");
  // uploadRankInfo takes no completion, so the client's success is read from the log.
  ASSERT_TRUE(StepUntil(*engine, [&] { return log.Contains("Tavisdk:上传排行信息成功"); }));
  auto ranks = server->store().Ranks();
  ASSERT_EQ(ranks.size(), 1u);
  EXPECT_EQ(ranks[0].account, s._taviAccount);  // the account, not the registration id
  EXPECT_EQ(ranks[0].userName, "DEBUG");
  // 11.2f widened to double is about 11.1999998, which this comparison would reject, so the score
  // has to arrive as the decimal 11.2.
  EXPECT_DOUBLE_EQ(ranks[0].score, 11.2);
  for (bool today : {true, false}) {
    Outcome rank;
    if (today) {
      s.TodayRank(rank.Capture(), "normal");
    } else {
      s.TotalRank(rank.Capture(), "normal");
    }
    ASSERT_TRUE(StepUntil(*engine, [&] { return rank.called; }));
    EXPECT_TRUE(rank.ok);
    EXPECT_NE(rank.text.find("\"myRank\":1"), std::string::npos) << rank.text;
    EXPECT_NE(rank.text.find("\"userName\":\"DEBUG\""), std::string::npos) << rank.text;
  }
  // An account the server does not know is refused with its reason.
  s._taviAccount = "nobody";
  Outcome refused;
  s.TodayRank(refused.Capture(), "normal");
  ASSERT_TRUE(StepUntil(*engine, [&] { return refused.called; }));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, "no such account");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Tavisdk:获取当日排行－ no such account"));
}

TEST_F(BackendClient, TheServerTimeIsHandedOnAsText) {
  SDKService& s = Client();
  Outcome time;
  s.getServerTime(time.Capture());
  ASSERT_TRUE(StepUntil(*engine, [&] { return time.called; }));
  ASSERT_TRUE(time.ok);
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  // Both values are milliseconds since the epoch, so the tolerance is one minute.
  EXPECT_NEAR(std::stod(time.text), static_cast<double>(now.count()), 60000.0);

  server->Stop();
  Outcome offline;
  s.getServerTime(offline.Capture());
  ASSERT_TRUE(StepUntil(*engine, [&] { return offline.called; }));
  EXPECT_FALSE(offline.ok);
  EXPECT_EQ(offline.text, "获取服务器:json字符为空");
}

TEST_F(BackendClient, RequestBodiesAreLoggedByTheirKeysOnly) {
  LogCapture log;
  // Written before the client starts, so that the start finds it as a pending crash report and a
  // third request follows the login.
  data.Write("log.txt", "secret crash text\n");
  SDKService& s = Client();
  LogIn(s);
  ASSERT_TRUE(StepUntil(*engine, [&] { return !s.crashReportPending(); }));
  int bodies = 0;
  for (const auto& line : log.Lines()) {
    if (line.text.rfind("发送请求信息:", 0) != 0) continue;
    ++bodies;
    EXPECT_EQ(line.text.find(s.uniqueIdentifier()), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(s.taviUdid()), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
  }
  // One body each for the registration, the login and the crash report; the wait above makes sure
  // the last has been dealt with.
  EXPECT_EQ(bodies, 3);
  EXPECT_TRUE(log.Contains("发送请求信息:taviAccount=…&userName=…&crashLog=…&mobileType=…&gameCode=…"));
}

TEST_F(BackendClient, TheCrashRecordWorksFromTheSnapshotTakenAtLogin) {
  SDKService& s = Client();
  EXPECT_EQ(SDKService::CrashRecordHead("boom"), "boom\naccount: \ndevice: " + DeviceInfo::DeviceName() + "\n");
  LogIn(s);
  std::string account = s._taviAccount;
  // The main thread changing its members later is not seen by a crash on another thread.
  s._taviAccount = "changed";
  EXPECT_EQ(SDKService::CrashRecordHead("boom"),
            "boom\naccount: " + account + "\ndevice: " + DeviceInfo::DeviceName() + "\n");
}

// A child process logs in and dies; the next start reports its record after the guest login.
TEST_F(BackendClient, ACrashOfAnEarlierRunIsReportedAfterTheNextLoginAndDeletedOnCodeZero) {
  struct Case {
    const char* mode;
    int signal;
    const char* cause;
  };
  // An uncaught exception leads to std::terminate and so to SIGABRT, while the second child dies
  // of SIGSEGV, which is signal 11 in its record.
  const Case cases[] = {{"exception", SIGABRT, "Unhandled exception std::runtime_error: the pump ran dry"},
                        {"signal", SIGSEGV, "Fatal signal 11 (SIGSEGV)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::string origin = server->origin();
    std::string folder = data.str();
    // The child gets this test's data folder and server, so the record it leaves is the one the
    // next client finds. The array holds bare pointers, so the named strings must live until the
    // spawn, and a null ends the list.
    const char* argv[] = {PELVORA_CRASH_CHILD, c.mode, folder.c_str(), origin.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, PELVORA_CRASH_CHILD, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Death by a signal is required: a child that exits normally fails here, and the message shows
    // its exit code.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), c.signal);

    std::string account = server->store().Logins().back().account;
    std::string record = ReadAll(data / "log.txt");
    std::string head = std::string(c.cause) + "\naccount: " + account + "\ndevice: " + DeviceInfo::DeviceName() + "\n";
    ASSERT_EQ(record.substr(0, head.size()), head);
    EXPECT_LT(record.size(), 8000u);

    // The server keeps the reports of both rounds, so the check is for one more than before.
    size_t before = server->store().Crashes().size();
    SDKService& s = Client();
    EXPECT_TRUE(s.crashReportPending());
    EXPECT_EQ(SDKService::tempLog(), record);
    engine->Advance(0.3);
    EXPECT_EQ(server->store().Crashes().size(), before);  // no account yet: nothing was sent
    LogIn(s);
    // The file goes only after the server has accepted the report, so its disappearance marks the
    // end of the exchange.
    ASSERT_TRUE(StepUntil(*engine, [&] { return !std::filesystem::exists(data / "log.txt"); }));
    auto crashes = server->store().Crashes();
    ASSERT_EQ(crashes.size(), before + 1);
    EXPECT_EQ(crashes.back().text, record);
    EXPECT_EQ(crashes.back().account, s._taviAccount);
    EXPECT_FALSE(s.crashReportPending());
  }
}

TEST_F(BackendClient, TheCrashLogIsKeptUnlessTheReportIsAnsweredWithCodeZero) {
  struct Case {
    const char* what;
    HttpResponse reply;
    bool deleted;
  };
  const Case cases[] = {
      {"code 0", ScriptedTransport::Ok(R"({"code":0,"msg":""})"), true},
      {"code text 0", ScriptedTransport::Ok(R"({"code":"0"})"), true},
      {"refused", ScriptedTransport::Ok(R"({"code":3,"msg":"later"})"), false},
      {"no code", ScriptedTransport::Ok(R"({"msg":"ok"})"), false},
      {"not JSON", ScriptedTransport::Ok("<html>oops</html>"), false},
      {"offline", ScriptedTransport::Unreachable(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One capture per case, so the message of an earlier case cannot satisfy the wait of a later
    // one.
    LogCapture log;
    data.Write("log.txt", "crash of an earlier run\n");
    // Answers by address: the crash report gets the reply of this case, the login an account, and
    // any other request a registration id.
    auto transport = std::make_shared<ScriptedTransport>([&c](const HttpRequest& r) {
      if (r.url == ParamsDefine::TAVISERVER_URL_CRASHREPORT()) return c.reply;
      if (r.url == ParamsDefine::TAVISERVER_URL_LOGIN()) {
        return ScriptedTransport::Ok(R"({"code":0,"content":{"taviAccount":"acc1","nikename":"n"}})");
      }
      return ScriptedTransport::Ok(R"({"code":0,"content":{"taviUdid":"udid1"}})");
    });
    HttpUtils::SetTransport(transport);
    SDKService& s = Client();
    LogIn(s);
    if (c.deleted) {
      EXPECT_TRUE(StepUntil(*engine, [&] { return !std::filesystem::exists(data / "log.txt"); }));
    } else {
      // That the file is still there proves nothing until the answer has been handled, so the wait
      // is for the log line.
      EXPECT_TRUE(StepUntil(*engine, [&] { return testing::LogHas(log, "Tavisdk: the crash report was not accepted"); }));
      EXPECT_EQ(ReadAll(data / "log.txt"), "crash of an earlier run\n");
    }
    std::string body;
    for (const auto& r : transport->requests()) {
      if (r.url == ParamsDefine::TAVISERVER_URL_CRASHREPORT()) body = r.body;
    }
    // Form encoding turns each space into + and the final line break into %0A.
    EXPECT_EQ(body, "taviAccount=acc1&userName=" + HttpUtils::FormEncode(DeviceInfo::DeviceName()) +
                        "&crashLog=crash+of+an+earlier+run%0A&mobileType=android&gameCode=1234567890");
  }
}

}  // namespace
}  // namespace pelvora
