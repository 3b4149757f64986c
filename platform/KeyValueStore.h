#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pelvora {

// One stored value: a 32-bit integer, a 32-bit float or a string.
using StoredValue = std::variant<int32_t, float, std::string>;

// The per-device key-value store. A value read as another kind than it was written reads as the default.
//
// Reads come from memory. Every change marks its key as pending; pending keys are written to the
// backend as one unit (one transaction where the backend has them). A write that fails keeps its
// keys pending with the new values in memory, records the reason (WriteError) and is tried again,
// together with everything pending, on the next write or on Retry. So the backend always holds a
// whole earlier state and nothing changed in memory is dropped while writes fail.
class KeyValueStore {
 public:
  using EntryMap = std::map<std::string, StoredValue, std::less<>>;

  // Groups every change made while it lives into one commit at the end of the outermost scope.
  // Scopes nest; inner ones commit nothing. Reads inside see the new values at once. When the
  // commit fails, the backend keeps none of the scope's changes, memory keeps all of them, and
  // they stay pending as one unit (see above): the durable copy holds all or none of a scope.
  // A scope left by an exception commits like any other.
  class Transaction {
   public:
    explicit Transaction(KeyValueStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Ends the scope now. For the outermost scope: whether every change reached the backend
    // (true when group commits leave the group pending).
    bool Commit();

   private:
    KeyValueStore* store_;
  };

  KeyValueStore() = default;
  virtual ~KeyValueStore() = default;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int32_t value) { Put(key, StoredValue(value)); }
  void SetFloat(std::string_view key, float value) { Put(key, StoredValue(value)); }
  void SetString(std::string_view key, std::string_view value) { Put(key, StoredValue(std::string(value))); }

  bool HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Writes what is pending, then makes every completed write durable (also against power loss
  // where the backend can).
  virtual void Flush() { WritePending(); }

  // Every entry, ordered by key (export and support tools).
  const EntryMap& Entries() const { return values_; }
  // Replaces the whole content in one commit; on failure nothing changes (in memory or in the
  // backend) and false is returned. Refused inside a Transaction, whose all-or-none it would break.
  bool ReplaceAll(const EntryMap& entries);
  // Number of changes made (a write of an unchanged value is none).
  uint64_t WriteCount() const { return writes_; }

  // Why the backend last refused a write, in plain words; empty while everything is written.
  // The first failure of a run of failures is kept until a write succeeds again.
  const std::string& WriteError() const { return writeError_; }
  // Called once with the reason when writes start failing (not again until they have recovered).
  void SetWriteErrorHandler(std::function<void(const std::string&)> handler) { onWriteError_ = std::move(handler); }
  // Keys whose changes have not reached the backend yet.
  size_t PendingWrites() const { return pending_.size() + (clearPending_ ? 1 : 0); }
  // Writes what is pending now; true when nothing is left pending. Inside a Transaction it waits
  // for the scope's end and returns false.
  bool Retry();

  // For fast runs without a player: changes, and the ends of Transactions, are committed together
  // once `maxWrites` are pending or `maxSeconds` have passed since the oldest pending one (checked
  // on each change and scope end; Flush, Retry and the backend's close write the rest); a scope
  // always goes into one group whole. maxWrites <= 1 turns it off.
  // A kill loses what is pending, so the game proper leaves this off.
  void SetGroupCommits(int maxWrites, double maxSeconds);

  // Told of every unit of changes twice: before it goes to the backend (`durable` false) and once
  // the backend has it (`durable` true); a unit that fails is told only once. `keys` are the keys
  // of the unit (their values are in Entries()); `erasesAll` when the unit begins by erasing all.
  // Trials that kill the process use it to know which writes must have survived.
  using CommitObserver = std::function<void(bool durable, const std::set<std::string, std::less<>>& keys,
                                            bool erasesAll)>;
  void SetCommitObserver(CommitObserver observer) { commitObserver_ = std::move(observer); }

 protected:
  // The backend's durable copy. Each returns false on failure after calling RecordWriteFailure.
  // A unit of several changes is bracketed by BeginBackend and CommitBackend (RollbackBackend
  // after a failure inside); a single change is written alone.
  virtual bool BeginBackend() { return true; }
  virtual bool CommitBackend() { return true; }
  virtual void RollbackBackend() {}
  virtual bool WriteBackend(std::string_view key, const StoredValue& value) = 0;
  virtual bool EraseBackend(std::string_view key) = 0;
  virtual bool EraseAllBackend() = 0;

  void RecordWriteFailure(const std::string& reason);
  // Sets the loaded content without marking anything pending (backends, when opening).
  void SetLoaded(EntryMap values) { values_ = std::move(values); }
  // Writes every pending change as one unit; true when nothing is left pending. Inside a
  // Transaction it writes nothing and returns false.
  bool WritePending();

 private:
  void Put(std::string_view key, StoredValue value);
  // A change of `key`, or of everything when none.
  void Changed(std::optional<std::string_view> key);
  bool DueForCommit() const;

  EntryMap values_;
  // Keys changed in memory but not yet in the backend; a key missing from values_ is an erase.
  std::set<std::string, std::less<>> pending_;
  // Everything in the backend is to be erased before the pending keys are written.
  bool clearPending_ = false;
  uint64_t writes_ = 0;
  int scopeDepth_ = 0;
  int groupWrites_ = 0;
  double groupSeconds_ = 0;
  std::optional<std::chrono::steady_clock::time_point> oldestPending_;
  std::string writeError_;
  std::function<void(const std::string&)> onWriteError_;
  CommitObserver commitObserver_;
};

// A store that lives in memory only (tests, tools); every write succeeds.
class MemoryStore final : public KeyValueStore {
 protected:
  bool WriteBackend(std::string_view, const StoredValue&) override { return true; }
  bool EraseBackend(std::string_view) override { return true; }
  bool EraseAllBackend() override { return true; }
};

}  // namespace pelvora
