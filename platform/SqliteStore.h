#pragma once

#include <memory>
#include <string>

#include "platform/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pelvora {

// The durable store: one SQLite file in write-ahead-log mode, every write its own committed
// transaction, so a kill at any moment leaves every completed write readable.
class SqliteStore final : public KeyValueStore {
 public:
  // Opens or creates the file; nothing when it cannot be opened or read (the reason is logged).
  static std::unique_ptr<SqliteStore> Open(const std::string& path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // Checkpoints the log into the main file with a full sync.
  void Flush() override;
  const std::string& Path() const { return path_; }

 protected:
  void WriteBackend(std::string_view key, const StoredValue& value) override;
  void EraseBackend(std::string_view key) override;
  void EraseAllBackend() override;
  bool ReplaceAllBackend(const std::map<std::string, StoredValue, std::less<>>& entries) override;

 private:
  SqliteStore(sqlite3* db, std::string path);
  bool Prepare();
  bool LoadAll();
  bool Exec(const char* sql);
  bool Bind(sqlite3_stmt* st, std::string_view key, const StoredValue& value);

  sqlite3* db_;
  std::string path_;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
};

}  // namespace pelvora
