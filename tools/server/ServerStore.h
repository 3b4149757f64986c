#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace pelvora {

// What the reference server keeps, in SQLite in its data folder: registered devices, accounts,
// logins, rank uploads, crash reports and test uploads. Safe to use from several threads.
class ServerStore {
 public:
  struct Device {
    std::string udid, imei, androidId, address, gameCode, registeredAt;
  };
  struct Login {
    std::string at, udid, account, platformType, nikename;
  };
  struct Rank {
    std::string at, day, account, rankName, userName;
    int64_t userHead = 0;
    double score = 0;
  };
  struct Crash {
    std::string at, account, userName, text;
  };
  struct Upload {
    std::string at, fileName;
    int64_t size = 0;
  };
  struct Account {
    std::string account, nikename, head;
  };

  // Nothing, with the reason, when the database cannot be opened or made.
  static std::unique_ptr<ServerStore> Open(const std::string& path, std::string& error);
  ~ServerStore();
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  // The registration id of the device (a new one on its first registration).
  std::optional<std::string> RegisterDevice(const Device& device, std::string& error);
  bool HasDevice(const std::string& udid, const std::string& gameCode);
  // The account of a login (made on first login): one guest account per device, one per
  // platform user.
  std::optional<Account> LogIn(const std::string& udid, const std::string& platformType,
                               const std::string& platformAccount, const std::string& nikename,
                               const std::string& head, const std::string& gameCode, std::string& error);
  bool HasAccount(const std::string& account);
  bool AddRank(const Rank& rank, std::string& error);
  // The best score of every account, highest first; `day` limits it to uploads of that day.
  std::vector<Rank> Leaders(const std::string& rankName, const std::string* day, int limit);
  bool AddCrash(const Crash& crash, std::string& error);
  bool AddUpload(const Upload& upload, std::string& error);

  std::vector<Device> Devices();
  std::vector<Login> Logins();
  std::vector<Rank> Ranks();
  std::vector<Crash> Crashes();
  std::vector<Upload> Uploads();

  // Now in UTC as "YYYY-MM-DDTHH:MM:SSZ", and its day "YYYY-MM-DD".
  static std::string Now();
  static std::string Today();

 private:
  explicit ServerStore(sqlite3* db) : db_(db) {}
  bool Exec(const std::string& sql, std::string& error);
  std::mutex mutex_;
  sqlite3* db_;
};

}  // namespace pelvora
