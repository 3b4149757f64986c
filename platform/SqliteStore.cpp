#include "platform/SqliteStore.h"

#include <sqlite3.h>

#include "platform/Log.h"

namespace pelvora {
namespace {

// kind column: 0 integer, 1 float, 2 string.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;";

}  // namespace

SqliteStore::SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqliteStore::~SqliteStore() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  sqlite3_close(db_);
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    Log::Error("Cannot open the save file " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
  // WAL with NORMAL sync: each commit survives a crash or kill of the process; Flush adds a
  // full checkpoint for power loss.
  if (!store->Exec("PRAGMA journal_mode=WAL;") || !store->Exec("PRAGMA synchronous=NORMAL;") ||
      !store->Exec(kSchema) || !store->Prepare() || !store->LoadAll()) {
    Log::Error("The save file " + path + " cannot be used; it was left untouched.");
    return nullptr;
  }
  return store;
}

bool SqliteStore::Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    Log::Error(std::string("Save file error: ") + (err ? err : sqlite3_errmsg(db_)));
    sqlite3_free(err);
    return false;
  }
  return true;
}

bool SqliteStore::Prepare() {
  return sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                                 "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value;",
                            -1, &upsert_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1;", -1, &erase_, nullptr) == SQLITE_OK;
}

bool SqliteStore::LoadAll() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs;", -1, &st, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    std::string key(k ? reinterpret_cast<const char*>(k) : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    switch (sqlite3_column_int(st, 1)) {
      case 0: LoadValue(key, StoredValue(static_cast<int32_t>(sqlite3_column_int64(st, 2)))); break;
      case 1: LoadValue(key, StoredValue(static_cast<float>(sqlite3_column_double(st, 2)))); break;
      case 2: {
        const unsigned char* v = sqlite3_column_text(st, 2);
        LoadValue(key, StoredValue(std::string(v ? reinterpret_cast<const char*>(v) : "",
                                               static_cast<size_t>(sqlite3_column_bytes(st, 2)))));
        break;
      }
      default: Log::Warning("Save file: the entry " + key + " has an unknown kind and is ignored."); break;
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    Log::Error(std::string("Save file read error: ") + sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

bool SqliteStore::Bind(sqlite3_stmt* st, std::string_view key, const StoredValue& value) {
  sqlite3_reset(st);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (auto* i = std::get_if<int32_t>(&value)) {
    sqlite3_bind_int(st, 2, 0);
    sqlite3_bind_int(st, 3, *i);
  } else if (auto* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(st, 2, 1);
    sqlite3_bind_double(st, 3, static_cast<double>(*f));
  } else {
    const auto& s = std::get<std::string>(value);
    sqlite3_bind_int(st, 2, 2);
    sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  return sqlite3_step(st) == SQLITE_DONE;
}

void SqliteStore::WriteBackend(std::string_view key, const StoredValue& value) {
  if (!Bind(upsert_, key, value)) {
    Log::Error("Save file write failed for " + std::string(key) + ": " + sqlite3_errmsg(db_));
  }
  sqlite3_reset(upsert_);
}

void SqliteStore::EraseBackend(std::string_view key) {
  sqlite3_reset(erase_);
  sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(erase_) != SQLITE_DONE) {
    Log::Error("Save file delete failed for " + std::string(key) + ": " + sqlite3_errmsg(db_));
  }
  sqlite3_reset(erase_);
}

void SqliteStore::EraseAllBackend() { Exec("DELETE FROM prefs;"); }

bool SqliteStore::ReplaceAllBackend(const std::map<std::string, StoredValue, std::less<>>& entries) {
  if (!Exec("BEGIN IMMEDIATE;")) return false;
  bool ok = Exec("DELETE FROM prefs;");
  for (auto it = entries.begin(); ok && it != entries.end(); ++it) ok = Bind(upsert_, it->first, it->second);
  sqlite3_reset(upsert_);
  if (!ok) {
    Exec("ROLLBACK;");
    return false;
  }
  return Exec("COMMIT;");
}

void SqliteStore::Flush() {
  Exec("PRAGMA wal_checkpoint(FULL);");
}

}  // namespace pelvora
