/*
 * Gives the service tests their common ground: fixed settings, an HTTP transport scripted in
 * memory, a real loopback socket peer, a stepping loop and a temporary folder. A test picks
 * ScriptedTransport when only the request and its answer matter, and RawServer when bytes must
 * cross a real connection. Answers arrive from worker threads while game time moves only through
 * Engine::Step, so StepUntil joins the two clocks. Both doubles record requests under a mutex and
 * hand out copies, which lets a test read them while workers still run.
 */
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "services/config/SDKData.h"
#include "services/net/HttpUtils.h"

namespace pelvora::testing {

// Settings of a test: loopback hosts, recognisable keys, short time-outs.
inline ServicesSettings TestSettings(const std::string& dataFolder = {}) {
  // An empty dataFolder stays empty in the result, so tests that write files pass a TempFolder's
  // path.
  ServicesSettings s;
  s.parameterServer = "http://127.0.0.1:7070";
  s.backend = "http://127.0.0.1:8080";
  s.updateServer = "http://127.0.0.1:8090/gameupdate/pelvora/resource/";
  s.appId = "1234567890";
  s.teamId = "TEAM123456";
  s.packageName = "com.example.pelvora";
  s.taviKey = "0123456789abcdef0123456789abcdef";
  s.umengKeyAndroid = "abcdefabcdefabcdefabcdef";
  s.umengKeyIos = "fedcbafedcbafedcbafedcba";
  // Short limits make a request that gets no answer fail within seconds rather than hold up the
  // run.
  s.http.connectTimeoutSeconds = 2;
  s.http.totalTimeoutSeconds = 5;
  s.dataFolder = dataFolder;
  return s;
}

// A transport that answers from a script and records what it was asked.
class ScriptedTransport : public HttpTransport {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  explicit ScriptedTransport(Handler h) : handler_(std::move(h)) {}
  HttpResponse Send(const HttpRequest& request, HttpAbort&) override {
    {
      // The lock covers only the recording. The handler runs after it is released, so a slow
      // handler does not block other senders and may itself call requests(), but it can run on
      // several threads at once and must guard what it shares.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    return handler_(request);
  }
  std::vector<HttpRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // The fields are success flag, status, body and error text. Ok carries 200 and no error;
  // Unreachable carries status 0, as no HTTP answer came at all.
  static HttpResponse Ok(std::string body) { return {true, 200, std::move(body), {}}; }
  static HttpResponse Unreachable() { return {false, 0, {}, "connection refused"}; }

 private:
  Handler handler_;
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
};

// A loopback peer that answers every connection with fixed bytes (or nothing) and closes.
class RawServer {
 public:
  // `reply` is sent after the request head arrives; with `hold` the connection stays open
  // silently until the server goes.
  explicit RawServer(std::string reply, bool hold = false) : reply_(std::move(reply)), hold_(hold) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so tests running side by side do not collide.
    // getsockname below reads back the chosen port for url().
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last, when the socket is listening and port_ is known. A client may
    // connect as soon as the constructor returns.
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawServer() {
    // The flag is set before the socket is shut down, so a Serve loop that is busy with a
    // connection ends at its next check, while one waiting in accept is woken with an error and
    // returns.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    // Held connections are closed only after the join, because until then the serving thread may
    // still append to held_, which has no lock.
    for (int c : held_) ::close(c);
  }
  // Every request received, head and body, byte for byte.
  std::vector<std::string> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void Serve() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string head;
      char buf[4096];
      // TCP may deliver the head in pieces, so bytes are gathered until the blank line appears. A
      // peer that closes early ends the loop, and what arrived is still recorded.
      while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
      }
      size_t headEnd = head.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        // The total is head, four bytes of blank line, and body. A head of 100 bytes with
        // Content-Length: 20 gives 124, and part of the body may already have come with the head.
        size_t want = headEnd + 4 + ContentLength(head.substr(0, headEnd));
        while (head.size() < want) {
          ssize_t n = ::recv(c, buf, sizeof buf, 0);
          if (n <= 0) break;
          head.append(buf, static_cast<size_t>(n));
        }
      }
      {
        std::lock_guard lock(mutex_);
        received_.push_back(head);
      }
      if (hold_) {
        held_.push_back(c);
        continue;
      }
      size_t sent = 0;
      while (sent < reply_.size()) {
        // send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return instead of a signal that would end the test process.
        ssize_t n = ::send(c, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::shutdown(c, SHUT_RDWR);
      ::close(c);
    }
  }
  static size_t ContentLength(std::string head) {
    // Header names are case-insensitive, so the head is lowered before the search; it is a copy,
    // and the recorded request keeps its case.
    for (auto& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    size_t at = head.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    // 17 is the length of the searched text with its leading line break. stoul skips the blank
    // after the colon and stops at the first character that is not a digit.
    return static_cast<size_t>(std::stoul(head.substr(at + 17)));
  }
  std::string reply_;
  bool hold_;
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<int> held_;
  std::thread thread_;
};

// Steps the engine until `done` holds or `realSeconds` of wall time pass; worker threads
// answer in real time while the engine's time is virtual.
inline bool StepUntil(Engine& engine, const std::function<bool()>& done, double realSeconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  // The condition is tested before the deadline, so one that already holds returns true without a
  // step. Each round adds 1/60 s of game time for about 2 ms of real time, so game time runs
  // roughly eight times faster than the wall clock.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engine.Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    // The process id separates parallel test processes and the counter separates folders within
    // one process.
    path_ = std::filesystem::temp_directory_path() /
            ("pelvora-services-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left a folder behind, so it is cleared before
    // use.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& p) const { return path_ / p; }
  void Write(const std::string& relative, const std::string& content) const {
    auto p = path_ / relative;
    // Parent folders are made first, so a nested name such as Configs/shop.xml can be written
    // directly. An existing file is overwritten.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace pelvora::testing
