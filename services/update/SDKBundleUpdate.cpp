/*
 * Brings the data folder's files in step with the update server, one download at a time. Awake
 * reads the local list; startLoadBoundle fetches the server's, OnServerList queues the names whose
 * versions differ, and DownLoadRes and OnFile then call each other until the queue is empty.
 * UpdateLocalVersionFile comes last and replaces the local list only if outcome_.problems is
 * empty, so a file that failed still counts as different next time. While outcome_.kind is Running
 * further checks are refused, so each way a check ends has to change it.
 */
#include "services/update/SDKBundleUpdate.h"

#include <filesystem>

#include "core/TableSource.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/WebDownload.h"
#include "services/config/SDKData.h"
#include "services/util/SafePath.h"
#include "services/util/SecretMask.h"

namespace pelvora {
namespace {

WebLimits Limits() { return SDKData::Settings()->http.ForDownloads(); }

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

}  // namespace

void SDKBundleUpdate::Awake() {
  auto s = SDKData::Settings();
  // The address may be set with or without its closing slash; one is added when absent, so that
  // "android/" starts a new path segment.
  SERVER_RES_URL = s->updateServer.empty() ? std::string()
                                           : s->updateServer + (s->updateServer.back() == '/' ? "" : "/") + "android/";
  LOCAL_RES_PATH = s->dataFolder.empty() ? std::string() : s->dataFolder + "/res/";
  LocalBundleVersion.clear();
  ServerBundleVersion.clear();
  NeedDownFiles.clear();
  std::string content;
  std::string localFile = LOCAL_RES_PATH + std::string(VERSION_FILE);
  std::error_code ec;
  // A list in the data folder wins over the shipped one. If it exists but cannot be read, the
  // shipped list does not take its place: content stays empty, and every entry of the server's
  // list will count as different.
  if (!LOCAL_RES_PATH.empty() && std::filesystem::exists(localFile, ec)) {
    auto text = Resources::ReadFile(localFile);
    if (text) {
      content = *text;
    } else {
      Log::Error("SDKBundleUpdate: " + localFile + " cannot be read");
    }
  } else if (auto shipped = Resources::LoadText(VERSION_FILE)) {
    content = *shipped;
  }
  ParseVersionFile(content, LocalBundleVersion, 0);
  // The reader calls a static method and captures nothing, so it does not depend on this object's
  // lifetime.
  TableSource::SetReader([](const std::string& path) { return TryLoadRes(path); });
  installedReader_ = true;
}

void SDKBundleUpdate::OnDestroy() {
  if (installedReader_) TableSource::SetReader(nullptr);
}

bool SDKBundleUpdate::ParseVersionFile(const std::string& content, InsertionOrderedMap<std::string, std::string>& map,
                                       int kind) {
  // An empty text counts as read, but leaves the map, currentVersion and the parsed lists as they
  // were.
  if (content.empty()) return true;
  std::string error;
  auto list = BundleList::Parse(content, error);
  if (!list) {
    Log::Error("SDKBundleUpdate: the " + std::string(kind == 0 ? "local" : "server's") + " bundle_list: " + error);
    return false;
  }
  if (kind == 0) {
    if (list->version) currentVersion = *list->version;
  }
  for (const auto& [name, version] : list->resource) map.Set(name, version);
  if (kind == 0) {
    jdLocalFile = std::move(*list);
  } else {
    jdServerFile = std::move(*list);
  }
  return true;
}

std::string SDKBundleUpdate::startLoadBoundle(Callback callback) {
  std::string before = currentVersion;
  // Refused before anything is cleared, because the running check still uses the lists and
  // finishAction reset below.
  if (busy()) {
    Log::Error("SDKBundleUpdate: an update check is already running; this one is refused");
    if (callback) callback(false, "an update check is already running");
    return before;
  }
  // Each check compares afresh.
  ServerBundleVersion.clear();
  NeedDownFiles.clear();
  NeedUpdateLocalVersionFile = false;
  totalUpdateFileCount = 0;
  jdServerFile.reset();
  serverListText_.clear();
  outcome_ = Outcome{};
  outcome_.kind = Outcome::Kind::Running;
  finishAction = std::move(callback);
  if (SERVER_RES_URL.empty() || LOCAL_RES_PATH.empty()) {
    std::string why = SERVER_RES_URL.empty() ? "no update address is set" : "the services have no data folder";
    Log::Error("SDKBundleUpdate: " + why);
    Problem(why);
    Finish(false, why);
    return before;
  }
  std::string url = SERVER_RES_URL + std::string(VERSION_FILE);
  // The callback shares the life token, not the object, so it can tell whether the object was
  // destroyed while the download ran; `this` is used only after that test.
  auto life = Life();
  auto started = WebDownload::Get(
      url,
      [this, life](const WebRequest& r) {
        if (!life->destroyed) OnServerList(r);
      },
      Limits());
  if (!started) {
    Problem("the download facility is not available");
    Finish(false, "the download facility is not available");
  }
  return before;
}

void SDKBundleUpdate::OnServerList(const WebRequest& request) {
  if (!request.result().ok) {
    const std::string& error = request.result().error;
    Log::Error(SecretMask::Apply("SDKBundleUpdate: " + request.url() + ": " + error));
    Problem(request.url() + ": " + error);
    Finish(false, error);
    return;
  }
  // Kept as received because UpdateLocalVersionFile writes this very text to disk, including keys
  // the parser passes over.
  serverListText_ = request.result().bytes;
  if (!ParseVersionFile(serverListText_, ServerBundleVersion, 1)) {
    Problem("the server's bundle_list cannot be read");
    Finish(false, "the server's bundle_list cannot be read");
    return;
  }
  // Absent when the server sent an empty text. Each refused entry becomes a problem, so the other
  // files are still fetched but the local list will be kept.
  if (jdServerFile) {
    for (const auto& [name, why] : jdServerFile->refused) {
      Log::Error("SDKBundleUpdate: bundle_list entry \"" + SafePath::Printable(name) + "\" refused: " + why);
      Problem("\"" + SafePath::Printable(name) + "\": " + why);
    }
  }
  for (const auto& [file, version] : ServerBundleVersion) {
    const std::string* local = LocalBundleVersion.Get(file);
    // Any difference counts, not only a higher version: local "5" against the server's "4" is
    // fetched, and so is a name the local list lacks.
    if (local && *local == version) continue;
    NeedDownFiles.push_back(file);
  }
  totalUpdateFileCount = static_cast<int32_t>(NeedDownFiles.size());
  Log::Info("本次更新文件数：" + std::to_string(totalUpdateFileCount));
  NeedUpdateLocalVersionFile = totalUpdateFileCount > 0;
  DownLoadRes();
}

// Starts one download and returns; OnFile calls back here for the next. The loop goes round again
// only to skip a refused name, and an empty queue leads to UpdateLocalVersionFile, also when
// nothing differed.
void SDKBundleUpdate::DownLoadRes() {
  while (!NeedDownFiles.empty()) {
    std::string name = NeedDownFiles.front();
    NeedDownFiles.pop_front();
    std::string why;
    if (name == VERSION_FILE) {
      // Written last, from the list itself: a file of that name would take its place.
      why = "the name of the list itself";
    } else {
      SafePath::Resolve(LOCAL_RES_PATH, name, why);
    }
    // Resolve is called above only for its reason: an empty `why` lets the name through.
    // ReplaceLocalRes works out the path itself when the data has arrived.
    if (!why.empty()) {
      Log::Error("SDKBundleUpdate: file name \"" + SafePath::Printable(name) + "\" refused: " + why);
      Problem("\"" + SafePath::Printable(name) + "\": " + why);
      continue;
    }
    auto life = Life();
    auto started = WebDownload::Get(
        SERVER_RES_URL + SafePath::UrlEncodePath(name),
        [this, life, name](const WebRequest& r) {
          if (!life->destroyed) OnFile(name, r);
        },
        Limits());
    if (!started) {
      Problem("the download facility is not available");
      Finish(false, "the download facility is not available");
    }
    return;
  }
  UpdateLocalVersionFile();
}

void SDKBundleUpdate::OnFile(const std::string& name, const WebRequest& request) {
  if (!request.result().ok) {
    const std::string& error = request.result().error;
    Log::Error(SecretMask::Apply("SDKBundleUpdate: " + request.url() + ": " + error));
    Problem(request.url() + ": " + error);
    Finish(false, error);
    return;
  }
  // A file that cannot be written adds a problem, yet the remaining files are still fetched; a
  // failed download, by contrast, ends the check above.
  if (ReplaceLocalRes(name, request.result().bytes)) outcome_.fetched.push_back(name);
  DownLoadRes();
}

bool SDKBundleUpdate::ReplaceLocalRes(const std::string& fileName, const std::string& data) {
  std::string why;
  auto path = SafePath::Resolve(LOCAL_RES_PATH, fileName, why);
  if (path) {
    // The folders made on the way may be links now: resolve again once they exist.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), ec);
    path = SafePath::Resolve(LOCAL_RES_PATH, fileName, why);
  }
  if (path && SafePath::WriteReplacing(*path, data, why)) return true;
  Log::Error("e is " + why);
  Log::Error("file is " + SafePath::Printable(fileName));
  Problem("\"" + SafePath::Printable(fileName) + "\" not written: " + why);
  return false;
}

void SDKBundleUpdate::UpdateLocalVersionFile() {
  if (!outcome_.problems.empty()) {
    Log::Error("SDKBundleUpdate: the update failed; the local bundle_list is kept");
    Finish(false, Joined(outcome_.problems));
    return;
  }
  if (!NeedUpdateLocalVersionFile) {
    outcome_.kind = Outcome::Kind::UpToDate;
    outcome_.version = currentVersion;
    finishAction = nullptr;
    return;
  }
  std::string why;
  // The list goes to disk before the fields in memory change, so a failed write leaves those
  // fields on the old version.
  if (!SafePath::WriteReplacing(LOCAL_RES_PATH + std::string(VERSION_FILE), serverListText_, why)) {
    Log::Error("SDKBundleUpdate: the new bundle_list cannot be written: " + why);
    Problem("bundle_list not written: " + why);
    Finish(false, Joined(outcome_.problems));
    return;
  }
  currentVersion = jdServerFile && jdServerFile->version ? *jdServerFile->version : std::string();
  LocalBundleVersion = ServerBundleVersion;
  jdLocalFile = jdServerFile;
  Finish(true, currentVersion);
}

void SDKBundleUpdate::Problem(const std::string& text) { outcome_.problems.push_back(text); }

// Ends the check in a fixed order, state first and callback last. By then busy() is false and
// finishAction is empty, so the callback can start a new check without its state being overwritten
// here.
void SDKBundleUpdate::Finish(bool success, const std::string& text) {
  outcome_.kind = success ? Outcome::Kind::Updated : Outcome::Kind::Failed;
  outcome_.version = currentVersion;
  NeedDownFiles.clear();
  Callback f = std::move(finishAction);
  finishAction = nullptr;
  if (f) f(success, text);
}

std::optional<std::string> SDKBundleUpdate::TryLoadRes(const std::string& filePath) {
  return TableSource::Shipped(filePath);
}

std::string SDKBundleUpdate::LoadRes(const std::string& filePath) {
  auto text = TryLoadRes(filePath);
  if (!text) {
    Log::Error("SDKBundleUpdate: no shipped resource " + filePath);
    return {};
  }
  return *text;
}

}  // namespace pelvora
