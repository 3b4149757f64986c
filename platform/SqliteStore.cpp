/*
 * Keeps a key-value store in one SQLite table, with a check value in each row and two backup files
 * beside it. OpenChecked looks at the file read-only first; damage sends it aside and brings back
 * a backup, and only then does OpenWritable open it for writing, create or extend the table and
 * hand over the loaded values. Later changes pass through the Begin, Write, Erase, Commit and
 * Rollback hooks on that one connection. Backup copies the live database to a scratch file,
 * examines it like any store and renames it into a slot.
 */
#include "platform/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/Log.h"
#include "platform/WallClock.h"

namespace pelvora {

namespace fs = std::filesystem;

// What a read-only look at a file found.
struct StoreFinding {
  enum class Kind {
    Missing,   // no file
    Empty,     // a database with no tables (new, or created and killed before its table)
    Ours,      // this store's table, checked and loaded into `values`
    Foreign,   // another database
    Damaged,   // unreadable content
    Unusable,  // cannot be looked at (permissions, locks, not a file)
  };
  Kind kind = Kind::Missing;
  std::string reason;
  // Complete only when the kind is Ours; a load that fails part way empties it.
  KeyValueStore::EntryMap values;
  // False for a table of three columns, to which OpenWritable then adds the fourth.
  bool hasCheckColumn = false;
  // Keys whose rows carry no check value yet (written before rows had one).
  std::vector<std::string> unchecked;
};

namespace {

using Outcome = SqliteStore::OpenOutcome;

// kind column: 0 integer, 1 float, 2 string; sum: the row's check value.
constexpr const char* kCreate =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value, sum INTEGER) WITHOUT ROWID;";
// BindRow fills the four parameters in this order. A key already present has its row overwritten,
// so the same statement serves new and changed entries.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value, sum) VALUES(?1, ?2, ?3, ?4) ON CONFLICT(key) DO UPDATE SET "
    "kind = excluded.kind, value = excluded.value, sum = excluded.sum;";
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

// Closes its handle when it goes out of scope. SQLite usually gives a handle even when opening
// fails, so that one must be closed too; a null handle is ignored. OpenWritable sets db to null
// once the store has taken the handle over.
struct Connection {
  sqlite3* db = nullptr;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Close(); }
  void Close() {
    sqlite3_close_v2(db);
    db = nullptr;
  }
};

// Finalizes its statement on every way out, early returns included. Declared after the Connection
// it uses, it goes first.
struct Statement {
  sqlite3_stmt* st = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(st); }
};

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Makes a file's content, or a folder's entries, durable.
void Sync(const std::string& path, bool folder) {
  // A descriptor opened for reading is enough for fsync. Syncing the folder is what makes a rename
  // last through a power loss; syncing the file alone covers only its content.
  int fd = ::open(path.c_str(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string FolderOf(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// Puts text between the stem and the extension and stays in the same folder: "saves/a.db" with
// ".backup-1" gives "saves/a.backup-1.db". Staying in the folder lets the files be renamed onto
// each other within one file system.
std::string SiblingName(const std::string& path, const std::string& middle) {
  fs::path p(path);
  return (p.parent_path() / (p.stem().string() + middle + p.extension().string())).string();
}

std::string LocalTimeText(fs::file_time_type when) {
  using namespace std::chrono;
  std::time_t t = system_clock::to_time_t(time_point_cast<system_clock::duration>(file_clock::to_sys(when)));
  std::tm local{};
  localtime_r(&t, &local);
  return LocalDateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                  local.tm_sec)
      .ToText();
}

// Whether the folder of `path` exists but refuses writes.
bool FolderReadOnly(const std::string& path) {
  if (::access(FolderOf(path).c_str(), W_OK) == 0) return false;
  // A missing folder fails with ENOENT and so does not count as read-only; WriteReason reports
  // that case in its own words.
  return errno == EACCES || errno == EROFS || errno == EPERM;
}

// The reason a write to the store at `path` was refused, in plain words.
std::string WriteReason(sqlite3* db, int rc, const std::string& path) {
  // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff
  // is 10, SQLITE_IOERR.
  const int primary = rc & 0xff;
  const int sys = db ? sqlite3_system_errno(db) : 0;
  if (primary == SQLITE_FULL) return "disk full";
  if (primary == SQLITE_READONLY) return "the save folder is read-only";
  if (primary == SQLITE_CANTOPEN && !Exists(FolderOf(path))) return "the save folder does not exist";
  if (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) {
    // A file-size limit is a full disk as far as the save can tell.
    if (sys == ENOSPC || sys == EDQUOT || sys == EFBIG) return "disk full";
    // SQLite's last system error may come from a later fallback attempt, so the folder is asked.
    if (sys == EACCES || sys == EROFS || sys == EPERM || FolderReadOnly(path)) return "the save folder is read-only";
  }
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Sorts a failed read into damage (the content) or a refusal (access to it).
void ClassifyReadError(sqlite3* db, int rc, StoreFinding& out) {
  using K = StoreFinding::Kind;
  const int sys = db ? sqlite3_system_errno(db) : 0;
  const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // The kind chosen here decides what becomes of the file: OpenChecked moves a Damaged one aside
  // and looks for a backup, but leaves an Unusable one in place and refuses to open.
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
      out.kind = K::Damaged;
      out.reason = message;
      return;
    case SQLITE_IOERR:
      // Failures to read the content are damage; failures of locks and shared memory are not.
      if (rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ || rc == SQLITE_IOERR || rc == SQLITE_IOERR_FSTAT) {
        out.kind = K::Damaged;
        out.reason = message;
        return;
      }
      break;
    case SQLITE_CANTOPEN:
      if (sys == EACCES || sys == EPERM) {
        out.kind = K::Unusable;
        out.reason = "permission denied";
        return;
      }
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      out.kind = K::Unusable;
      out.reason = "another program is using it";
      return;
    case SQLITE_READONLY:
      out.kind = K::Unusable;
      out.reason = "the save folder is read-only";
      return;
    default: break;
  }
  // The cases that break out above end here as well. What is not recognised as damage counts as a
  // refusal, so an unknown error never gets a file moved.
  out.kind = K::Unusable;
  out.reason = sys ? message + " (" + std::strerror(sys) + ")" : message;
}

void LittleEndian(uint32_t v, unsigned char out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Takes the hash so far and returns it extended, so hashing pieces one after another gives the
// same result as hashing them joined. The multiplication wraps at 64 bits, as the algorithm
// intends.
uint64_t Fnv1a(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// 64-bit FNV-1a over the kind, the key's length and bytes, and the value's bytes (little-endian;
// every NaN counts as one, since SQLite keeps NaN as NULL).
int64_t CheckValue(std::string_view key, const StoredValue& value) {
  uint64_t h = 14695981039346656037ull;
  unsigned char buf[4];
  // The variant's index is both hashed here and stored as the kind column, so the order of
  // StoredValue's alternatives is part of the file format. Changing it would make existing rows
  // fail their check.
  buf[0] = static_cast<unsigned char>(value.index());
  h = Fnv1a(h, buf, 1);
  // The length marks where the key ends. Without it, key "ab" with text "c" and key "a" with text
  // "bc" would feed the same bytes and get the same check value.
  LittleEndian(static_cast<uint32_t>(key.size()), buf);
  h = Fnv1a(h, buf, 4);
  h = Fnv1a(h, key.data(), key.size());
  if (auto* i = std::get_if<int32_t>(&value)) {
    LittleEndian(static_cast<uint32_t>(*i), buf);
    h = Fnv1a(h, buf, 4);
  } else if (auto* f = std::get_if<float>(&value)) {
    LittleEndian(std::isnan(*f) ? 0x7fc00000u : std::bit_cast<uint32_t>(*f), buf);
    h = Fnv1a(h, buf, 4);
  } else {
    const auto& s = std::get<std::string>(value);
    h = Fnv1a(h, s.data(), s.size());
  }
  // SQLite integers are signed, so the 64 bits are kept as they are and may read as a negative
  // number.
  return static_cast<int64_t>(h);
}

int BindRow(sqlite3_stmt* st, std::string_view key, const StoredValue& value) {
  // SQLite refuses to bind to a statement that is still in the middle of a run, so it is reset
  // first. All four parameters are bound anew for each row, and the first failing bind skips the
  // rest; SQLITE_OK means ready to step.
  sqlite3_reset(st);
  int rc = sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
  if (rc == SQLITE_OK) {
    if (auto* i = std::get_if<int32_t>(&value)) {
      rc = sqlite3_bind_int(st, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
      rc = std::isnan(*f) ? sqlite3_bind_null(st, 3) : sqlite3_bind_double(st, 3, static_cast<double>(*f));
    } else {
      const auto& s = std::get<std::string>(value);
      rc = sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_bind_int64(st, 4, CheckValue(key, value));
  return rc;
}

// Steps a statement prepared with result `rc`; false at the end or on an error (left in `rc`).
bool NextRow(sqlite3_stmt* st, int& rc) {
  // A failed prepare leaves no statement to step, so its code passes through untouched. After the
  // loop callers compare `rc` with SQLITE_DONE: anything else means the rows were not all read.
  if (rc != SQLITE_OK && rc != SQLITE_ROW) return false;
  rc = sqlite3_step(st);
  return rc == SQLITE_ROW;
}

std::string ColumnText(sqlite3_stmt* st, int column) {
  const unsigned char* t = sqlite3_column_text(st, column);
  // The text is fetched before its length, because the byte count refers to the form the column
  // was last converted to. Using the count keeps zero bytes inside a string; a null pointer gives
  // an empty one.
  return std::string(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(st, column)));
}

// One row into a value; false when the row is not one this store writes.
bool ReadValue(sqlite3_stmt* st, StoredValue& out) {
  // Column 1 is the kind and column 2 the value in both of the SELECTs that ExamineOpen uses.
  if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) return false;
  const int type = sqlite3_column_type(st, 2);
  switch (sqlite3_column_int64(st, 1)) {
    case 0: {
      if (type != SQLITE_INTEGER) return false;
      int64_t v = sqlite3_column_int64(st, 2);
      // SQLite holds 64-bit integers; without this test 3000000000 would be cut down to
      // -1294967296 and pass for a real value.
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
      out = static_cast<int32_t>(v);
      return true;
    }
    case 1: {
      if (type == SQLITE_NULL) {
        out = std::numeric_limits<float>::quiet_NaN();
        return true;
      }
      if (type != SQLITE_FLOAT) return false;
      double d = sqlite3_column_double(st, 2);
      // Every stored float is a float exactly; anything else did not come from here.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return false;
      // Finite values beyond the float range are already turned away, as converting them would be
      // undefined; infinities go through.
      float f = static_cast<float>(d);
      // 0.5 comes back equal and is taken. The double 0.1 has more digits than a float can hold,
      // comes back different and is refused.
      if (static_cast<double>(f) != d) return false;
      out = f;
      return true;
    }
    case 2:
      if (type != SQLITE_TEXT) return false;
      out = ColumnText(st, 2);
      return true;
    default: return false;
  }
}

// Checks and loads an open database (read-only); fills `out`.
void ExamineOpen(sqlite3* db, StoreFinding& out) {
  using K = StoreFinding::Kind;
  Statement st;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st.st, nullptr);
  std::string verdict;
  // An intact database answers with a single row, "ok". Otherwise each row tells of a problem, and
  // the first one is kept for the reason.
  int rows = 0;
  while (NextRow(st.st, rc)) {
    if (rows++ == 0) verdict = ColumnText(st.st, 0);
  }
  if (rc != SQLITE_DONE) return ClassifyReadError(db, rc, out);
  if (rows != 1 || verdict != "ok") {
    out.kind = K::Damaged;
    out.reason = "SQLite's check found: " + verdict;
    return;
  }

  Statement schema;
  rc = sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema;", -1, &schema.st, nullptr);
  std::vector<std::string> objects;
  while (NextRow(schema.st, rc)) {
    objects.push_back(ColumnText(schema.st, 0) + " " + ColumnText(schema.st, 1));
  }
  if (rc != SQLITE_DONE) return ClassifyReadError(db, rc, out);
  // A new file has no schema at all. It is told apart from a foreign one here, so that
  // OpenWritable may create the table in it.
  if (objects.empty()) {
    out.kind = K::Empty;
    return;
  }
  // A table made WITHOUT ROWID is its own primary key index and adds no automatic index to the
  // schema, so this store's file lists exactly one object. One more table, index or view makes the
  // file Foreign, and it is not touched.
  if (objects.size() != 1 || objects[0] != "table prefs") {
    out.kind = K::Foreign;
    out.reason = "it holds " + objects[0] + (objects.size() > 1 ? " and more" : "");
    return;
  }

  Statement info;
  rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid;", -1, &info.st, nullptr);
  std::string columns;
  while (NextRow(info.st, rc)) columns += ColumnText(info.st, 0) + " ";
  if (rc != SQLITE_DONE) return ClassifyReadError(db, rc, out);
  // Each name is followed by a space, hence the one at the end. Names and order must match
  // exactly: the table either lacks the check column or has it last.
  if (columns != "key kind value " && columns != "key kind value sum ") {
    out.kind = K::Foreign;
    out.reason = "its table has the columns " + columns;
    return;
  }
  out.hasCheckColumn = columns == "key kind value sum ";

  Statement load;
  rc = sqlite3_prepare_v2(
      db, out.hasCheckColumn ? "SELECT key, kind, value, sum FROM prefs;" : "SELECT key, kind, value FROM prefs;", -1,
      &load.st, nullptr);
  while (NextRow(load.st, rc)) {
    // Types first: reading a column as text converts it.
    const bool textKey = sqlite3_column_type(load.st, 0) == SQLITE_TEXT;
    std::string key = ColumnText(load.st, 0);
    StoredValue value;
    // A table without the column is treated as if every check value were NULL. NULL is accepted
    // and the key noted, so that OpenWritable can fill the value in.
    const int sumType = out.hasCheckColumn ? sqlite3_column_type(load.st, 3) : SQLITE_NULL;
    if (!textKey || !ReadValue(load.st, value) ||
        (sumType != SQLITE_NULL &&
         (sumType != SQLITE_INTEGER || sqlite3_column_int64(load.st, 3) != CheckValue(key, value)))) {
      out.kind = K::Damaged;
      out.reason = "the entry \"" + key + "\" does not match its check value";
      // One bad row condemns the whole file. The rows read before it are dropped, so a partly
      // loaded store is never used.
      out.values.clear();
      return;
    }
    if (sumType == SQLITE_NULL) out.unchecked.push_back(key);
    out.values.emplace(std::move(key), std::move(value));
  }
  if (rc != SQLITE_DONE) {
    out.values.clear();
    return ClassifyReadError(db, rc, out);
  }
  out.kind = K::Ours;
}

// Looks at a file without changing it: opened read-only, and the empty log and shared-memory
// files a read-only look at a write-ahead-log database creates are removed again.
StoreFinding Examine(const std::string& path) {
  using K = StoreFinding::Kind;
  StoreFinding out;
  std::error_code ec;
  auto status = fs::status(path, ec);
  // The finding starts out as Missing, so nothing needs to be set here.
  if (!fs::exists(status)) return out;
  if (!fs::is_regular_file(status)) {
    out.kind = K::Unusable;
    out.reason = "it is not a file";
    return out;
  }
  // Noted before opening, since opening may create these files. Those already there may belong to
  // another connection or hold commits left by a crash, and must stay.
  const bool hadShm = Exists(path + "-shm");
  const bool hadWal = Exists(path + "-wal");
  {
    // The inner scope closes the connection before the side files are removed; they must not
    // vanish under an open database.
    Connection c;
    int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      ClassifyReadError(c.db, rc, out);
    } else {
      sqlite3_busy_timeout(c.db, 2000);
      ExamineOpen(c.db, out);
    }
  }
  if (!hadShm) RemoveQuietly(path + "-shm");
  std::error_code sizeError;
  // Only an empty log goes; one with content may hold commits that are not yet in the main file.
  if (!hadWal && fs::file_size(path + "-wal", sizeError) == 0 && !sizeError) RemoveQuietly(path + "-wal");
  return out;
}

// `n` tells apart files damaged within the same second.
std::string DamagedName(const std::string& path, LocalDateTime moment, int n) {
  std::string stamp = moment.ToText();  // yyyy-MM-dd HH:mm:ss
  // Gives a stamp without spaces or colons: "14:07:09" becomes "14-07-09". A second file in that
  // second gets "-2" at the end.
  for (char& c : stamp) {
    if (c == ' ') c = 'T';
    if (c == ':') c = '-';
  }
  if (n > 1) stamp += "-" + std::to_string(n);
  return SiblingName(path, ".damaged-" + stamp);
}

// Moves the file and its side files to a dated name beside it; all or nothing.
bool MoveAside(const std::string& path, LocalDateTime moment, std::string& moved, std::string& why) {
  // Side files count as well, because a rename silently replaces what is there, and a stray log
  // under the new name would be taken for part of the moved database.
  auto taken = [](const std::string& t) {
    return Exists(t) || Exists(t + "-wal") || Exists(t + "-shm") || Exists(t + "-journal");
  };
  std::string target = DamagedName(path, moment, 1);
  for (int n = 2; taken(target); ++n) target = DamagedName(path, moment, n);
  // The database goes first, then its side files under the same new name, as SQLite finds them by
  // name. A log left behind would be applied to whatever file is put at `path` next.
  std::vector<std::string> suffixes{""};
  for (const char* s : kSideFiles) {
    if (Exists(path + s)) suffixes.emplace_back(s);
  }
  std::vector<std::string> done;
  for (const std::string& s : suffixes) {
    std::error_code ec;
    fs::rename(path + s, target + s, ec);
    if (ec) {
      // The reason is taken now because the moves back reuse `ec`. Files already moved return to
      // their old names, so the store is not split over two names.
      why = ec.message();
      for (const std::string& d : done) fs::rename(target + d, path + d, ec);
      return false;
    }
    done.push_back(s);
  }
  Sync(FolderOf(path), true);
  moved = target;
  return true;
}

// Copies the newest backup that passes the check into `path` (which is free); false when none does.
bool RestoreNewestBackup(const std::string& path, std::string& backupTime) {
  std::string best;
  fs::file_time_type bestTime{};
  for (int slot = 1; slot <= 2; ++slot) {
    std::string candidate = SqliteStore::BackupPath(path, slot);
    StoreFinding found = Examine(candidate);
    if (found.kind != StoreFinding::Kind::Ours) {
      if (found.kind != StoreFinding::Kind::Missing) {
        Log::Warning("The backup " + candidate + " is not usable: " + found.reason + ".");
      }
      // A missing backup is normal and passed over in silence; one that exists but cannot be used
      // is logged above. Either way the other slot still gets its turn.
      continue;
    }
    std::error_code ec;
    auto when = fs::last_write_time(candidate, ec);
    if (ec) continue;
    if (best.empty() || when > bestTime) {
      best = candidate;
      bestTime = when;
    }
  }
  if (best.empty()) return false;
  // The copy is made under a scratch name, synced and then renamed, so `path` never holds half a
  // file, even after a crash. The backup itself stays in its slot.
  std::string tmp = path + ".restoring";
  std::error_code ec;
  fs::copy_file(best, tmp, fs::copy_options::overwrite_existing, ec);
  if (!ec) {
    Sync(tmp, false);
    fs::rename(tmp, path, ec);
  }
  if (ec) {
    Log::Error("The backup " + best + " cannot be copied: " + ec.message() + ".");
    RemoveQuietly(tmp);
    return false;
  }
  Sync(FolderOf(path), true);
  backupTime = LocalTimeText(bestTime);
  return true;
}

}  // namespace

// Takes over the open connection. OpenWritable sets the upsert and erase statements right
// afterwards; those for begin and commit are prepared at their first use.
SqliteStore::SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqliteStore::~SqliteStore() {
  // A last attempt to write what is still waiting. It needs the statements and the connection, so
  // it comes before they are released.
  if (!WritePending()) {
    Log::Error("The store " + path_ + " closes with " + std::to_string(PendingWrites()) +
               " changes that could not be written (" + WriteError() + ").");
  }
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  sqlite3_finalize(begin_);
  sqlite3_finalize(commit_);
  sqlite3_close_v2(db_);
}

std::string SqliteStore::BackupPath(const std::string& path, int slot) {
  return SiblingName(path, ".backup-" + std::to_string(slot));
}

// The first name MoveAside tries for that moment; when it is taken, the file gets a numbered one
// instead.
std::string SqliteStore::DamagedPath(const std::string& path, LocalDateTime moment) {
  return DamagedName(path, moment, 1);
}

// Drops the outcome and the notice; the result is null when the store was refused.
std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path) { return OpenChecked(path).store; }

SqliteStore::OpenResult SqliteStore::OpenChecked(const std::string& path, const OpenOptions& options) {
  using K = StoreFinding::Kind;
  OpenResult result;
  StoreFinding found = Examine(path);
  if (found.kind == K::Damaged) {
    Log::Error("The save file " + path + " is damaged: " + found.reason + ".");
    std::string moved, why;
    // The file must be out of the way before a backup can take its name. If it cannot be moved,
    // opening ends here rather than write over it.
    if (!MoveAside(path, options.now ? *options.now : SystemClock().Now(), moved, why)) {
      result.notice = "The saved progress is damaged and cannot be moved aside (" + why + "); it was left as it is.";
      Log::Error(result.notice);
      return result;
    }
    result.movedTo = fs::path(moved).filename().string();
    std::string backupTime;
    if (RestoreNewestBackup(path, backupTime)) {
      // The finding must describe the file now at `path`, since OpenWritable takes its values from
      // it. A backup may also have the older columns and need the same upgrade.
      found = Examine(path);
      result.outcome = Outcome::Restored;
      result.notice = "The saved progress was damaged; it was moved to " + result.movedTo + " and the backup of " +
                      backupTime + " was restored.";
    } else {
      // Back to Missing, so the path is treated as new and gets an empty table.
      found = StoreFinding{};
      result.outcome = Outcome::StartedNew;
      result.notice = "The saved progress was damaged; it was moved to " + result.movedTo +
                      "; no good backup was found, so it starts anew.";
    }
    Log::Error(result.notice);
  }

  std::string refusal;
  switch (found.kind) {
    case K::Missing:
    case K::Empty:
    case K::Ours: break;
    case K::Foreign:
      refusal = "The file " + path + " is a database of another kind (" + found.reason + "); it was left as it is.";
      break;
    case K::Damaged:
    case K::Unusable:
      // A store in write-ahead-log mode needs its folder writable even to be read.
      refusal = FolderReadOnly(path) ? "The save file " + path + " cannot be written: the save folder is read-only."
                                     : "The save file " + path + " cannot be read: " + found.reason + ".";
      break;
  }
  std::unique_ptr<SqliteStore> store;
  if (refusal.empty()) {
    std::string reason;
    store = OpenWritable(path, found, options, reason);
    if (!store) refusal = "The save file " + path + " cannot be written: " + reason + ".";
  }
  if (!store) {
    Log::Error(refusal);
    // The earlier notice stays in front, so the player still learns where the damaged file went
    // when opening fails afterwards.
    result.notice = result.notice.empty() ? refusal : result.notice + " " + refusal;
    result.outcome = Outcome::Refused;
    return result;
  }
  // Restored and StartedNew, set above, are kept. Otherwise the store's own table gives Opened,
  // and a missing or empty file gives Created.
  if (result.outcome == Outcome::Refused) result.outcome = found.kind == K::Ours ? Outcome::Opened : Outcome::Created;
  result.store = std::move(store);
  return result;
}

std::unique_ptr<SqliteStore> SqliteStore::OpenWritable(const std::string& path, const StoreFinding& found,
                                                       const OpenOptions& options, std::string& reason) {
  // Files this attempt creates are removed again when it fails.
  std::vector<std::string> created;
  if (!Exists(path)) created.push_back(path);
  for (const char* s : kSideFiles) {
    if (!Exists(path + s)) created.push_back(path + s);
  }
  Connection c;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  // The order matters: statements are finalized and an open transaction rolled back before the
  // connection closes, and files are removed only after that. Callers build `why` beforehand,
  // while the connection can still be asked for its error.
  auto fail = [&](std::string why) -> std::unique_ptr<SqliteStore> {
    reason = std::move(why);
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    if (c.db && !sqlite3_get_autocommit(c.db)) sqlite3_exec(c.db, "ROLLBACK;", nullptr, nullptr, nullptr);
    c.Close();
    for (const std::string& f : created) RemoveQuietly(f);
    return nullptr;
  };
  auto run = [&](const char* sql) { return sqlite3_exec(c.db, sql, nullptr, nullptr, nullptr); };

  int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) return fail(WriteReason(c.db, rc, path));
  // SQLite falls back to reading when the file itself is not writable.
  if (sqlite3_db_readonly(c.db, "main") == 1) return fail("the save file is read-only");
  sqlite3_busy_timeout(c.db, 2000);
  if (options.maxPages > 0) {
    std::string limit = "PRAGMA max_page_count=" + std::to_string(options.maxPages) + ";";
    if ((rc = run(limit.c_str())) != SQLITE_OK) return fail(WriteReason(c.db, rc, path));
  }

  // WAL with NORMAL sync: each commit survives a crash or kill of the process; Flush adds a
  // full checkpoint for power loss. NORMAL first: turning a new file to WAL writes it once,
  // with the syncs of the mode in force.
  if ((rc = run("PRAGMA synchronous=NORMAL;")) != SQLITE_OK) return fail(WriteReason(c.db, rc, path));
  {
    Statement mode;
    rc = sqlite3_prepare_v2(c.db, "PRAGMA journal_mode=WAL;", -1, &mode.st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(mode.st);
    if (rc != SQLITE_ROW) return fail(WriteReason(c.db, rc, path));
    // SQLite does not report a refused change of mode as an error; it answers with the mode in
    // force, so the answer has to be read.
    if (ColumnText(mode.st, 0) != "wal") {
      return fail(FolderReadOnly(path) ? "the save folder is read-only" : "the write-ahead log cannot be made");
    }
  }

  // IMMEDIATE takes the write lock at once, so a competing writer shows up here and not half way
  // through. The table change and the new check values are committed together or not at all.
  if ((rc = run("BEGIN IMMEDIATE;")) != SQLITE_OK) return fail(WriteReason(c.db, rc, path));
  // OpenChecked lets only Missing, Empty and Ours through, so anything but Ours has no table yet.
  if (found.kind != StoreFinding::Kind::Ours) {
    rc = run(kCreate);
  } else if (!found.hasCheckColumn) {
    rc = run("ALTER TABLE prefs ADD COLUMN sum INTEGER;");
  }
  if (rc != SQLITE_OK) return fail(WriteReason(c.db, rc, path));
  // Prepared only now, because SQLite looks up the table and its sum column while preparing.
  if ((rc = sqlite3_prepare_v2(c.db, kUpsert, -1, &upsert, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(c.db, "DELETE FROM prefs WHERE key = ?1;", -1, &erase, nullptr)) != SQLITE_OK) {
    return fail(WriteReason(c.db, rc, path));
  }
  // Rows without a check value are written again with one. ExamineOpen put each of these keys into
  // `values` in the same pass, so at() finds them.
  for (const std::string& key : found.unchecked) {
    rc = BindRow(upsert, key, found.values.at(key));
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
    if (rc != SQLITE_DONE) return fail(WriteReason(c.db, rc, path));
  }
  sqlite3_reset(upsert);
  if ((rc = run("COMMIT;")) != SQLITE_OK) return fail(WriteReason(c.db, rc, path));

  std::unique_ptr<SqliteStore> store(new SqliteStore(c.db, path));
  // The store owns the connection and both statements from here on; without this, `c` would close
  // the connection on return.
  c.db = nullptr;
  store->upsert_ = upsert;
  store->erase_ = erase;
  store->SetLoaded(found.values);
  return store;
}

bool SqliteStore::Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    Log::Error(std::string("Save file error: ") + (err ? err : sqlite3_errmsg(db_)));
    // The message was allocated by SQLite and must be freed by it. Failures here are logged only,
    // while Failed records them as write failures.
    sqlite3_free(err);
    return false;
  }
  return true;
}

// Returns false in every case, so that callers can end with `rc == SQLITE_DONE || Failed(rc)`.
bool SqliteStore::Failed(int rc) {
  RecordWriteFailure(WriteReason(db_, rc, path_));
  return false;
}

bool SqliteStore::BeginBackend() { return RunKept(begin_, "BEGIN IMMEDIATE;"); }

bool SqliteStore::CommitBackend() { return RunKept(commit_, "COMMIT;"); }

// Prepares the statement on the first call and keeps it in `kept` for the next ones. A failed
// prepare leaves it null, so the next call tries again. The reset, done after failures too, makes
// the statement ready to run once more.
bool SqliteStore::RunKept(sqlite3_stmt*& kept, const char* sql) {
  int rc = kept ? SQLITE_OK : sqlite3_prepare_v2(db_, sql, -1, &kept, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(kept);
  if (kept) sqlite3_reset(kept);
  return rc == SQLITE_DONE || Failed(rc);
}

void SqliteStore::RollbackBackend() {
  // After some errors, such as a full disk, SQLite may have rolled back by itself; a second
  // ROLLBACK would then only fail.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
}

bool SqliteStore::WriteBackend(std::string_view key, const StoredValue& value) {
  int rc = BindRow(upsert_, key, value);
  if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
  // The reason is taken before the reset, right after the step that failed.
  bool ok = rc == SQLITE_DONE || Failed(rc);
  sqlite3_reset(upsert_);
  return ok;
}

bool SqliteStore::EraseBackend(std::string_view key) {
  sqlite3_reset(erase_);
  int rc = sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (rc == SQLITE_OK) rc = sqlite3_step(erase_);
  bool ok = rc == SQLITE_DONE || Failed(rc);
  sqlite3_reset(erase_);
  return ok;
}

bool SqliteStore::EraseAllBackend() {
  // Empties the table but keeps it, so the prepared statements remain usable.
  int rc = sqlite3_exec(db_, "DELETE FROM prefs;", nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || Failed(rc);
}

void SqliteStore::Flush() {
  // The base class goes first, so that what it writes is in the log before the checkpoint copies
  // the log into the main file.
  KeyValueStore::Flush();
  Exec("PRAGMA wal_checkpoint(FULL);");
}

// Zero or less lifts the limit. It holds for this connection only and is not stored in the file.
bool SqliteStore::SetPageLimit(int64_t pages) {
  // The largest count SQLite accepts stands for no limit.
  std::string sql = "PRAGMA max_page_count=" + std::to_string(pages > 0 ? pages : 4294967294LL) + ";";
  return Exec(sql.c_str());
}

bool SqliteStore::Backup() {
  // Changes still waiting go to the database first, as the copy is made from there and not from
  // memory.
  WritePending();
  const std::string tmp = SiblingName(path_, ".backup-new");
  auto clear = [&] {
    RemoveQuietly(tmp);
    for (const char* s : kSideFiles) RemoveQuietly(tmp + s);
  };
  auto failed = [&](const std::string& why) {
    clear();
    Log::Error("No backup of " + path_ + " was made: " + why + ".");
    return false;
  };
  // Clears what an interrupted backup may have left, so the copy starts from an empty file.
  clear();
  {
    Connection dest;
    int rc = sqlite3_open_v2(tmp.c_str(), &dest.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failed(WriteReason(dest.db, rc, path_));
    // The copy is trusted only once checked, synced and renamed into its slot; a crash before
    // that leaves a scratch file that the next backup clears. So its own journal and syncs
    // would only cost time.
    rc = sqlite3_exec(dest.db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(WriteReason(dest.db, rc, path_));
    sqlite3_backup* copy = sqlite3_backup_init(dest.db, "main", db_, "main");
    if (!copy) return failed(sqlite3_errmsg(dest.db));
    rc = sqlite3_backup_step(copy, -1);
    // Called whatever the step returned, since it releases the copy; -1 above asks for all pages
    // in one go.
    int finish = sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE) return failed(WriteReason(dest.db, rc, path_));
    if (finish != SQLITE_OK) return failed(WriteReason(dest.db, finish, path_));
    // A backup is a single self-contained file: no log beside it.
    Statement mode;
    // The journal mode is recorded in the database header, so the copied pages bring write-ahead
    // logging with them.
    rc = sqlite3_prepare_v2(dest.db, "PRAGMA journal_mode=DELETE;", -1, &mode.st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(mode.st);
    if (rc != SQLITE_ROW) return failed(WriteReason(dest.db, rc, path_));
    if (ColumnText(mode.st, 0) != "delete") return failed("the copy cannot leave write-ahead-log mode");
  }
  StoreFinding check = Examine(tmp);
  if (check.kind != StoreFinding::Kind::Ours) return failed("the copy did not pass its check (" + check.reason + ")");
  Sync(tmp, false);

  // The slot to replace: a missing one, else one that fails the check, else the older one.
  int target = 0;
  // Starts above every real rank, so slot 1 is always taken at first. Ranks are 0 for missing, 1
  // for unusable, 2 for good. With good backups from 10:00 in slot 1 and 09:00 in slot 2, slot 2
  // has the same rank but is older and gets replaced.
  int targetRank = 3;
  fs::file_time_type targetTime{};
  for (int slot = 1; slot <= 2; ++slot) {
    std::string p = BackupPath(path_, slot);
    std::error_code ec;
    int rank = 2;
    fs::file_time_type when{};
    if (!Exists(p)) {
      rank = 0;
    } else if (Examine(p).kind != StoreFinding::Kind::Ours || (when = fs::last_write_time(p, ec), ec)) {
      // A backup whose time cannot be read ranks here too, as its age cannot be compared.
      rank = 1;
    }
    if (rank < targetRank || (rank == 2 && targetRank == 2 && when < targetTime)) {
      target = slot;
      targetRank = rank;
      targetTime = when;
    }
  }
  std::error_code ec;
  // Replaces the slot in one step; if it fails, both earlier backups are still as they were.
  fs::rename(tmp, BackupPath(path_, target), ec);
  if (ec) return failed(ec.message());
  Sync(FolderOf(path_), true);
  lastBackup_ = std::chrono::steady_clock::now();
  Log::Info("Backup of " + path_ + " written to " + BackupPath(path_, target) + ".");
  return true;
}

}  // namespace pelvora
