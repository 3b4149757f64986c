/*
 * Gives the store tests a folder of their own, whole-file reads and writes, and direct SQLite
 * access. RunSql and DiskValue open their own connections, so they act on what is in the database
 * and not on what a store object holds in memory.
 */
#pragma once

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pelvora::store_test {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "pelvora-store-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    path = mkdtemp(tmpl.data());
  }
  // Owner rights come back first, since a folder without them cannot be emptied. Errors go into ec
  // because a destructor must not throw.
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  // A copy would remove the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return (path / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on a file with a plain connection (fixtures made outside the store); "" or the error.
inline std::string RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string error;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    // SQLite hands back a connection even when opening fails; it carries the message and still has
    // to be closed.
    error = sqlite3_errmsg(db);
  } else {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) error = err ? err : "error";
    sqlite3_free(err);
  }
  sqlite3_close(db);
  return error;
}

// One value as it stands in the file, read by a second, read-only connection ("" when absent).
inline std::string DiskValue(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  // Stays when opening, preparing or stepping fails, so a failed read is not taken for an absent
  // key.
  std::string value = "(unreadable)";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1;", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      int rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        // Numbers arrive as text: a stored float 10 reads "10.0", an integer 1 reads "1".
        const unsigned char* t = sqlite3_column_text(st, 0);
        value = t ? reinterpret_cast<const char*>(t) : "";
      } else if (rc == SQLITE_DONE) {
        value.clear();
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

}  // namespace pelvora::store_test
