/*
 * Sends the backend's requests, and turns a crash into a record that a later start uploads. Post
 * and Get carry a reply from the HTTP callback to the main thread, where it is parsed and ends in
 * the caller's callback or in the log. The calls build on each other: registration yields the id
 * that the logins send, and a login yields the account without which rank requests and crash
 * reports are not sent. Awake has to run before Start, because the crash snapshot copies the
 * device name. The crash handler reads none of the client's strings, only the snapshot last
 * published.
 */
#include "services/net/SDKService.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/StoreKeys.h"
#include "platform/CrashHook.h"
#include "platform/DeviceInfo.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "services/config/SDKData.h"
#include "services/net/ParamsDefine.h"
#include "services/net/UFThreadLoom.h"
#include "services/util/SecretMask.h"

namespace pelvora {
namespace {

constexpr std::string_view kPrefix = "Tavisdk:";
constexpr std::string_view kNoAccount = "登录不成功，account不存在";

// What the crash handler works from: made on the main thread at start and at every login,
// published whole, never changed afterwards (a handler may be reading it on another thread).
// Earlier snapshots are left in place for the same reason: there is one per login.
struct CrashSnapshot {
  // Fixed arrays let the handler read the texts without allocating. tmpPath has 16 bytes more than
  // path, which leaves room for ".tmp".
  char path[1024] = {};
  char tmpPath[1040] = {};
  char account[128] = {};
  char device[128] = {};
};
// Null before the first snapshot and again after OnDestroy; the handler then writes nothing.
std::atomic<const CrashSnapshot*> gSnapshot{nullptr};
// Every snapshot made, kept reachable; main thread only.
std::vector<std::unique_ptr<CrashSnapshot>>& Snapshots() {
  static auto* all = new std::vector<std::unique_ptr<CrashSnapshot>>();  // never destroyed, like the snapshots
  return *all;
}

void Put(char* out, size_t capacity, const std::string& text) { CrashHook::CopyText(out, capacity, text.data(), text.size()); }

// Runs on the failing thread, possibly in a signal handler: async-signal-safe calls only.
void OnUnresolvedException(const char* cause) noexcept {
  // Loaded once, so that path, account and device come from the same snapshot even if a login
  // publishes a new one meanwhile.
  const CrashSnapshot* s = gSnapshot.load();
  if (!s || !s->path[0] || !cause || !cause[0]) return;
  // The record grows under the temporary name; the path that Start reads is handed over only in
  // Finish.
  int fd = CrashHook::Create(s->tmpPath);
  if (fd < 0) {
    CrashHook::Write(2, "Tavisdk: the crash record cannot be written\n");
    return;
  }
  // The chain stops at the first failed write, and the stack follows only a complete head.
  // CrashRecordHead builds the same layout, so the two must change together.
  bool ok = CrashHook::Write(fd, cause) && CrashHook::Write(fd, "\naccount: ") && CrashHook::Write(fd, s->account) &&
            CrashHook::Write(fd, "\ndevice: ") && CrashHook::Write(fd, s->device) && CrashHook::Write(fd, "\n");
  if (ok) CrashHook::WriteBacktrace(fd, 16);
  if (!CrashHook::Finish(fd, s->tmpPath, s->path) || !ok) {
    CrashHook::Write(2, "Tavisdk: the crash record cannot be written\n");
  }
}

// Joins the parts without separators: the word "注册手机" with "=>" and an address gives
// "Tavisdk:注册手机=>" followed by the address.
std::string Line(std::string_view word, std::string_view suffix, std::string_view rest = {}) {
  return std::string(kPrefix) + std::string(word) + std::string(suffix) + std::string(rest);
}

// Seven significant digits without trailing zeros: 1234.5 stays "1234.5", while 12345678 becomes
// "1.234568e+07". The longest such text is well under the 32 bytes.
std::string ScoreText(float score) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(score));
  return buf;
}

}  // namespace

// These words appear in the log and also in the failure text that Read passes to callbacks, so
// changing one changes what callers receive.
std::string SDKService::Word(Action a) {
  switch (a) {
    case Action::Register: return "注册手机";
    case Action::GuestLogin: return "游客登录";
    case Action::PlatformLogin: return "平台登录";
    case Action::UploadRank: return "上传排行信息";
    case Action::TotalRank: return "获取总排行";
    case Action::TodayRank: return "获取当日排行";
  }
  // Reached only by a value outside the enumeration. Without a default label the compiler can warn
  // when a new action has no word.
  return {};
}

// Takes the parameters by value so that callers can move theirs in, and adds the two fields that
// every request except the server time carries.
HttpParams SDKService::WithGame(HttpParams params) {
  params.Set("mobileType", "android");
  params.Set("gameCode", SDKData::APP_ID());
  return params;
}

void SDKService::Awake() {
  // Replies reach this object through the main-thread queue.
  UFThreadLoom::Current();
  std::string folder = SDKData::Settings()->dataFolder;
  // One identifier fills all three members; registerMobile sends them as imei, androidId and
  // address.
  _uniqueIdentifier1 = DeviceInfo::UniqueIdentifier(folder);
  _uniqueIdentifier2 = _uniqueIdentifier1;
  _uniqueIdentifier3 = _uniqueIdentifier1;
  _deviceName = DeviceInfo::DeviceName();
}

void SDKService::Start() {
  std::string folder = SDKData::Settings()->dataFolder;
  logFilePath_ = folder.empty() ? std::string() : folder + "/log.txt";
  // The text is static and outlives an instance, so what an earlier one left is dropped before the
  // file is read.
  tempLog_.clear();
  if (logFilePath_.empty()) {
    Log::Warning("Tavisdk: the services have no data folder; crashes are not recorded");
    return;
  }
  // With an error code the check does not throw; a path that cannot be examined counts as having
  // no record.
  std::error_code ec;
  if (std::filesystem::exists(logFilePath_, ec)) {
    if (auto text = Resources::ReadFile(logFilePath_)) {
      tempLog_ = *text;
    } else {
      Log::Error("Tavisdk: " + logFilePath_ + " cannot be read");
    }
  }
  // Sent once the guest login has given an account (see AfterLogin); tried here too, as the
  // account may already be known.
  if (!tempLog_.empty()) UploadCrashLog(tempLog_);
  // Last, so that the record of an earlier crash has been read before the handler can write a new
  // one to the same path.
  CrashReportInit(true);
}

void SDKService::Post(const std::string& url, const HttpParams& params, std::function<void(const std::string&)> handle) {
  // The handlers capture a bare this, so they depend on this token. The pending request holds it
  // weakly and does not prolong its life.
  std::weak_ptr<LifeToken> life = Life();
  HttpUtils::AsyncHttoPost(
      url, params,
      [life, handle = std::move(handle)](const std::string& reply) {
        UFThreadLoom::QueueOnMainThread(UFThreadLoom::WhileAlive(life.lock(), [handle, reply] { handle(reply); }));
      },
      HttpUtils::BodyLog::KeysOnly);
}

// Guards the handler as Post does. The reply is copied into the queued task because the reference
// need not outlast the HTTP callback.
void SDKService::Get(const std::string& url, const HttpParams& params, std::function<void(const std::string&)> handle) {
  std::weak_ptr<LifeToken> life = Life();
  HttpUtils::AsyncHttpGet(url, params, [life, handle = std::move(handle)](const std::string& reply) {
    UFThreadLoom::QueueOnMainThread(UFThreadLoom::WhileAlive(life.lock(), [handle, reply] { handle(reply); }));
  });
}

// A returned value means only that the text was readable; it may still be a refusal, so callers go
// on to test ok(). When nothing is returned the callback has been served if it was wanted, and
// callers just leave.
std::optional<BackendReply> SDKService::Read(Action a, const std::string& reply, const Callback& callback,
                                             bool callOnUnreadable) {
  Log::Info(SecretMask::Apply(Line(Word(a), "<=", reply)));
  BackendReply r = BackendReply::Parse(reply);
  if (!r.readable) {
    Log::Error(SecretMask::Apply(Line(Word(a), "转换Json格式失败:", reply)));
    if (callOnUnreadable && callback) callback(false, Line(Word(a), "json字符解析异常"));
    return std::nullopt;
  }
  return r;
}

void SDKService::Refused(Action a, const BackendReply& r, const Callback& callback) {
  // A reply without a code is no refusal with a reason: its "msg" is not passed on.
  std::string msg = r.code.empty() ? std::string() : r.msg;
  Log::Warning(SecretMask::Apply(Line(Word(a), "－ ", msg)));
  if (callback) callback(false, msg);
}

// With a usable stored id the callback runs inside this call, before it returns, and no request is
// sent. Otherwise it runs later, when the reply has been handled, so callers must cope with both.
void SDKService::startRegister(Callback callback) {
  std::string stored = engine().store().GetString(StoreKeys::kTaviUdid, "");
  if (!stored.empty() && BackendReply::IsIdentifier(stored)) {
    _taviUdid = stored;
    if (callback) callback(true, _taviUdid);
    return;
  }
  if (!stored.empty()) Log::Warning("Tavisdk: the stored registration id is malformed; the device registers again");
  registerMobile(std::move(callback));
}

// Does not look at the store: each call sends a request, and a success replaces the id in memory
// and in the store.
void SDKService::registerMobile(Callback callback) {
  std::string url = ParamsDefine::TAVISERVER_URL_REGISTER();
  Log::Info(Line(Word(Action::Register), "=>", url));
  HttpParams p;
  p.Set("imei", _uniqueIdentifier1);
  p.Set("androidId", _uniqueIdentifier2);
  p.Set("address", _uniqueIdentifier3);
  Post(url, WithGame(std::move(p)), [this, callback](const std::string& reply) {
    auto r = Read(Action::Register, reply, callback, true);
    if (!r) return;
    if (!r->ok()) {
      Refused(Action::Register, *r, callback);
      return;
    }
    auto udid = r->ContentText("taviUdid");
    if (!udid || !BackendReply::IsIdentifier(*udid)) {
      // A success without a usable id is no registration; nothing is stored.
      Log::Error("Tavisdk:注册手机 the reply holds no valid taviUdid");
      if (callback) callback(false, "");
      return;
    }
    _taviUdid = *udid;
    engine().store().SetString(StoreKeys::kTaviUdid, _taviUdid);
    if (callback) callback(true, _taviUdid);
  });
}

// Sends _taviUdid as it stands, so a registration has to have set it beforehand.
void SDKService::loginWithGuest(Callback callback) {
  std::string url = ParamsDefine::TAVISERVER_URL_LOGIN();
  Log::Info(Line(Word(Action::GuestLogin), "=>", url));
  HttpParams p;
  p.Set("taviUdid", _taviUdid);
  p.Set("platformType", "guest");
  p.Set("nikename", _deviceName);
  Post(url, WithGame(std::move(p)), [this, callback](const std::string& reply) {
    LoginReply(Action::GuestLogin, reply, callback, false);
  });
}

// Differs from the guest login in the account and head it sends and in the last argument to
// LoginReply, which makes a head in the reply mandatory.
void SDKService::loginWithPlatform(const std::string& platform, const std::string& userId, const std::string& name,
                                   const std::string& head, Callback callback) {
  std::string url = ParamsDefine::TAVISERVER_URL_LOGIN();
  Log::Info(Line(Word(Action::PlatformLogin), "=>", url));
  HttpParams p;
  p.Set("taviUdid", _taviUdid);
  p.Set("platformType", platform);
  p.Set("platformAccount", userId);
  p.Set("nikename", name);
  p.Set("head", head);
  Post(url, WithGame(std::move(p)), [this, callback](const std::string& reply) {
    LoginReply(Action::PlatformLogin, reply, callback, true);
  });
}

void SDKService::LoginReply(Action a, const std::string& reply, const Callback& callback, bool platform) {
  auto r = Read(a, reply, callback, true);
  if (!r) return;
  if (!r->ok()) {
    // The backend no longer knows this device: the next start registers it again.
    if (!platform && r->code == "2000") {
      // startRegister takes the empty text for no id. The copy in memory stays until a
      // registration replaces it, and the caller still gets the refusal below.
      engine().store().SetString(StoreKeys::kTaviUdid, "");
      engine().store().Flush();
    }
    Refused(a, *r, callback);
    return;
  }
  auto account = r->ContentText("taviAccount");
  auto nikename = r->ContentText("nikename");
  // A guest login puts in an empty head, so that a reply without one is not turned down as
  // incomplete.
  std::optional<std::string> head = platform ? r->ContentText("head") : std::optional<std::string>("");
  if (!account || !BackendReply::IsIdentifier(*account) || !nikename || !BackendReply::IsPlainText(*nikename) ||
      !head || !BackendReply::IsPlainText(*head)) {
    Log::Error(Line(Word(a), " the reply lacks a valid taviAccount, nikename or head"));
    if (callback) callback(false, "");
    return;
  }
  // Members change only after every field has passed, so a bad reply leaves the account of an
  // earlier login untouched.
  _taviAccount = *account;
  _taviNikename = *nikename;
  if (platform) _taviHeadUrl = *head;
  // Before the callback, so that code run by the caller already has the new account in the crash
  // snapshot.
  AfterLogin();
  if (callback) callback(true, "");
}

// Runs after guest and platform logins alike. Without a data folder the snapshot's path is empty
// and the handler ignores it.
void SDKService::AfterLogin() {
  PublishSnapshot();
  // The crash text read at start waited for this account.
  if (!tempLog_.empty()) UploadCrashLog(tempLog_);
}

void SDKService::uploadRankInfo(const std::string& name, int headID, float score, const std::string& rankName) {
  if (_taviAccount.empty()) {
    Log::Error(kNoAccount);
    return;
  }
  std::string url = ParamsDefine::TAVISERVER_URL_UPLOADRANK();
  Log::Info(Line(Word(Action::UploadRank), "=>", url));
  HttpParams p;
  // In the rank requests this field carries the account from the login, not the registration id.
  p.Set("taviUdid", _taviAccount);
  p.Set("userHead", std::to_string(headID));
  p.Set("userName", name);
  p.Set("rankName", rankName);
  p.Set("userScore", ScoreText(score));
  Post(url, WithGame(std::move(p)), [this](const std::string& reply) {
    // No callback exists for an upload, so an unreadable reply, a refusal and a success all end in
    // the log.
    auto r = Read(Action::UploadRank, reply, nullptr, false);
    if (!r) return;
    if (r->ok()) {
      Log::Info(Line(Word(Action::UploadRank), "成功"));
    } else {
      Refused(Action::UploadRank, *r, nullptr);
    }
  });
}

void SDKService::RankQuery(Action a, const std::string& url, Callback callback, const std::string& rankName) {
  if (_taviAccount.empty()) {
    Log::Error(kNoAccount);
    return;
  }
  Log::Info(Line(Word(a), "=>", url));
  HttpParams p;
  p.Set("taviUdid", _taviAccount);
  p.Set("rankName", rankName);
  Get(url, WithGame(std::move(p)), [this, a, callback](const std::string& reply) {
    auto r = Read(a, reply, callback, true);
    if (!r) return;
    if (!r->ok()) {
      Refused(a, *r, callback);
      return;
    }
    // The caller gets the whole reply text, not just its content, and has to take the list out of
    // it.
    if (callback) callback(true, reply);
  });
}

void SDKService::TotalRank(Callback callback, const std::string& rankName) {
  RankQuery(Action::TotalRank, ParamsDefine::TAVISERVER_URL_TOTALRANK(), std::move(callback), rankName);
}

void SDKService::TodayRank(Callback callback, const std::string& rankName) {
  RankQuery(Action::TodayRank, ParamsDefine::TAVISERVER_URL_TODAYRANK(), std::move(callback), rankName);
}

// Needs neither a registration nor a login and captures no this. It parses the reply itself
// instead of using Read, since it has no Action and its texts differ.
void SDKService::getServerTime(Callback callback) {
  Get(ParamsDefine::TAVISERVERTIME_URL(), {}, [callback](const std::string& reply) {
    Log::Info(SecretMask::Apply("获取服务器时间：" + reply));
    BackendReply r = BackendReply::Parse(reply);
    if (!r.readable) {
      if (callback) callback(false, "获取服务器:json字符为空");
      return;
    }
    if (!r.ok()) {
      if (callback) callback(false, r.code.empty() ? std::string() : r.msg);
      return;
    }
    // A reply with code 0 but no content still counts as a failure, with an empty text.
    auto value = r.ContentValue();
    if (callback) callback(value.has_value(), value.value_or(""));
  });
}

void SDKService::UploadCrashLog(const std::string& message) {
  // One report at a time: if a second login succeeds while the first report is under way, the same
  // text is not sent twice.
  if (message.empty() || _taviAccount.empty() || crashUploadRunning_) return;
  crashUploadRunning_ = true;
  HttpParams p;
  p.Set("taviAccount", _taviAccount);
  p.Set("userName", _deviceName);
  p.Set("crashLog", message);
  Post(ParamsDefine::TAVISERVER_URL_CRASHREPORT(), WithGame(std::move(p)), [this, message](const std::string& reply) {
    // Cleared before the reply is judged, so that after a refusal the next login can try again.
    crashUploadRunning_ = false;
    BackendReply r = BackendReply::Parse(reply);
    if (!r.ok()) {
      // Kept for the next start: only the backend's code 0 means the report arrived.
      std::string why = !r.readable ? "no readable reply" : r.code.empty() ? "no code" : "code " + r.code;
      Log::Warning("Tavisdk: the crash report was not accepted (" + why + "); " + logFilePath_ + " is kept");
      return;
    }
    // This method can be called with other texts; only the one read at start ends the pending
    // state.
    if (message == tempLog_) tempLog_.clear();
    if (!logFilePath_.empty()) {
      std::error_code ec;
      // A file that is already gone sets no error here, so only a real failure to delete is
      // logged.
      std::filesystem::remove(logFilePath_, ec);
      if (ec) Log::Error("Tavisdk: " + logFilePath_ + " cannot be deleted: " + ec.message());
    }
  });
}

void SDKService::PublishSnapshot() {
  auto owned = std::make_unique<CrashSnapshot>();
  // The address stays valid after the move below: when the vector grows it moves the owning
  // pointers, not the snapshots.
  CrashSnapshot* s = owned.get();
  Put(s->path, sizeof s->path, logFilePath_);
  Put(s->tmpPath, sizeof s->tmpPath, logFilePath_.empty() ? std::string() : logFilePath_ + ".tmp");
  Put(s->account, sizeof s->account, _taviAccount);
  Put(s->device, sizeof s->device, _deviceName);
  // Never freed: a handler on another thread may still read the one it replaces.
  Snapshots().push_back(std::move(owned));
  // Stored last, when all four texts are filled and the snapshot has its owner, so the handler
  // cannot meet a half-made one.
  gSnapshot.store(s);
}

void SDKService::CrashReportInit(bool) {
  if (logFilePath_.empty()) return;
  // Accepts at most 1022 characters. With ".tmp" that makes 1026, which fits tmpPath with its
  // closing zero.
  if (logFilePath_.size() >= sizeof(CrashSnapshot::path) - 1) {
    Log::Error("Tavisdk: the data folder's path is too long for the crash record; crashes are not recorded");
    return;
  }
  // Published before the hook is installed, so the handler has a path from its first moment; the
  // account is empty until a login.
  PublishSnapshot();
  CrashHook::Install(OnUnresolvedException);
  hookInstalled_ = true;
}

void SDKService::OnDestroy() {
  if (!hookInstalled_) return;
  // The hook goes first, then the pointer it reads. The snapshots themselves stay allocated for a
  // handler already running.
  CrashHook::Install(nullptr);
  gSnapshot.store(nullptr);
  hookInstalled_ = false;
}

// Without a snapshot both names are empty: the cause "x" gives "x\naccount: \ndevice: \n".
std::string SDKService::CrashRecordHead(std::string_view cause) {
  const CrashSnapshot* s = gSnapshot.load();
  std::string account = s ? s->account : "";
  std::string device = s ? s->device : "";
  return std::string(cause) + "\naccount: " + account + "\ndevice: " + device + "\n";
}

}  // namespace pelvora
