#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pelvora {

// Opens web addresses and store pages with the system's handler (the browser). The window
// build installs the SDL one; without it nothing opens and the request is only logged, so a
// headless run never starts a browser.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False, with the reason in `error`, when the address could not be handed on.
  virtual bool Open(const std::string& url, std::string& error) = 0;
  // The same, asking for the handler app `package` (a given store app on a phone); openers that
  // cannot choose the handler open it as above.
  virtual bool OpenWith(const std::string& url, const std::string& /*package*/, std::string& error) {
    return Open(url, error);
  }

  // The opener in force; null puts the logging one back.
  static void Set(std::shared_ptr<UrlOpener> opener);
  static std::shared_ptr<UrlOpener> Current();
  // Opens through the current opener and logs a failure.
  static bool OpenUrl(const std::string& url);
  static bool OpenUrlWith(const std::string& url, const std::string& package);
};

// Logs the address and opens nothing: the default of builds and runs without a window.
class LoggingUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url, std::string& error) override;
};

// Keeps every address it is asked to open; for tests.
class RecordingUrlOpener : public UrlOpener {
 public:
  explicit RecordingUrlOpener(bool answer = true) : answer_(answer) {}
  bool Open(const std::string& url, std::string& error) override;
  // Recorded as the address, a space and the package in brackets.
  bool OpenWith(const std::string& url, const std::string& package, std::string& error) override;
  std::vector<std::string> opened() const;

 private:
  bool answer_;
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

}  // namespace pelvora
