#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "services/update/BundleList.h"
#include "services/util/InsertionOrderedMap.h"

namespace pelvora {

class WebRequest;

// Compares the update server's version list of data files with the device's, downloads every
// file whose version differs into the data folder's "res/" and then keeps the server's list as
// the device's. A normal run only reads the local list; a check starts with startLoadBoundle.
// It also serves the balance loader the text of the shipped tables (LoadRes), never the
// downloaded copies.
//
// A check that fails in any way (a download, a refused file name, a file that cannot be
// written, a list that cannot be read) keeps the device's list, so the next check fetches every
// file that still differs; files are written under a temporary name and renamed. Only one
// check runs at a time.
class SDKBundleUpdate : public Singleton<SDKBundleUpdate> {
 public:
  using Callback = std::function<void(bool success, const std::string& text)>;

  static constexpr std::string_view VERSION_FILE = "bundle_list";

  // The update server's folder (the update address + "android/") and the data folder's "res/".
  std::string SERVER_RES_URL;
  std::string LOCAL_RES_PATH;
  Callback finishAction;
  // The local list's version; after a successful update, the server list's.
  std::string currentVersion;
  std::optional<BundleList> jdLocalFile;
  std::optional<BundleList> jdServerFile;
  InsertionOrderedMap<std::string, std::string> LocalBundleVersion;
  InsertionOrderedMap<std::string, std::string> ServerBundleVersion;
  std::deque<std::string> NeedDownFiles;
  bool NeedUpdateLocalVersionFile = false;
  int32_t totalUpdateFileCount = 0;

  // How the last check ended, for callers that also want the up-to-date case (which calls no
  // callback) and the files fetched.
  struct Outcome {
    enum class Kind { None, Running, UpToDate, Updated, Failed };
    Kind kind = Kind::None;
    std::string version;
    std::vector<std::string> fetched;
    // Why it failed: every problem, in the order met.
    std::vector<std::string> problems;
  };

  void Awake() override;
  void OnDestroy() override;

  // Starts a check and returns the version before it. While a check runs another is refused:
  // its callback gets (false, reason) at once and the running one goes on.
  std::string startLoadBoundle(Callback callback);
  bool busy() const { return outcome_.kind == Outcome::Kind::Running; }
  const Outcome& lastCheck() const { return outcome_; }

  // The text of the shipped resource a path names up to its first "." ("data/TreasuryData.csv"
  // reads "data/TreasuryData"); empty, logged, when it does not ship.
  static std::string LoadRes(const std::string& filePath);
  static std::optional<std::string> TryLoadRes(const std::string& filePath);

  // Parses a list into `map`: kind 0 the local list, 1 the server's. False, logged, when the
  // text cannot be read.
  bool ParseVersionFile(const std::string& content, InsertionOrderedMap<std::string, std::string>& map, int kind);

 private:
  void OnServerList(const WebRequest& request);
  void DownLoadRes();
  void OnFile(const std::string& name, const WebRequest& request);
  bool ReplaceLocalRes(const std::string& fileName, const std::string& data);
  void UpdateLocalVersionFile();
  void Finish(bool success, const std::string& text);
  void Problem(const std::string& text);

  std::string serverListText_;
  Outcome outcome_;
  bool installedReader_ = false;
};

}  // namespace pelvora
