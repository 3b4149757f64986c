/*
 * Turns analytics calls into JSON lines and appends them to a file from a background thread. The
 * public calls encode their extra members as JSON text and pass them to Record, which numbers the
 * line and queues it under mutex_. WriterLoop swaps the queue out and hands it to WriteBatch,
 * which rotates a full file before appending. The counters recorded_ and writtenCount_ tell Flush
 * when its lines have gone through the writer. Start must come first; Stop drains the queue and
 * ends the thread.
 */
#include "services/ads/LocalAnalytics.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/BackgroundThreads.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

namespace fs = std::filesystem;

// Adds the surrounding quotes and the escapes. Bytes that are not valid UTF-8 become the
// replacement character; with the default handler dump would throw.
std::string Quote(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
// NaN and infinity come out as null, as JSON has no such numbers; a whole value keeps a fraction,
// so 5 gives 5.0.
std::string Number(double v) { return nlohmann::json(v).dump(); }

std::string LocalTimeText() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  // Taken from the same clock reading as the seconds, so the two cannot disagree at a second's
  // edge. The padding below turns 7 ms into ".007".
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  char out[40];
  std::snprintf(out, sizeof out, "%s.%03d", buf, static_cast<int>(ms));
  return out;
}

}  // namespace

// The writer's task holds a pointer to this object, so it must end before the members are
// destroyed.
LocalAnalytics::~LocalAnalytics() { Stop(); }

bool LocalAnalytics::Start(const std::string& appKey, const std::string& channel, const std::string& dataFolder,
                           Limits limits) {
  {
    // Held for the setup alone: Record takes the same non-recursive mutex, so it is called after
    // this block. The writer may start at once but waits here for the lock, and so finds the paths
    // and limits complete.
    std::lock_guard lock(mutex_);
    if (started_) return true;
    folder_ = (fs::path(dataFolder) / "analytics").string();
    if (!DataFolder::Ensure(folder_)) return false;
    path_ = (fs::path(folder_) / "events.jsonl").string();
    limits_ = limits;
    started_ = true;
    // Needed for a start after a Stop; otherwise Record would go on dropping lines.
    stopping_ = false;
    writer_ = BackgroundThreads::Async([this] { WriterLoop(); });
  }
  Record("start", "\"channel\":" + Quote(channel) + ",\"appKeySet\":" + (appKey.empty() ? "false" : "true"));
  return true;
}

bool LocalAnalytics::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

std::string LocalAnalytics::filePath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

// `fields` must be ready-made JSON members without a leading comma, or empty. PageBegin("home") as
// the fifth record gives {"seq":5,"time":"...","type":"pageBegin","page":"home"}.
void LocalAnalytics::Record(const std::string& type, std::string fields) {
  std::lock_guard lock(mutex_);
  if (!started_ || stopping_) return;
  // Numbered and queued under one lock, so file order follows seq. Dropped calls use up no number,
  // and counting begins at 1 again for each new object even though the file is appended to.
  std::string line = "{\"seq\":" + std::to_string(++seq_) + ",\"time\":" + Quote(LocalTimeText()) +
                     ",\"type\":" + Quote(type) + (fields.empty() ? "" : "," + fields) + "}";
  pending_.push_back(std::move(line));
  ++recorded_;
  if (static_cast<int>(pending_.size()) >= limits_.flushLines) wake_.notify_one();
}

void LocalAnalytics::WriterLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The condition is checked before sleeping, so a flush or stop requested during a write is
    // acted on in the next round.
    wake_.wait_for(lock, std::chrono::duration<double>(limits_.flushSeconds),
                   [&] { return stopping_ || flushAsked_ || static_cast<int>(pending_.size()) >= limits_.flushLines; });
    // A timed wake writes whatever waits too: nothing stays buffered longer than flushSeconds.
    std::vector<std::string> batch;
    batch.swap(pending_);
    flushAsked_ = false;
    // Copied together with the batch. A stop that arrives during the write leaves this copy false,
    // and one more round then takes the lines queued before it.
    bool stop = stopping_;
    lock.unlock();
    WriteBatch(batch);
    lock.lock();
    // Counts lines handled, including those of a batch that could not be written, so a failed
    // write does not keep Flush waiting.
    writtenCount_ += batch.size();
    written_.notify_all();
    if (stop && pending_.empty()) return;
  }
}

void LocalAnalytics::WriteBatch(std::vector<std::string>& batch) {
  if (batch.empty()) return;
  std::error_code ec;
  auto size = fs::exists(path_, ec) ? fs::file_size(path_, ec) : 0;
  // Measured before appending, so a batch is never split between files and a file may pass the
  // limit by its last batch. If the size cannot be read, the batch is appended without rotating.
  if (!ec && size > 0 && static_cast<int64_t>(size) >= limits_.maxFileBytes) Rotate();
  std::ofstream out(path_, std::ios::app | std::ios::binary);
  if (!out) {
    Log::Error("LocalAnalytics: cannot write " + path_ + "; " + std::to_string(batch.size()) + " lines lost");
    return;
  }
  for (const auto& line : batch) out << line << '\n';
  // Pushes out the buffered text so that the check below sees its errors too.
  out.flush();
  if (!out) Log::Error("LocalAnalytics: writing " + path_ + " failed");
}

// Shifts from the oldest down so that no rename lands on a file still to be moved. With keepFiles
// 3: events.3 is removed, 2 becomes 3, 1 becomes 2, and events.jsonl becomes events.1. With 0 the
// current file is just deleted.
void LocalAnalytics::Rotate() {
  std::error_code ec;
  auto name = [&](int i) { return (fs::path(folder_) / ("events." + std::to_string(i) + ".jsonl")).string(); };
  fs::remove(name(limits_.keepFiles), ec);
  for (int i = limits_.keepFiles - 1; i >= 1; --i) {
    if (fs::exists(name(i), ec)) fs::rename(name(i), name(i + 1), ec);
  }
  if (limits_.keepFiles >= 1) {
    fs::rename(path_, name(1), ec);
  } else {
    fs::remove(path_, ec);
  }
  if (ec) Log::Warning("LocalAnalytics: rotating " + path_ + " failed: " + ec.message());
}

void LocalAnalytics::Flush() {
  std::unique_lock lock(mutex_);
  if (!started_) return;
  // Fixed at the call, so lines recorded later do not prolong the wait: with 12 recorded and 9
  // written, it ends once the count reaches 12.
  uint64_t target = recorded_;
  flushAsked_ = true;
  wake_.notify_one();
  if (!written_.wait_for(lock, std::chrono::seconds(2), [&] { return writtenCount_ >= target; })) {
    Log::Warning("LocalAnalytics: the flush did not finish in time");
  }
}

void LocalAnalytics::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!started_) return;
    stopping_ = true;
    wake_.notify_one();
  }
  // Waited for without the lock, which the writer needs to take its last batch and finish.
  if (writer_.valid()) writer_.get();
  std::lock_guard lock(mutex_);
  started_ = false;
}

void LocalAnalytics::PageBegin(const std::string& page) { Record("pageBegin", "\"page\":" + Quote(page)); }
void LocalAnalytics::PageEnd(const std::string& page) { Record("pageEnd", "\"page\":" + Quote(page)); }
void LocalAnalytics::Event(const std::string& id) { Record("event", "\"id\":" + Quote(id)); }
void LocalAnalytics::Event(const std::string& id, const std::string& label) {
  Record("event", "\"id\":" + Quote(id) + ",\"label\":" + Quote(label));
}
// Both Pay overloads write type "pay"; a reader tells them apart by "coin" or by "item", "amount"
// and "price".
void LocalAnalytics::Pay(double cash, int source, double coin) {
  Record("pay", "\"cash\":" + Number(cash) + ",\"source\":" + std::to_string(source) + ",\"coin\":" + Number(coin));
}
void LocalAnalytics::Pay(double cash, int source, const std::string& item, int amount, double price) {
  Record("pay", "\"cash\":" + Number(cash) + ",\"source\":" + std::to_string(source) + ",\"item\":" + Quote(item) +
                    ",\"amount\":" + std::to_string(amount) + ",\"price\":" + Number(price));
}
void LocalAnalytics::Buy(const std::string& item, int amount, double price) {
  Record("buy", "\"item\":" + Quote(item) + ",\"amount\":" + std::to_string(amount) + ",\"price\":" + Number(price));
}
void LocalAnalytics::Use(const std::string& item, int amount, double price) {
  Record("use", "\"item\":" + Quote(item) + ",\"amount\":" + std::to_string(amount) + ",\"price\":" + Number(price));
}
void LocalAnalytics::Bonus(double coin, int source) {
  Record("bonus", "\"coin\":" + Number(coin) + ",\"source\":" + std::to_string(source));
}
void LocalAnalytics::SetUserLevel(int level) { Record("userLevel", "\"level\":" + std::to_string(level)); }
void LocalAnalytics::StartLevel(const std::string& level) { Record("startLevel", "\"level\":" + Quote(level)); }
void LocalAnalytics::FinishLevel(const std::string& level) { Record("finishLevel", "\"level\":" + Quote(level)); }
void LocalAnalytics::FailLevel(const std::string& level) { Record("failLevel", "\"level\":" + Quote(level)); }

}  // namespace pelvora
