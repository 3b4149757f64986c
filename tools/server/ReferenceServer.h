#pragma once

#include <memory>
#include <string>
#include <thread>

#include "ParamSource.h"
#include "ServerStore.h"

namespace httplib {
class Server;
}

namespace pelvora {

// A local stand-in for the publisher's servers, on one port: the parameter list, device
// registration, guest and platform login, rank upload and both rank queries, server time, crash
// reports (kept in full), a test upload, the update folder and a read-only status page at "/".
// Backend replies are {"code", "msg", "content"}; code 0 is success, 2000 a login from a device
// it does not know, 400 a request it cannot read, 404 a path it does not serve, 413 a body
// larger than it takes.
//
// Its data folder holds server.db (SQLite), params.json (optional) and update/android/, the
// update address's folder, which the operator fills with a bundle_list and the files it names.
class ReferenceServer {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::string dataDir;
    size_t maxBodyBytes = 1024 * 1024;
  };

  static constexpr const char* kUpdatePrefix = "/gameupdate/pelvora/resource/android/";

  // Binds and starts serving on a thread of its own; nothing, with the reason, when the data
  // folder or the port cannot be had.
  static std::unique_ptr<ReferenceServer> Start(const Options& options, std::string& error);
  ~ReferenceServer();
  ReferenceServer(const ReferenceServer&) = delete;
  ReferenceServer& operator=(const ReferenceServer&) = delete;

  int port() const { return port_; }
  // "http://host:port".
  std::string origin() const;
  ServerStore& store() { return *store_; }
  void Stop();

 private:
  ReferenceServer() = default;
  void Routes();

  Options options_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<ServerStore> store_;
  std::unique_ptr<ParamSource> params_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace pelvora
