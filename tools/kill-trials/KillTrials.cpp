// Kill trials: plays, exports and imports with the real executable, SIGKILLs it at random
// moments, reopens the store and checks what a player relies on:
//  - the store opens and passes its checks (nothing moved aside, nothing refused);
//  - no committed write is lost: every unit the commit trace saw end is in the store, and only
//    the one unit begun at the kill may be either way;
//  - no money is made: coins plus the money on the floor never exceed the starting coins plus
//    everything guests paid;
//  - an import is all or nothing, an export file is whole or absent.
// Prints one line of figures; exit 0 when every trial passed.
//
//   pelvora-kill-trials --game EXE --work DIR [--trials N] [--seed S] [--realtime]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SaveFile.h"
#include "core/StoreKeys.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/SqliteStore.h"

namespace fs = std::filesystem;
using namespace pelvora;

namespace {

constexpr float kStartingCoins = 100;

struct Figures {
  int trials = 0, killed = 0, killedInCommit = 0, plays = 0, exports = 0, imports = 0;
  int unreadable = 0, lostWrites = 0, moneyCreated = 0, halfImports = 0, halfExports = 0;
  double maxExcess = 0;
};

std::string Unhex(const std::string& hex) {
  if (hex == "_") return {};
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::optional<StoredValue> ParseValue(const std::string& kind, const std::string& text) {
  if (kind == "i") return StoredValue(static_cast<int32_t>(std::stol(text)));
  if (kind == "f") {
    uint32_t bits = static_cast<uint32_t>(std::stoul(text, nullptr, 16));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return StoredValue(f);
  }
  if (kind == "s") return StoredValue(Unhex(text));
  return std::nullopt;  // an erase
}

// What the trace says must be in the store: the last ended value of every key, and the keys of
// the unit begun but not ended (either value is right for those).
struct Expected {
  std::map<std::string, std::optional<StoredValue>> values;
  std::set<std::string> open;
  bool midCommit = false;
};

Expected ReadTrace(const std::string& path) {
  Expected e;
  std::ifstream in(path);
  std::string line;
  std::map<std::string, std::optional<StoredValue>> unit;
  bool inUnit = false;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "B") {
      unit.clear();
      inUnit = true;
    } else if (tag == "K" && inUnit) {
      std::string key, kind, value;
      ls >> key >> kind >> value;
      unit[Unhex(key)] = ParseValue(kind, value);
    } else if (tag == "E" && inUnit) {
      for (auto& [k, v] : unit) e.values[k] = v;
      unit.clear();
      inUnit = false;
    }
  }
  if (inUnit) {
    e.midCommit = true;
    for (auto& [k, v] : unit) e.open.insert(k);
  }
  return e;
}

float Held(const KeyValueStore& s) {
  float held = s.GetFloat(StoreKeys::kCoinFloat, kStartingCoins) + s.GetFloat(StoreKeys::kBossMoney, 0) +
               s.GetFloat(StoreKeys::kTreasuryMoney, 0);
  for (int i = 0; i < 6; ++i) held += s.GetFloat(StoreKeys::Workbench(i, "CurrentCoin"), 0);
  for (int i = 0; i < 2; ++i) held += s.GetFloat(StoreKeys::FlyCatMoney(i), 0);
  return held;
}

// Runs the game with `args`, killing it after `killAfter` unless it has ended; true if killed.
bool RunAndKill(const std::string& exe, const std::vector<std::string>& args, std::chrono::microseconds killAfter) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + killAfter;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status);
}

std::optional<SqliteStore::OpenResult> Reopen(const std::string& db, Figures& f, const std::string& what) {
  SqliteStore::OpenResult r = SqliteStore::OpenChecked(db);
  if (!r.store || (r.outcome != SqliteStore::OpenOutcome::Opened && r.outcome != SqliteStore::OpenOutcome::Created)) {
    ++f.unreadable;
    std::fprintf(stderr, "trial %d (%s): the store did not open cleanly: %s\n", f.trials, what.c_str(), r.notice.c_str());
    return std::nullopt;
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::string exe, work;
  int trials = 100;
  unsigned seed = 1;
  // Plays as fast headless runs (group commits) unless --realtime asks for play at the clock's
  // pace, which commits each change.
  bool realtime = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--realtime") realtime = true;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--realtime") {
      --i;
      continue;
    }
    if (a == "--game") exe = argv[i + 1];
    else if (a == "--work") work = argv[i + 1];
    else if (a == "--trials") trials = std::atoi(argv[i + 1]);
    else if (a == "--seed") seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
  }
  if (exe.empty() || work.empty() || trials <= 0) {
    std::fprintf(stderr, "usage: pelvora-kill-trials --game EXE --work DIR [--trials N] [--seed S] [--realtime]\n");
    return 2;
  }
  Log::SetStderr(false);
  std::mt19937 rng(seed);
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string dataDir = (fs::path(work) / "data").string();
  const std::string db = (fs::path(dataDir) / "progress.db").string();
  const std::string trace = (fs::path(work) / "commits.trace").string();
  const std::string exported = (fs::path(work) / "export.json").string();
  Figures f;

  for (f.trials = 1; f.trials <= trials; ++f.trials) {
    // A fresh store now and then; otherwise the last trial's store plays on.
    if (std::uniform_int_distribution<int>(0, 9)(rng) == 0) fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    KeyValueStore::EntryMap before;
    if (fs::exists(db)) {
      auto r = Reopen(db, f, "before");
      if (!r) {
        fs::remove_all(dataDir);
        continue;
      }
      before = r->store->Entries();
    }
    int mode = std::uniform_int_distribution<int>(0, 9)(rng);
    auto killAfter = std::chrono::microseconds(std::uniform_int_distribution<int>(1000, 1500000)(rng));
    bool killed = false;
    if (mode < 7 || (mode == 9 && !fs::exists(exported))) {
      ++f.plays;
      fs::remove(trace);
      std::string runSeed = std::to_string(rng());
      std::vector<std::string> args{"--headless", "--seconds", "3600", "--seed", runSeed, "--data-dir", dataDir,
                                    "--trace-commits", trace};
      if (realtime) args.push_back("--realtime");
      killed = RunAndKill(exe, args, killAfter);
      auto r = Reopen(db, f, "play");
      if (!r) {
        fs::remove_all(dataDir);
        continue;
      }
      const KeyValueStore& s = *r->store;
      Expected e = ReadTrace(trace);
      f.killedInCommit += killed && e.midCommit;
      for (const auto& [key, value] : e.values) {
        if (e.open.count(key)) continue;
        auto it = s.Entries().find(key);
        bool ok = value ? (it != s.Entries().end() && it->second == *value) : it == s.Entries().end();
        if (!ok) {
          ++f.lostWrites;
          std::fprintf(stderr, "trial %d: the committed write of %s is not in the store\n", f.trials, key.c_str());
        }
      }
      double budget = kStartingCoins + s.GetFloat(StoreKeys::kTakingsTotal, 0);
      double excess = Held(s) - budget;
      // Single precision: sums of many sales may differ in the last bits.
      if (excess > 0.5 + budget * 1e-5) {
        ++f.moneyCreated;
        std::fprintf(stderr, "trial %d: %.3f coins more than were ever paid\n", f.trials, excess);
      }
      f.maxExcess = std::max(f.maxExcess, excess);
    } else if (mode < 9) {
      ++f.exports;
      fs::remove(exported);
      killed = RunAndKill(exe, {"save", "export", exported + ".new", "--data-dir", dataDir}, killAfter / 50);
      if (fs::exists(exported + ".new")) {
        std::ifstream in(exported + ".new", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        MemoryStore check;
        std::string error;
        if (!SaveFile::Import(check, text, error)) {
          ++f.halfExports;
          std::fprintf(stderr, "trial %d: a half export was left: %s\n", f.trials, error.c_str());
        } else {
          fs::rename(exported + ".new", exported);
        }
      }
      if (!Reopen(db, f, "export")) fs::remove_all(dataDir);
    } else {
      ++f.imports;
      std::ifstream in(exported, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      MemoryStore imported;
      std::string error;
      SaveFile::Import(imported, text, error);
      killed = RunAndKill(exe, {"save", "import", exported, "--data-dir", dataDir}, killAfter / 50);
      auto r = Reopen(db, f, "import");
      if (!r) {
        fs::remove_all(dataDir);
        continue;
      }
      const KeyValueStore::EntryMap& now = r->store->Entries();
      if (now != before && now != imported.Entries()) {
        ++f.halfImports;
        std::fprintf(stderr, "trial %d: the store holds part of an import\n", f.trials);
      }
    }
    f.killed += killed;
  }
  --f.trials;
  std::printf("kill trials: %d runs (%d plays, %d exports, %d imports), %d killed (%d inside a commit); "
              "%d unreadable stores, %d lost writes, %d money created (largest excess %.4f coins), "
              "%d half imports, %d half exports\n",
              f.trials, f.plays, f.exports, f.imports, f.killed, f.killedInCommit, f.unreadable, f.lostWrites,
              f.moneyCreated, std::max(0.0, f.maxExcess), f.halfImports, f.halfExports);
  return f.unreadable + f.lostWrites + f.moneyCreated + f.halfImports + f.halfExports == 0 ? 0 : 1;
}
