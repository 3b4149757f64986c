/*
 * Stands in for a store: it takes one purchase at a time, answers after a delay and keeps a record
 * file from which purchases are restored. PurchaseItem looks the product up and then waits for
 * Confirm or Cancel or, in test mode, takes a scripted answer; Decide schedules Finish, which
 * writes the record and calls back. The phase, the current item and the pending callback are
 * shared by these steps, so a new request must settle the old one before it overwrites them.
 */
#include "services/iap/SandboxStore.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "services/config/SDKData.h"

namespace pelvora {
// Keys that are absent keep their defaults, while one unknown key or bad value rejects the whole
// text. Parsing is told not to throw, so broken JSON shows up as a discarded value.
std::optional<SandboxStore::Settings> SandboxStore::ParseSettings(std::string_view text, std::string& error) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  Settings s;
  for (const auto& [key, value] : j.items()) {
    if (key == "answerDelaySeconds") {
      if (!value.is_number() || value.get<double>() < 0) {
        error = "answerDelaySeconds: a number of seconds, 0 or more";
        return std::nullopt;
      }
      s.answerDelaySeconds = value.get<double>();
    } else if (key == "recordFile") {
      if (!value.is_string() || value.get<std::string>().empty()) {
        error = "recordFile: a file name under the data folder";
        return std::nullopt;
      }
      s.recordFile = value.get<std::string>();
    } else {
      error = key + ": not a setting of the sandbox store";
      return std::nullopt;
    }
  }
  return s;
}

void SandboxStore::Initial(SDKUnitInfo info, const std::vector<ItemUnit>& itemsList) {
  // Stored before the settings are read, because the early returns below must still leave a
  // catalogue to sell from.
  sdkInfo_ = std::move(info);
  catalogue_ = itemsList;
  const std::string file = "resources/" + std::string(kSettingsResource) + ".json";
  auto text = Resources::LoadText(kSettingsResource);
  if (!text) {
    Log::Warning("SandboxStore: " + file + " is missing; using the built-in settings.");
    return;
  }
  std::string error;
  auto settings = ParseSettings(*text, error);
  if (!settings) {
    Log::Error("SandboxStore: " + file + ": " + error + "; using the built-in settings.");
    return;
  }
  answerDelaySeconds = settings->answerDelaySeconds;
  recordFile_ = settings->recordFile;
}

void SandboxStore::PurchaseItem(const std::string& itemID, Callback callback) {
  // The earlier request is answered first, so no request goes unanswered.
  if (pending_.Valid() && !pending_.Called()) {
    Log::Info("SandboxStore: a new purchase replaces the one for " + item_.itemID + ", which is cancelled.");
    // Without this the old timer would still fire and answer the new request with the old result.
    // The replaced purchase skips Finish, so it leaves no record.
    CancelInvoke("Answer");
    pending_(false, item_.itemID);
  }
  pending_ = OnceCallback<bool, const std::string&>(std::move(callback));
  phase_ = Phase::Idle;
  const ItemUnit* found = nullptr;
  for (const ItemUnit& i : catalogue_) {
    // The search runs on after a match, so of two entries with the same ID the last one counts.
    if (i.itemID == itemID) found = &i;
  }
  if (!found) {
    Log::Error("SandboxStore: the catalogue has no product " + itemID + ".");
    // Finish reads the ID and price from item_, so an unknown product needs an entry too. Its
    // refusal takes the same delay and is recorded like any other.
    item_ = ItemUnit(itemID, itemID, 0, 0, "");
    phase_ = Phase::Answering;
    Invoke("Answer", answerDelaySeconds, [this] { Finish(false, item_.itemID); });
    return;
  }
  item_ = *found;
  Log::Info("SandboxStore: asked to sell " + item_.itemID + ".");
  if (!testMode_) {
    phase_ = Phase::Asking;
    return;
  }
  // An empty script means confirm; otherwise each purchase uses up one scripted answer.
  Answer answer = Answer::Confirm;
  if (!script_.empty()) {
    answer = script_.front();
    script_.pop_front();
  }
  switch (answer) {
    case Answer::Confirm: Decide(true, false); break;
    case Answer::Cancel: Decide(false, false); break;
    case Answer::WrongProduct: Decide(true, true); break;
    // No answer is scheduled, so the callback stays pending until another purchase cancels it.
    // Confirm and Cancel have no effect in this phase.
    case Answer::Silent: phase_ = Phase::Answering; break;
  }
}

void SandboxStore::Confirm() {
  if (phase_ == Phase::Asking) Decide(true, false);
}

void SandboxStore::Cancel() {
  if (phase_ == Phase::Asking) Decide(false, false);
}

// Leaving Asking at once makes a second Confirm or Cancel do nothing. For a wrong product the
// first catalogue entry with a different ID is reported: with a and b on sale, buying a reports b.
// The made-up ID remains only when there is no such entry.
void SandboxStore::Decide(bool confirmed, bool wrongProduct) {
  phase_ = Phase::Answering;
  std::string reported = item_.itemID;
  if (wrongProduct) {
    // Another product of the catalogue, as a confused store might report.
    reported = "sandbox.other.product";
    for (const ItemUnit& i : catalogue_) {
      if (i.itemID != item_.itemID) {
        reported = i.itemID;
        break;
      }
    }
  }
  Invoke("Answer", answerDelaySeconds, [this, confirmed, reported] { Finish(confirmed, reported); });
}

void SandboxStore::Finish(bool purchased, std::string reportedId) {
  phase_ = Phase::Idle;
  Record r;
  r.time = engine().Now().ToText();
  r.itemID = reportedId;
  // The price is that of the product asked for, even when another ID is reported.
  r.price = item_.price;
  r.purchased = purchased;
  // Recorded before the game hears of it: a purchase the game never credited can be restored.
  Append(r);
  Log::Info("SandboxStore: " + reportedId + (purchased ? " bought." : " not bought."));
  pending_(purchased, reportedId);
}

std::string SandboxStore::recordPath() const {
  auto settings = SDKData::Settings();
  std::string folder =
      settings->dataFolder.empty() ? DataFolder::Default(std::string(SDKData::APP_NAME)) : settings->dataFolder;
  return (std::filesystem::path(folder) / recordFile_).string();
}

// Adds one JSON object per line, the form Records reads back. An error in creating the folder is
// not checked here, as the stream then fails to open and is reported below. A failed write is only
// logged; Finish still answers the game.
void SandboxStore::Append(const Record& r) const {
  std::filesystem::path path = recordPath();
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  nlohmann::json line = {{"time", r.time}, {"itemID", r.itemID}, {"price", r.price},
                         {"result", r.purchased ? "purchased" : "cancelled"}};
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << line.dump() << '\n';
  // Buffered output may fail only when it is written out, so flush before testing the stream.
  out.flush();
  if (!out) Log::Error("SandboxStore: the purchase could not be recorded in " + path.string() + ".");
}

// A missing file gives an empty list, and a damaged line costs only itself.
std::vector<SandboxStore::Record> SandboxStore::Records() const {
  std::vector<Record> out;
  auto text = Resources::ReadFile(recordPath());
  if (!text) return out;
  std::istringstream lines(*text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank lines are counted too, so the number in the warning matches the file.
    ++number;
    if (line.empty()) continue;
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("itemID") || !j["itemID"].is_string()) {
      Log::Warning("SandboxStore: " + recordPath() + ":" + std::to_string(number) + " is not a purchase record; skipped.");
      continue;
    }
    Record r;
    // A missing or non-text field reads as empty, so a line without a result counts as not
    // purchased.
    auto text = [&j](const char* key) {
      auto it = j.find(key);
      return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    r.time = text("time");
    r.itemID = text("itemID");
    r.price = j.contains("price") && j["price"].is_number() ? j["price"].get<double>() : 0;
    r.purchased = text("result") == "purchased";
    out.push_back(std::move(r));
  }
  return out;
}

// Calls back before returning, once per purchased record in file order, repeats included: a
// bought, b cancelled, a bought gives (true, a) twice. With no purchase there is a single call
// with false and an empty ID.
void SandboxStore::RestorePurchase(Callback callback) {
  if (!callback) return;
  bool any = false;
  for (const Record& r : Records()) {
    if (!r.purchased) continue;
    any = true;
    callback(true, r.itemID);
  }
  if (!any) callback(false, "");
}

}  // namespace pelvora
