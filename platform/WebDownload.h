#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

// Limits one download runs under.
struct WebLimits {
  double connectTimeoutSeconds = 10;
  double totalTimeoutSeconds = 60;
  // A longer body fails the download.
  int64_t maxBytes = 16 * 1024 * 1024;
};

// What a fetch got: `ok` only for a whole body with a success status (file addresses have none).
struct WebResult {
  bool ok = false;
  long status = 0;
  std::string bytes;
  // Why it failed ("HTTP status 404", "Couldn't connect to server", ...); empty when ok.
  std::string error;
};

// Fetches one address and waits for the whole reply; called on worker threads, several at
// once. Tests put a scripted one in place of libcurl's.
class WebFetcher {
 public:
  virtual ~WebFetcher() = default;
  // `cancelled` turns true when the engine quits; the fetch should then end soon.
  virtual WebResult Fetch(const std::string& url, const WebLimits& limits, const std::atomic<bool>& cancelled) = 0;
};

// One download, observed on the main thread.
class WebRequest {
 public:
  const std::string& url() const { return url_; }
  // True once the completion has run (or would have); the result below is then fixed.
  bool isDone() const { return done_; }
  const WebResult& result() const { return result_; }

 private:
  friend class WebRequestAccess;
  std::string url_;
  bool done_ = false;
  WebResult result_;
};

// The engine's download facility for files and images: every download runs on a worker thread
// of its own, and its completion runs on the main thread, in the frame after it finished, in
// the order the downloads finished. Addresses are http, https or file.
class WebDownload : public Component {
 public:
  using Completion = std::function<void(const WebRequest&)>;

  // The facility of the running engine, on a scene object "WebDownload" that survives scene
  // changes, made on first use; null without an engine. Main thread only.
  static WebDownload* Current();
  // Starts a download; the completion may be absent (watch isDone instead). Null when there is
  // no engine (nothing is started and the completion never runs).
  static std::shared_ptr<const WebRequest> Get(const std::string& url, Completion completion, WebLimits limits = {});

  // Null puts libcurl's fetcher back.
  static void SetFetcher(std::shared_ptr<WebFetcher> fetcher);
  // Downloads still running on workers.
  static int InFlight();

  int ExecutionOrder() const override { return -140; }
  void Update() override;
  // Ends the downloads still running (their completions do not run) and waits briefly for them.
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  static inline Ref<WebDownload> current_;
};

}  // namespace pelvora
