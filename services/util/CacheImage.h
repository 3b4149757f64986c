#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/ImageCodec.h"
#include "platform/Ref.h"

namespace pelvora {

class WebRequest;

// Downloads pictures with a cache on disk: "{id}.png" in the data folder. A picture that loads
// goes to the one shared callback (the last Cache caller's). A download that fails falls back
// to the cached copy; without one, and for anything that is no picture (an error page, an
// empty body), nothing is cached and nothing is handed on. Picture ids are plain file names.
class CacheImage {
 public:
  using Event = std::function<void(const std::string& identifyId, const DecodedImage& image)>;

  // The data folder and the file-name pattern.
  std::string path;
  std::string name = "{0}.png";

  // Keeps `host` (whose life bounds the loads) and `callback` as the shared settings, replacing
  // earlier ones, and answers the shared instance.
  static CacheImage* Cache(Component* host, Event callback);
  static CacheImage* instences();
  // Forgets the instance and the shared settings.
  static void Reset();

  // Loads `identifyId`: an empty url from the cache, any other from the network. Nothing when no
  // host is set.
  void DownLoad(const std::string& url, const std::string& identifyId);
  // Nothing for an empty url; the cached copy when there is one; otherwise from the network.
  void LoadTexture(const std::string& url, const std::string& identifyId);

  // The cache file of an id; empty, with the reason, for an id that is no plain file name.
  std::string CacheFile(const std::string& identifyId, std::string& why) const;

 private:
  void FromDisk(const std::string& identifyId);
  void FromNetwork(const std::string& url, const std::string& identifyId);
  void OnNetwork(const std::string& identifyId, const WebRequest& request);
  static bool HostAlive();

  static inline std::unique_ptr<CacheImage> instance_;
  static inline Event cacheEvent;
  static inline Ref<Component> mono;
};

}  // namespace pelvora
