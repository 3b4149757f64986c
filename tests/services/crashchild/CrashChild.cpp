// Starts the backend client against a server, logs in as a guest and then dies the way the
// first argument says: "exception" (one escapes a worker thread) or "signal" (SIGSEGV).
//   services_crash_child MODE DATA_DIR SERVER_ORIGIN
#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "services/config/SDKData.h"
#include "services/net/SDKService.h"

int main(int argc, char** argv) {
  using namespace pelvora;
  if (argc != 4) return 2;
  std::string mode = argv[1];
  ServicesSettings s;
  s.appId = "1234567890";
  s.backend = argv[3];
  s.parameterServer = argv[3];
  s.updateServer = std::string(argv[3]) + "/gameupdate/pelvora/resource/";
  s.dataFolder = argv[2];
  SDKData::Apply(s);
  Log::SetStderr(false);
  Engine engine;
  SDKService* service = SDKService::Instance();
  bool done = false;
  service->startRegister([&](bool ok, const std::string&) {
    if (!ok) {
      done = true;
      return;
    }
    service->loginWithGuest([&](bool, const std::string&) { done = true; });
  });
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < end) {
    engine.Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (service->_taviAccount.empty()) return 3;
  std::printf("%s\n", service->_taviAccount.c_str());
  std::fflush(stdout);
  if (mode == "signal") std::raise(SIGSEGV);
  std::thread([] { throw std::runtime_error("the pump ran dry"); }).join();
  return 4;
}
