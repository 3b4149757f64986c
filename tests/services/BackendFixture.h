#pragma once

#include <memory>
#include <string>

#include "ReferenceServer.h"
#include "ServicesFixture.h"
#include "platform/CrashHook.h"
#include "platform/WebDownload.h"

namespace pelvora::testing {

// Whether a captured line holds `part`.
inline bool LogHas(const LogCapture& log, std::string_view part) {
  for (const auto& l : log.Lines()) {
    if (l.text.find(part) != std::string::npos) return true;
  }
  return false;
}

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
