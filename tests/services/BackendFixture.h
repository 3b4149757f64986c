#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ReferenceServer.h"
#include "ServicesFixture.h"
#include "platform/CrashHook.h"
#include "platform/CurlWebFetcher.h"
#include "platform/WebDownload.h"

namespace pelvora::testing {

// Whether a captured line holds `part`.
inline bool LogHas(const LogCapture& log, std::string_view part) {
  for (const auto& l : log.Lines()) {
    if (l.text.find(part) != std::string::npos) return true;
  }
  return false;
}

// The download facility's fetcher for tests: records every address, answers from a script
// where it has an answer and fetches for real (libcurl) otherwise.
class RecordingFetcher : public WebFetcher {
 public:
  using Script = std::function<std::optional<WebResult>(const std::string& url)>;
  explicit RecordingFetcher(Script script = nullptr) : script_(std::move(script)) {}
  WebResult Fetch(const std::string& url, const WebLimits& limits, const std::atomic<bool>& cancelled) override {
    {
      std::lock_guard lock(mutex_);
      urls_.push_back(url);
    }
    if (script_) {
      if (auto r = script_(url)) return *r;
    }
    return real_.Fetch(url, limits, cancelled);
  }
  std::vector<std::string> urls() const {
    std::lock_guard lock(mutex_);
    return urls_;
  }
  static WebResult Ok(std::string bytes) { return {true, 200, std::move(bytes), {}}; }

 private:
  Script script_;
  CurlWebFetcher real_;
  mutable std::mutex mutex_;
  std::vector<std::string> urls_;
};

// The reference server on a free loopback port with a folder of its own, and the services'
// settings pointing every address at it, with a data folder for the client.
class WithServer : public ::testing::Test {
 protected:
  WithServer() : saved_(SDKData::Settings()) {
    std::string error;
    ReferenceServer::Options o;
    o.dataDir = serverDir.str();
    server = ReferenceServer::Start(o, error);
    EXPECT_TRUE(server) << error;
    auto settings = TestSettings(data.str()).WithOrigin(server ? server->origin() : "http://127.0.0.1:9", error);
    EXPECT_TRUE(settings) << error;
    if (settings) SDKData::Apply(*settings);
  }
  ~WithServer() override {
    engine.reset();
    CrashHook::Install(nullptr);
    HttpUtils::SetTransport(nullptr);
    WebDownload::SetFetcher(nullptr);
    if (server) server->Stop();
    SDKData::Apply(*saved_);
  }
  // A new engine over the same store: the next start of the game.
  Engine& NewStart() {
    engine.reset();
    EngineServices services;
    services.store = store;
    engine = std::make_unique<Engine>(services);
    return *engine;
  }

  TempFolder serverDir, data;
  std::unique_ptr<ReferenceServer> server;
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::unique_ptr<Engine> engine;

 private:
  std::shared_ptr<const ServicesSettings> saved_;
};

}  // namespace pelvora::testing
