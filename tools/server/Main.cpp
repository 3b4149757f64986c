/*
 * Runs the server as a command-line process until SIGINT or SIGTERM arrives. Arguments are parsed
 * into the options, the stop signals are blocked, the server is started, and the main thread then
 * sleeps in sigwait before stopping it. Exit status 2 means bad arguments, 1 a failed start, and 0
 * a normal stop or a help request.
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ReferenceServer.h"

namespace {

const char* kUsage =
    "usage: pelvora-server --port N --data-dir DIR [--host ADDRESS]\n"
    "  --port N        port to listen on (0: any free port; the port taken is printed)\n"
    "  --data-dir DIR  server.db, params.json and update/android/ live here\n"
    "  --host ADDRESS  address to listen on (default 127.0.0.1)\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  pelvora::ReferenceServer::Options options;
  bool havePort = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Past this check the option is known and has a value after it, so args[++i] is in range and
    // the last else below can only be --host.
    if (i + 1 >= args.size() || (a != "--port" && a != "--data-dir" && a != "--host")) {
      std::fprintf(stderr, "pelvora-server: %s '%s'\n%s", i + 1 >= args.size() ? "a value is needed after" : "unknown option",
                   a.c_str(), kUsage);
      return 2;
    }
    const std::string& v = args[++i];
    if (a == "--port") {
      char* end = nullptr;
      long port = std::strtol(v.c_str(), &end, 10);
      // An empty value leaves *end at the terminator and would pass as 0, so it is tested on its
      // own. "80x" stops at the x, and 70000 is out of range.
      if (v.empty() || !end || *end != '\0' || port < 0 || port > 65535) {
        std::fprintf(stderr, "pelvora-server: --port needs a number from 0 to 65535, not '%s'\n", v.c_str());
        return 2;
      }
      options.port = static_cast<int>(port);
      havePort = true;
    } else if (a == "--data-dir") {
      options.dataDir = v;
    } else {
      options.host = v;
    }
  }
  if (!havePort || options.dataDir.empty()) {
    std::fprintf(stderr, "pelvora-server: --port and --data-dir are needed\n%s", kUsage);
    return 2;
  }
  // The signals are waited for here, not handled on whichever thread they hit.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // Must come before Start: new threads inherit this mask, and a thread with the signals unblocked
  // could take one and end the process before sigwait sees it.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::string error;
  auto server = pelvora::ReferenceServer::Start(options, error);
  if (!server) {
    std::fprintf(stderr, "pelvora-server: %s\n", error.c_str());
    return 1;
  }
  std::printf("pelvora-server listening on %s (data %s)\n", server->origin().c_str(), options.dataDir.c_str());
  // Stdout is usually fully buffered when piped, so without the flush a parent process waiting for
  // the port would not see it.
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  server->Stop();
  std::printf("pelvora-server stopped\n");
  return 0;
}
