#pragma once

#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "services/config/ServicesSettings.h"

namespace pelvora {

// Our own analytics: every call becomes one JSON line in "analytics/events.jsonl" under the
// data folder given at start. A writer thread takes the lines, so a call never waits for the
// disk; it writes every `flushLines` lines or `flushSeconds`, whichever comes first, and when
// asked to flush. A file past `maxFileBytes` is rotated to events.1.jsonl (older ones shift up,
// `keepFiles` are kept). Calls before Start are dropped.
class LocalAnalytics {
 public:
  using Limits = ServicesSettings::LocalAnalytics;

  LocalAnalytics() = default;
  ~LocalAnalytics();
  LocalAnalytics(const LocalAnalytics&) = delete;
  LocalAnalytics& operator=(const LocalAnalytics&) = delete;

  // Opens the writer; false (with a logged reason) when the folder cannot be made. The key is
  // not written anywhere. A second start changes nothing.
  bool Start(const std::string& appKey, const std::string& channel, const std::string& dataFolder, Limits limits);
  bool started() const;
  std::string filePath() const;

  void PageBegin(const std::string& page);
  void PageEnd(const std::string& page);
  void Event(const std::string& id);
  void Event(const std::string& id, const std::string& label);
  void Pay(double cash, int source, double coin);
  void Pay(double cash, int source, const std::string& item, int amount, double price);
  void Buy(const std::string& item, int amount, double price);
  void Use(const std::string& item, int amount, double price);
  void Bonus(double coin, int source);
  void SetUserLevel(int level);
  void StartLevel(const std::string& level);
  void FinishLevel(const std::string& level);
  void FailLevel(const std::string& level);

  // Waits (up to two seconds) until every line recorded so far is on disk.
  void Flush();
  // Flushes and ends the writer thread.
  void Stop();

 private:
  void Record(const std::string& type, std::string fields);
  void WriterLoop();
  void WriteBatch(std::vector<std::string>& batch);
  void Rotate();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::vector<std::string> pending_;
  uint64_t recorded_ = 0;
  uint64_t writtenCount_ = 0;
  uint64_t seq_ = 0;
  bool flushAsked_ = false;
  bool stopping_ = false;
  bool started_ = false;
  std::string folder_;
  std::string path_;
  Limits limits_;
  std::future<void> writer_;  // the writer's run on a background thread
};

}  // namespace pelvora
