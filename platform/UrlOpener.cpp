/*
 * Keeps one process-wide opener behind a mutex and hands web addresses to it. OpenUrl and
 * OpenUrlWith take the opener from Current, call it outside the lock and turn its error text into
 * a warning, so callers see just true or false.
 */
#include "platform/UrlOpener.h"

#include "platform/Log.h"

namespace pelvora {
namespace {

std::mutex gMutex;
std::shared_ptr<UrlOpener> gOpener;

}  // namespace

void UrlOpener::Set(std::shared_ptr<UrlOpener> opener) {
  std::lock_guard lock(gMutex);
  gOpener = std::move(opener);
}

std::shared_ptr<UrlOpener> UrlOpener::Current() {
  std::lock_guard lock(gMutex);
  // Made on first use, which is also how a null given to Set takes effect.
  if (!gOpener) gOpener = std::make_shared<LoggingUrlOpener>();
  return gOpener;
}

bool UrlOpener::OpenUrl(const std::string& url) {
  std::string error;
  if (Current()->Open(url, error)) return true;
  Log::Warning("The address " + url + " could not be opened: " + error);
  return false;
}

bool UrlOpener::OpenUrlWith(const std::string& url, const std::string& package) {
  std::string error;
  if (Current()->OpenWith(url, package, error)) return true;
  Log::Warning("The address " + url + " could not be opened in " + package + ": " + error);
  return false;
}

bool LoggingUrlOpener::Open(const std::string& url, std::string& error) {
  Log::Info("Open address: " + url);
  error = "this run has no window to open it from";
  return false;
}

bool RecordingUrlOpener::Open(const std::string& url, std::string& error) {
  std::lock_guard lock(mutex_);
  opened_.push_back(url);
  if (!answer_) error = "refused by the test";
  return answer_;
}

bool RecordingUrlOpener::OpenWith(const std::string& url, const std::string& package, std::string& error) {
  // Leaves the locking to Open; taking the non-recursive mutex here too would deadlock.
  return Open(url + " [" + package + "]", error);
}

std::vector<std::string> RecordingUrlOpener::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace pelvora
