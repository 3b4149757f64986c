/*
 * Keeps the server's records in one SQLite database, reached through a single connection that the
 * store owns. Open makes the connection and the tables; after that each query or insert takes the
 * store's mutex, prepares a Statement on the stack, binds its values from left to right, steps it
 * and copies the results out before the lock is released. The mutex is not recursive, so a method
 * that holds it must not call another that takes it. Inserts report failure through their error
 * string, while lookups and lists have no way to report one.
 */
#include "ServerStore.h"

#include <sqlite3.h>

#include <ctime>
#include <random>

namespace pelvora {
namespace {

// One prepared statement, bound by position, finalised at the end of its scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
  }
  // Finalising a null statement does nothing, so a failed prepare needs no special case here.
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return s_ != nullptr; }
  Statement& Bind(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes. Callers bind temporaries such as Now(), which
    // are gone by the time Step runs.
    sqlite3_bind_text(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int64_t v) {
    sqlite3_bind_int64(s_, ++n_, v);
    return *this;
  }
  Statement& Bind(double v) {
    sqlite3_bind_double(s_, ++n_, v);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
  // Columns count from 0, although bound parameters count from 1. A NULL column comes back as an
  // empty string.
  std::string Text(int i) const {
    const unsigned char* t = sqlite3_column_text(s_, i);
    // Asked for after the text, so that the count is of the UTF-8 bytes just fetched.
    int n = sqlite3_column_bytes(s_, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
  }
  int64_t Int(int i) const { return sqlite3_column_int64(s_, i); }
  double Real(int i) const { return sqlite3_column_double(s_, i); }
  // The connection's latest error, so read it before anything else runs on db_; callers do so
  // while still holding the store's mutex.
  std::string Error() const { return sqlite3_errmsg(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
  // The last position bound. It is raised before each bind, so the first value goes to position 1,
  // and Bind calls must follow the order of the question marks.
  int n_ = 0;
};

// Each 32-bit draw gives up to eight digits, lowest four bits first: 0x1A2B3C4D becomes
// "d4c3b2a1". Asking for 20 digits takes three draws and uses only half of the last.
std::string RandomHex(size_t digits) {
  static thread_local std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  while (out.size() < digits) {
    uint32_t v = device();
    for (int k = 0; k < 8 && out.size() < digits; ++k) out += kHex[(v >> (k * 4)) & 0x0F];
  }
  return out;
}

std::string Format(const char* pattern) {
  std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  // The longest pattern used here gives 20 characters and a terminator. A longer one must still
  // fit, since strftime's result is not checked.
  char buf[32];
  std::strftime(buf, sizeof buf, pattern, &utc);
  return buf;
}

// Run at every open, so each statement must be harmless on a database that already has its tables.
// For the same reason, a column added here does not reach a table that already exists.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS devices(udid TEXT PRIMARY KEY, imei TEXT NOT NULL, androidId TEXT, address TEXT,
  gameCode TEXT NOT NULL, registeredAt TEXT NOT NULL, UNIQUE(imei, gameCode));
CREATE TABLE IF NOT EXISTS accounts(account TEXT PRIMARY KEY, udid TEXT NOT NULL, platformType TEXT NOT NULL,
  platformAccount TEXT NOT NULL, nikename TEXT, head TEXT, gameCode TEXT NOT NULL,
  UNIQUE(platformType, platformAccount, gameCode));
CREATE TABLE IF NOT EXISTS logins(id INTEGER PRIMARY KEY, at TEXT, udid TEXT, account TEXT, platformType TEXT,
  nikename TEXT);
CREATE TABLE IF NOT EXISTS ranks(id INTEGER PRIMARY KEY, at TEXT, day TEXT, account TEXT, rankName TEXT,
  userName TEXT, userHead INTEGER, score REAL);
CREATE TABLE IF NOT EXISTS crashes(id INTEGER PRIMARY KEY, at TEXT, account TEXT, userName TEXT, text TEXT);
CREATE TABLE IF NOT EXISTS uploads(id INTEGER PRIMARY KEY, at TEXT, fileName TEXT, size INTEGER);
)";

}  // namespace

std::string ServerStore::Now() { return Format("%Y-%m-%dT%H:%M:%SZ"); }
std::string ServerStore::Today() { return Format("%Y-%m-%d"); }

std::unique_ptr<ServerStore> ServerStore::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "out of memory";
    // SQLite can hand back a connection even when opening fails. It has to be closed, but only
    // after its error message has been copied.
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to two seconds for a lock held by another connection to the file before giving up.
  sqlite3_busy_timeout(db, 2000);
  // From here the store owns the connection, so a failed schema closes it through the destructor.
  std::unique_ptr<ServerStore> store(new ServerStore(db));
  if (!store->Exec(kSchema, error)) return nullptr;
  return store;
}

ServerStore::~ServerStore() { sqlite3_close(db_); }

// Takes no lock: Open calls it before any other thread can have the store.
bool ServerStore::Exec(const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : "database error";
    // The message is allocated by SQLite and must go back through its own free function, after the
    // copy.
    sqlite3_free(message);
    return false;
  }
  return true;
}

// The lock covers both the lookup and the insert, so two simultaneous registrations of one device
// get the same id. A repeat returns the stored id and leaves the androidId and address of the
// first registration as they were. The same imei under another gameCode gets an id of its own.
std::optional<std::string> ServerStore::RegisterDevice(const Device& d, std::string& error) {
  std::lock_guard lock(mutex_);
  {
    Statement q(db_, "SELECT udid FROM devices WHERE imei = ? AND gameCode = ?");
    q.Bind(d.imei).Bind(d.gameCode);
    if (q.Step() == SQLITE_ROW) return q.Text(0);
  }
  std::string udid = RandomHex(32);
  Statement ins(db_, "INSERT INTO devices(udid, imei, androidId, address, gameCode, registeredAt) VALUES(?,?,?,?,?,?)");
  ins.Bind(udid).Bind(d.imei).Bind(d.androidId).Bind(d.address).Bind(d.gameCode).Bind(Now());
  if (ins.Step() != SQLITE_DONE) {
    error = ins.Error();
    return std::nullopt;
  }
  return udid;
}

bool ServerStore::HasDevice(const std::string& udid, const std::string& gameCode) {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT 1 FROM devices WHERE udid = ? AND gameCode = ?");
  q.Bind(udid).Bind(gameCode);
  return q.Step() == SQLITE_ROW;
}

// Does not check that udid is registered; that is HasDevice's question. The account row and the
// login row are separate statements with no transaction around them, so if the login row fails,
// the account stays and the next attempt finds it.
std::optional<ServerStore::Account> ServerStore::LogIn(const std::string& udid, const std::string& platformType,
                                                       const std::string& platformAccount, const std::string& nikename,
                                                       const std::string& head, const std::string& gameCode,
                                                       std::string& error) {
  std::lock_guard lock(mutex_);
  // A guest is known by its device, a platform user by its platform id.
  std::string key = platformType == "guest" ? udid : platformAccount;
  Account a;
  {
    Statement q(db_, "SELECT account FROM accounts WHERE platformType = ? AND platformAccount = ? AND gameCode = ?");
    q.Bind(platformType).Bind(key).Bind(gameCode);
    if (q.Step() == SQLITE_ROW) a.account = q.Text(0);
  }
  // Still empty means that no row matched. For a guest with udid "ab12" the row is stored with
  // platformAccount "ab12", which is what the next guest login from that device looks up.
  if (a.account.empty()) {
    a.account = RandomHex(20);
    Statement ins(db_,
                  "INSERT INTO accounts(account, udid, platformType, platformAccount, nikename, head, gameCode) "
                  "VALUES(?,?,?,?,?,?,?)");
    ins.Bind(a.account).Bind(udid).Bind(platformType).Bind(key).Bind(nikename).Bind(head).Bind(gameCode);
    if (ins.Step() != SQLITE_DONE) {
      error = ins.Error();
      return std::nullopt;
    }
  } else {
    // The account id stays, while the row takes on the device, name and head of the latest login.
    Statement up(db_, "UPDATE accounts SET udid = ?, nikename = ?, head = ? WHERE account = ?");
    up.Bind(udid).Bind(nikename).Bind(head).Bind(a.account);
    if (up.Step() != SQLITE_DONE) {
      error = up.Error();
      return std::nullopt;
    }
  }
  Statement log(db_, "INSERT INTO logins(at, udid, account, platformType, nikename) VALUES(?,?,?,?,?)");
  log.Bind(Now()).Bind(udid).Bind(a.account).Bind(platformType).Bind(nikename);
  if (log.Step() != SQLITE_DONE) {
    error = log.Error();
    return std::nullopt;
  }
  a.nikename = nikename;
  a.head = head;
  return a;
}

bool ServerStore::HasAccount(const std::string& account) {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT 1 FROM accounts WHERE account = ?");
  q.Bind(account);
  return q.Step() == SQLITE_ROW;
}

// Appends every upload, even a lower or repeated score; Leaders picks the best. The time and day
// are stored as the caller gives them.
bool ServerStore::AddRank(const Rank& r, std::string& error) {
  std::lock_guard lock(mutex_);
  Statement ins(db_,
                "INSERT INTO ranks(at, day, account, rankName, userName, userHead, score) VALUES(?,?,?,?,?,?,?)");
  ins.Bind(r.at).Bind(r.day).Bind(r.account).Bind(r.rankName).Bind(r.userName).Bind(r.userHead).Bind(r.score);
  if (ins.Step() != SQLITE_DONE) {
    error = ins.Error();
    return false;
  }
  return true;
}

// An account with scores 50, 90 and 70 appears once, with 90 and the time and name of that upload.
// Equal scores are ordered by time, earliest first, which works on text because Now()'s format
// sorts by date. SQLite reads a negative limit as no limit.
std::vector<ServerStore::Rank> ServerStore::Leaders(const std::string& rankName, const std::string* day, int limit) {
  std::lock_guard lock(mutex_);
  // SQLite takes the other columns from the row that holds the maximum.
  Statement q(db_, day ? "SELECT account, userName, userHead, MAX(score), at, day FROM ranks WHERE rankName = ? AND "
                         "day = ? GROUP BY account ORDER BY MAX(score) DESC, at LIMIT ?"
                       : "SELECT account, userName, userHead, MAX(score), at, day FROM ranks WHERE rankName = ? "
                         "GROUP BY account ORDER BY MAX(score) DESC, at LIMIT ?");
  q.Bind(rankName);
  if (day) q.Bind(*day);
  // The cast picks the integer Bind; a plain int would be ambiguous between int64_t and double.
  q.Bind(static_cast<int64_t>(limit));
  std::vector<Rank> out;
  while (q.Step() == SQLITE_ROW) {
    Rank r;
    r.account = q.Text(0);
    r.userName = q.Text(1);
    r.userHead = q.Int(2);
    r.score = q.Real(3);
    r.at = q.Text(4);
    r.day = q.Text(5);
    // Not among the selected columns, as it is the same for the whole list.
    r.rankName = rankName;
    out.push_back(std::move(r));
  }
  return out;
}

bool ServerStore::AddCrash(const Crash& c, std::string& error) {
  std::lock_guard lock(mutex_);
  Statement ins(db_, "INSERT INTO crashes(at, account, userName, text) VALUES(?,?,?,?)");
  ins.Bind(c.at).Bind(c.account).Bind(c.userName).Bind(c.text);
  if (ins.Step() != SQLITE_DONE) {
    error = ins.Error();
    return false;
  }
  return true;
}

// Records only the name and size of an upload, not its content.
bool ServerStore::AddUpload(const Upload& u, std::string& error) {
  std::lock_guard lock(mutex_);
  Statement ins(db_, "INSERT INTO uploads(at, fileName, size) VALUES(?,?,?)");
  ins.Bind(u.at).Bind(u.fileName).Bind(u.size);
  if (ins.Step() != SQLITE_DONE) {
    error = ins.Error();
    return false;
  }
  return true;
}

// Rows fill Device by position, so the selected columns must keep the order of the struct's
// fields; the other lists below rely on the same match. Times have whole seconds, so devices
// registered within one second come in no set order.
std::vector<ServerStore::Device> ServerStore::Devices() {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT udid, imei, androidId, address, gameCode, registeredAt FROM devices ORDER BY registeredAt");
  std::vector<Device> out;
  while (q.Step() == SQLITE_ROW) out.push_back({q.Text(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Text(5)});
  return out;
}

std::vector<ServerStore::Login> ServerStore::Logins() {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT at, udid, account, platformType, nikename FROM logins ORDER BY id");
  std::vector<Login> out;
  while (q.Step() == SQLITE_ROW) out.push_back({q.Text(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4)});
  return out;
}

// Every upload in the order it was stored, unlike Leaders, which keeps one row per account.
std::vector<ServerStore::Rank> ServerStore::Ranks() {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT at, day, account, rankName, userName, userHead, score FROM ranks ORDER BY id");
  std::vector<Rank> out;
  while (q.Step() == SQLITE_ROW) {
    out.push_back({q.Text(0), q.Text(1), q.Text(2), q.Text(3), q.Text(4), q.Int(5), q.Real(6)});
  }
  return out;
}

std::vector<ServerStore::Crash> ServerStore::Crashes() {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT at, account, userName, text FROM crashes ORDER BY id");
  std::vector<Crash> out;
  while (q.Step() == SQLITE_ROW) out.push_back({q.Text(0), q.Text(1), q.Text(2), q.Text(3)});
  return out;
}

std::vector<ServerStore::Upload> ServerStore::Uploads() {
  std::lock_guard lock(mutex_);
  Statement q(db_, "SELECT at, fileName, size FROM uploads ORDER BY id");
  std::vector<Upload> out;
  while (q.Step() == SQLITE_ROW) out.push_back({q.Text(0), q.Text(1), q.Int(2)});
  return out;
}

}  // namespace pelvora
