#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "services/net/BackendReply.h"
#include "services/net/HttpUtils.h"

namespace pelvora {

// The publisher backend's client: registers the device once (the id is kept under
// "_TAVI_UDID_"), logs in as a guest on every start, uploads and fetches leaderboards, asks the
// server time, and reports crashes. Replies are handled on the main thread, where every
// completion (success, text) is called. Request bodies are logged by their keys only: they
// carry device identifiers and crash texts.
//
// Crashes: an exception that escapes to std::terminate or a fatal signal writes a short record
// (the cause, the account and device name as they were at the last login, the stack) to
// "log.txt" in the data folder. The next start sends it once its guest login has succeeded,
// and deletes the file when the backend answers code 0.
class SDKService : public Singleton<SDKService> {
 public:
  using Callback = std::function<void(bool success, const std::string& text)>;

  // Set by a successful login; empty until then.
  std::string _taviAccount;
  std::string _taviHeadUrl;
  std::string _taviNikename;

  // The data folder's "/log.txt"; empty when the services have no data folder.
  static const std::string& logFilePath() { return logFilePath_; }
  // The crash text read from the log file at start; empty once it has been accepted.
  static const std::string& tempLog() { return tempLog_; }

  void Awake() override;
  void Start() override;
  // The crash hook goes with the client that installed it.
  void OnDestroy() override;

  void startRegister(Callback callback);
  void registerMobile(Callback callback);
  void loginWithGuest(Callback callback);
  void loginWithPlatform(const std::string& platform, const std::string& userId, const std::string& name,
                         const std::string& head, Callback callback);
  void uploadRankInfo(const std::string& name, int headID, float score, const std::string& rankName);
  void TotalRank(Callback callback, const std::string& rankName);
  void TodayRank(Callback callback, const std::string& rankName);
  void getServerTime(Callback callback);
  void UploadCrashLog(const std::string& message);
  // Makes the crash record handler the process's last word; the argument has no effect.
  void CrashReportInit(bool enable);

  const std::string& taviUdid() const { return _taviUdid; }
  const std::string& uniqueIdentifier() const { return _uniqueIdentifier1; }
  const std::string& deviceName() const { return _deviceName; }
  // Whether a crash report is waiting for a login or for the backend's code 0.
  bool crashReportPending() const { return !tempLog_.empty(); }

  // The record the crash handler writes for `cause` with the current snapshot, without the
  // stack; what tests compare against.
  static std::string CrashRecordHead(std::string_view cause);

 private:
  enum class Action { Register, GuestLogin, PlatformLogin, UploadRank, TotalRank, TodayRank };
  static std::string Word(Action a);
  static HttpParams WithGame(HttpParams params);
  // Sends a POST or GET and queues `handle(reply text)` on the main thread while this lives.
  void Post(const std::string& url, const HttpParams& params, std::function<void(const std::string&)> handle);
  void Get(const std::string& url, const HttpParams& params, std::function<void(const std::string&)> handle);
  // The common reply handling of the logged actions: logs "<=", reads the reply; nothing (after
  // logging and calling back the failure) when it is unreadable.
  std::optional<BackendReply> Read(Action a, const std::string& reply, const Callback& callback, bool callOnUnreadable);
  void Refused(Action a, const BackendReply& r, const Callback& callback);
  void LoginReply(Action a, const std::string& reply, const Callback& callback, bool platform);
  void AfterLogin();
  void PublishSnapshot();
  void RankQuery(Action a, const std::string& url, Callback callback, const std::string& rankName);

  std::string _taviUdid;
  std::string _uniqueIdentifier1, _uniqueIdentifier2, _uniqueIdentifier3;
  std::string _deviceName;
  bool crashUploadRunning_ = false;
  bool hookInstalled_ = false;

  static inline std::string logFilePath_;
  static inline std::string tempLog_;
};

}  // namespace pelvora
