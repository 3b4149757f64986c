/*
 * Keeps every entry in memory and copies changes to a backend supplied by a derived class. Put,
 * DeleteKey and DeleteAll edit values_, then Changed notes the key and calls WritePending when a
 * commit is due. pending_ holds keys without values, so several changes to one key become a single
 * write of its latest value. While scopeDepth_ is above zero nothing reaches the backend; the end
 * of the outermost scope decides whether to write.
 */
#include "platform/KeyValueStore.h"

#include "platform/Log.h"

namespace pelvora {

KeyValueStore::Transaction::Transaction(KeyValueStore& store) : store_(&store) { ++store.scopeDepth_; }

KeyValueStore::Transaction::~Transaction() { Commit(); }

bool KeyValueStore::Transaction::Commit() {
  if (!store_) return true;
  KeyValueStore& s = *store_;
  // Cleared first, so the destructor after an explicit Commit, or a second Commit, does not lower
  // the depth again.
  store_ = nullptr;
  if (--s.scopeDepth_ > 0) return true;
  // With group commits a scope joins the pending group whole: the group is written as one unit,
  // so the backend still holds all of a scope or none of it.
  if (!s.DueForCommit()) return true;
  return s.WritePending();
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
  return defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(defaultValue);
}

void KeyValueStore::Put(std::string_view key, StoredValue value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // The kind counts too: float 1 over int 1 is a change.
    if (it->second == value) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  Changed(key);
}

void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  Changed(key);
}

void KeyValueStore::DeleteAll() {
  values_.clear();
  // Earlier keys are dropped because the erase covers them; keys set later are pended again and
  // written after it.
  pending_.clear();
  clearPending_ = true;
  Changed(std::nullopt);
}

void KeyValueStore::Changed(std::optional<std::string_view> key) {
  ++writes_;
  if (!oldestPending_) oldestPending_ = std::chrono::steady_clock::now();
  if (key) pending_.emplace(*key);
  if (DueForCommit()) WritePending();
}

bool KeyValueStore::DueForCommit() const {
  // After a failed write each change is due at once, whatever the group size. With
  // SetGroupCommits(3, 10), two keys pending for 4 seconds wait and a third key makes the group
  // due; ten changes to one key count as one.
  if (groupWrites_ <= 1 || !writeError_.empty()) return true;
  if (static_cast<int>(PendingWrites()) >= groupWrites_) return true;
  return !oldestPending_ ||
         std::chrono::duration<double>(std::chrono::steady_clock::now() - *oldestPending_).count() >= groupSeconds_;
}

void KeyValueStore::SetGroupCommits(int maxWrites, double maxSeconds) {
  groupWrites_ = maxWrites;
  groupSeconds_ = maxSeconds;
  if (groupWrites_ <= 1) WritePending();
}

bool KeyValueStore::Retry() { return WritePending(); }

bool KeyValueStore::WritePending() {
  // Inside a scope nothing is written (also not by Flush or Backup): the scope's end writes it whole.
  if (scopeDepth_ > 0) return false;
  if (PendingWrites() == 0) return true;
  const bool unit = PendingWrites() > 1;
  if (commitObserver_) commitObserver_(false, pending_, clearPending_);
  bool ok = !unit || BeginBackend();
  // The erase goes first, or it would remove the keys written below.
  if (ok && clearPending_) ok = EraseAllBackend();
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    auto v = values_.find(*it);
    ok = v != values_.end() ? WriteBackend(*it, v->second) : EraseBackend(*it);
  }
  if (ok && unit) ok = CommitBackend();
  if (!ok) {
    // Also runs when BeginBackend or CommitBackend itself failed, so a backend must accept that.
    if (unit) RollbackBackend();
    return false;
  }
  if (commitObserver_) commitObserver_(true, pending_, clearPending_);
  pending_.clear();
  clearPending_ = false;
  oldestPending_.reset();
  if (!writeError_.empty()) {
    Log::Info("The store is written again after: " + writeError_ + ".");
    writeError_.clear();
  }
  return true;
}

void KeyValueStore::RecordWriteFailure(const std::string& reason) {
  if (!writeError_.empty()) return;
  // An empty writeError_ means no failure, so a failure without a reason needs some text.
  writeError_ = reason.empty() ? std::string("unknown error") : reason;
  Log::Error("The store cannot be written (" + writeError_ + "); " + std::to_string(PendingWrites()) +
             " pending changes are kept in memory and written again on the next change.");
  if (onWriteError_) onWriteError_(writeError_);
}

bool KeyValueStore::ReplaceAll(const EntryMap& entries) {
  if (scopeDepth_ > 0) {
    Log::Error("ReplaceAll inside a Transaction is refused; nothing was changed.");
    return false;
  }
  EntryMap oldValues = values_;
  auto oldPending = pending_;
  bool oldClear = clearPending_;
  auto oldSince = oldestPending_;
  values_ = entries;
  pending_.clear();
  for (const auto& [key, value] : entries) pending_.insert(key);
  // The erase removes keys that entries lacks and makes the older pending changes obsolete, so
  // only the new keys are pended.
  clearPending_ = true;
  if (WritePending()) {
    ++writes_;
    return true;
  }
  // Older pending changes come back too, since the backend still lacks them.
  values_ = std::move(oldValues);
  pending_ = std::move(oldPending);
  clearPending_ = oldClear;
  oldestPending_ = oldSince;
  return false;
}

}  // namespace pelvora
