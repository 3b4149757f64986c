/*
 * Fetches pictures and hands them to one shared callback, keeping a PNG copy of downloaded ones in
 * the data folder. Cache must come first, since it sets the callback, the host and the single
 * instance. DownLoad reads the disk for an empty address and the network otherwise, while
 * LoadTexture prefers an existing copy. A failed network request falls back to the cached copy,
 * and a result is dropped once the host that was set at the time of the request is gone.
 */
#include "services/util/CacheImage.h"

#include <filesystem>

#include "platform/DeviceInfo.h"
#include "platform/Log.h"
#include "platform/WebDownload.h"
#include "services/config/SDKData.h"
#include "services/util/SafePath.h"

namespace pelvora {
namespace {

WebLimits Limits() { return SDKData::Settings()->http.ForDownloads(); }

}  // namespace

CacheImage* CacheImage::Cache(Component* host, Event callback) {
  // Callback and host are replaced on each call, even when the instance already exists.
  cacheEvent = std::move(callback);
  mono = host ? Ref<Component>(host) : Ref<Component>();
  if (!instance_) {
    instance_ = std::make_unique<CacheImage>();
    // Read only when the instance is made, so a changed data folder takes effect after Reset and a
    // new Cache.
    instance_->path = SDKData::Settings()->dataFolder;
  }
  return instance_.get();
}

CacheImage* CacheImage::instences() { return instance_.get(); }

void CacheImage::Reset() {
  instance_.reset();
  cacheEvent = nullptr;
  mono = Ref<Component>();
}

bool CacheImage::HostAlive() { return mono.Get() != nullptr; }

// Gives the path of the cached copy, or an empty string with the reason in `why`; callers take the
// empty string as a refusal.
std::string CacheImage::CacheFile(const std::string& identifyId, std::string& why) const {
  if (!SafePath::CheckFileName(identifyId, why)) return {};
  if (path.empty()) {
    why = "the services have no data folder";
    return {};
  }
  std::string file = name;
  size_t at = file.find("{0}");
  // 3 is the length of "{0}", so the id takes the place of the whole marker.
  if (at != std::string::npos) file.replace(at, 3, identifyId);
  auto resolved = SafePath::Resolve(path, file, why);
  return resolved ? *resolved : std::string();
}

void CacheImage::DownLoad(const std::string& url, const std::string& identifyId) {
  if (!HostAlive()) return;
  if (url.empty()) {
    FromDisk(identifyId);
  } else {
    FromNetwork(url, identifyId);
  }
}

void CacheImage::LoadTexture(const std::string& url, const std::string& identifyId) {
  if (url.empty() || !HostAlive()) return;
  std::string why;
  std::string file = CacheFile(identifyId, why);
  std::error_code ec;
  if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
    FromDisk(identifyId);
  } else {
    FromNetwork(url, identifyId);
  }
}

void CacheImage::FromDisk(const std::string& identifyId) {
  std::string why;
  std::string file = CacheFile(identifyId, why);
  if (file.empty()) {
    Log::Error("CacheImage: the image id \"" + SafePath::Printable(identifyId) + "\" is refused: " + why);
    return;
  }
  // Taken now, so a later Cache with another host does not change whose life this request depends
  // on.
  std::weak_ptr<LifeToken> host = mono.LifeWeak();
  WebDownload::Get(
      "file://" + SafePath::UrlEncodePath(file),
      [host, identifyId](const WebRequest& r) {
        auto h = host.lock();
        if (!h || h->destroyed) return;
        if (!r.result().ok) {
          Log::Error("CacheImage: no cached image for " + SafePath::Printable(identifyId) + ": " + r.result().error);
          return;
        }
        std::string error;
        auto image = ImageCodec::DecodeBytes(r.result().bytes, error);
        if (!image) {
          Log::Error("CacheImage: the cached image of " + SafePath::Printable(identifyId) + " is unreadable: " + error);
          return;
        }
        if (cacheEvent) cacheEvent(identifyId, *image);
      },
      Limits());
}

void CacheImage::FromNetwork(const std::string& url, const std::string& identifyId) {
  std::string why;
  // Checked before the request so that a refused id costs no download; OnNetwork works out the
  // path again when the result arrives.
  if (CacheFile(identifyId, why).empty()) {
    Log::Error("CacheImage: the image id \"" + SafePath::Printable(identifyId) + "\" is refused: " + why);
    return;
  }
  std::weak_ptr<LifeToken> host = mono.LifeWeak();
  WebDownload::Get(
      url,
      [this, host, identifyId](const WebRequest& r) {
        auto h = host.lock();
        // After Reset this instance no longer exists. The test only compares the pointer, and
        // OnNetwork, which reads members, is called only while it still matches.
        if (!h || h->destroyed || instance_.get() != this) return;
        OnNetwork(identifyId, r);
      },
      Limits());
}

void CacheImage::OnNetwork(const std::string& identifyId, const WebRequest& request) {
  std::string why;
  std::string file = CacheFile(identifyId, why);
  std::error_code ec;
  if (!request.result().ok) {
    Log::Warning("Failed to load image: " + request.url() + ", " + request.result().error);
    if (std::filesystem::is_regular_file(file, ec)) {
      FromDisk(identifyId);
    } else {
      Log::Error("CacheImage: " + SafePath::Printable(identifyId) + " has no cached copy; nothing is cached");
    }
    return;
  }
  DeviceInfo::Reachability reach = DeviceInfo::NetworkReachability();
  if (reach == DeviceInfo::Reachability::NotReachable) return;
  Log::Info(DeviceInfo::ReachabilityName(reach));
  // Only a picture is cached and handed on: an error page or an empty body is not one.
  auto image = ImageCodec::DecodeBytes(request.result().bytes, why);
  // Stays empty when decoding or encoding fails, with the reason in `why`. The copy on disk is PNG
  // whatever format was received.
  std::optional<std::string> png;
  if (image) png = ImageCodec::EncodeAsPng(*image, why);
  if (!png || !SafePath::WriteReplacing(file, *png, why)) {
    Log::Error("1111");
    Log::Error("CacheImage: " + request.url() + ": " + why + "; nothing is cached");
    return;
  }
  // Reached only once the copy is written; the callback gets the picture already decoded, without
  // reading the file back.
  if (cacheEvent) cacheEvent(identifyId, *image);
}

}  // namespace pelvora
