#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/KeyValueStore.h"
#include "platform/LocalDateTime.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pelvora {

struct StoreFinding;

// The durable store: one SQLite file in write-ahead-log mode, every commit its own transaction,
// so a kill at any moment leaves every completed commit readable. Each row carries a check value
// over its key, kind and value, so damage that SQLite's own check cannot see is found at open.
//
// Opening never writes to a file it has not checked: the file is first opened read-only and must
// be empty or hold exactly this store's table, pass SQLite's quick check and load cleanly. A
// damaged file is moved aside under a dated name and the newest good backup takes its place.
class SqliteStore final : public KeyValueStore {
 public:
  struct OpenOptions {
    // A limit on the file's size in pages (0: none); a write beyond it fails as on a full disk.
    int64_t maxPages = 0;
    // The moment written into the name of a damaged file moved aside; the local time when unset.
    std::optional<LocalDateTime> now;
  };
  enum class OpenOutcome {
    Opened,     // an existing store, as it was
    Created,    // there was none; a new one was made
    Restored,   // the file was damaged and was replaced by a backup
    StartedNew, // the file was damaged and no good backup was found; a new one was made
    Refused,    // nothing usable; `notice` says why, and the file was left as it was
  };
  struct OpenResult {
    std::unique_ptr<SqliteStore> store;  // none when refused
    OpenOutcome outcome = OpenOutcome::Refused;
    // A sentence for the player when something went wrong (also logged); empty otherwise.
    std::string notice;
    // The file name a damaged store was moved to (in the same folder); empty when none.
    std::string movedTo;
  };

  static OpenResult OpenChecked(const std::string& path, const OpenOptions& options);
  static OpenResult OpenChecked(const std::string& path) { return OpenChecked(path, OpenOptions{}); }
  // Opens or creates the file as OpenChecked does; nothing when it is refused (the reason is logged).
  static std::unique_ptr<SqliteStore> Open(const std::string& path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // Writes what is pending, then checkpoints the log into the main file with a full sync.
  void Flush() override;
  const std::string& Path() const { return path_; }

  // Copies the committed content with SQLite's online backup into a checked temporary file that
  // then replaces the older (or a missing or bad one) of the two backup files beside the store,
  // so a good backup survives any failure here. False (logged) when no new backup was made.
  bool Backup();
  // Whether the backup interval has passed since the last backup (or since the open).
  bool BackupDue(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) const {
    return now - lastBackup_ >= backupInterval_;
  }
  void SetBackupInterval(double seconds) {
    backupInterval_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
  }
  // The two backup files of the store at `path` (slot 1 or 2), and the name of a damaged file
  // moved aside at `moment`.
  static std::string BackupPath(const std::string& path, int slot);
  static std::string DamagedPath(const std::string& path, LocalDateTime moment);

  // Limits the file's size in pages from now on (0: no limit); see OpenOptions::maxPages.
  bool SetPageLimit(int64_t pages);

 protected:
  bool BeginBackend() override;
  bool CommitBackend() override;
  void RollbackBackend() override;
  bool WriteBackend(std::string_view key, const StoredValue& value) override;
  bool EraseBackend(std::string_view key) override;
  bool EraseAllBackend() override;

 private:
  SqliteStore(sqlite3* db, std::string path);
  // The read-write part of opening, after the file passed the read-only examination.
  static std::unique_ptr<SqliteStore> OpenWritable(const std::string& path, const StoreFinding& found,
                                                   const OpenOptions& options, std::string& reason);
  bool Exec(const char* sql);
  bool Failed(int rc);
  // Steps `sql`, prepared once on first use into `kept`: a commit per change is the common case.
  bool RunKept(sqlite3_stmt*& kept, const char* sql);

  sqlite3* db_;
  std::string path_;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  std::chrono::steady_clock::time_point lastBackup_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration backupInterval_ = std::chrono::minutes(5);
};

}  // namespace pelvora
