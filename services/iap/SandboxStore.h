#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "services/config/IPurchasingManager.h"
#include "services/util/OnceCallback.h"

namespace pelvora {

// Our own store, standing in for a vendor's purchasing service. A purchase opens a store sheet
// (drawn by the game from the state below) with the product and its price from the
// configuration's catalogue; confirmed or cancelled, it answers through the request's one-shot
// callback after a short delay, and records the purchase in the data folder ("store/
// purchases.jsonl": one JSON line per answer). RestorePurchase gives back the purchases recorded.
//
// In test mode no sheet opens: each purchase takes the next scripted answer (confirm, cancel,
// stay silent, or report another product), else it is confirmed.
class SandboxStore : public Component, public IPurchasingManager {
 public:
  enum class Phase { Idle, Asking, Answering };
  enum class Answer { Confirm, Cancel, Silent, WrongProduct };
  struct Record {
    std::string time;
    std::string itemID;
    double price = 0;
    bool purchased = false;
  };

  // Tunables (resources/Configs/SandboxStore.json).
  struct Settings {
    double answerDelaySeconds = 0.8;
    // Under the data folder.
    std::string recordFile = "store/purchases.jsonl";
  };
  static constexpr std::string_view kSettingsResource = "Configs/SandboxStore";
  // Nothing, with the fault in `error`, for a file that is not a JSON object of those two
  // values (a delay of 0 seconds or more, a file name that is not empty).
  static std::optional<Settings> ParseSettings(std::string_view text, std::string& error);
  double answerDelaySeconds = 0.8;

  const SDKUnitInfo& sdkInfo() const override { return sdkInfo_; }
  void SetSdkInfo(SDKUnitInfo info) override { sdkInfo_ = std::move(info); }
  void Initial(SDKUnitInfo info, const std::vector<ItemUnit>& itemsList) override;
  // A purchase asked for while another waits answers the earlier one as cancelled.
  void PurchaseItem(const std::string& itemID, Callback callback) override;
  // Once per recorded purchase with (true, its product); (false, "") when there is none.
  void RestorePurchase(Callback callback) override;

  // The sheet's two buttons.
  void Confirm();
  void Cancel();
  Phase phase() const { return phase_; }
  // The product on the sheet.
  const ItemUnit& item() const { return item_; }
  const std::vector<ItemUnit>& catalogue() const { return catalogue_; }

  void SetTestMode(bool on) { testMode_ = on; }
  bool testMode() const { return testMode_; }
  void ScriptAnswer(Answer answer) { script_.push_back(answer); }

  // Where the purchases are recorded, and what is recorded there (unreadable lines skipped).
  std::string recordPath() const;
  std::vector<Record> Records() const;

 private:
  void Decide(bool confirmed, bool wrongProduct);
  void Finish(bool purchased, std::string reportedId);
  void Append(const Record& record) const;

  SDKUnitInfo sdkInfo_;
  std::vector<ItemUnit> catalogue_;
  ItemUnit item_;
  Phase phase_ = Phase::Idle;
  OnceCallback<bool, const std::string&> pending_;
  bool testMode_ = false;
  std::deque<Answer> script_;
  std::string recordFile_ = "store/purchases.jsonl";
};

}  // namespace pelvora
