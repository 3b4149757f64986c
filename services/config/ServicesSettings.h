#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/net/HttpOptions.h"
#include "services/util/InsertionOrderedMap.h"

namespace pelvora {

// Hosts, keys and tunables of the services layer, read from the settings file
// "Configs/Services.json" (placeholders in the repository; a release build ships its own).
// Nothing of this lives in source.
struct ServicesSettings {
  // The local advertising network's simulated timings, in seconds of game time.
  struct LocalAds {
    double loadSeconds = 2;
    double reloadSeconds = 2;
    double interstitialCloseDelaySeconds = 3;
    double rewardedSeconds = 15;
  };
  // The local analytics writer: file rotation and how often buffered lines reach the disk.
  struct LocalAnalytics {
    int64_t maxFileBytes = 1024 * 1024;
    int keepFiles = 3;
    int flushLines = 20;
    double flushSeconds = 2;
  };

  // scheme://host:port of the parameter server and of the backend (the paths are fixed).
  std::string parameterServer;
  std::string backend;
  // Base address of the resource-update server, path included.
  std::string updateServer;
  std::string appId;
  std::string teamId;
  std::string packageName;
  std::string taviKey;
  std::string umengKeyAndroid;
  std::string umengKeyIos;
  // Store addresses, keys and secrets of services without adapter, by their setting name.
  InsertionOrderedMap<std::string, std::string> otherKeys;
  HttpOptions http;
  LocalAds localAds;
  LocalAnalytics localAnalytics;
  // Where the services keep their files (analytics); given at start, not read from the file.
  std::string dataFolder;
  // Seconds the facade waits for a rewarded video's outcome before it reports failure.
  double videoCallbackTimeoutSeconds = 180;

  static constexpr std::string_view kResourceName = "Configs/Services";

  // Parses the settings file; nothing, with the reason in `error`, for a file that is not
  // JSON, lacks a required text or holds a value of the wrong type or range. Keys of the
  // wrong form (a key that is not hexadecimal, say) are kept and listed in `warnings`.
  static std::optional<ServicesSettings> Parse(std::string_view text, std::string& error,
                                               std::vector<std::string>* warnings = nullptr);
  // The shipped file; a missing or broken file is logged and gives settings whose addresses
  // are empty (every request then fails at once) and whose keys are empty.
  static ServicesSettings Load();

  // The same settings with scheme, host and port of the parameter, backend and update
  // addresses replaced by `origin` ("http://127.0.0.1:9000"); paths stay. Nothing, with the
  // reason, when `origin` is not an http or https origin.
  std::optional<ServicesSettings> WithOrigin(std::string_view origin, std::string& error) const;
  // `address` with its scheme, host and port replaced; nothing when either is malformed.
  static std::optional<std::string> ReplaceOrigin(std::string_view address, std::string_view origin);

  // Every key and secret held, for masking in log lines.
  std::vector<std::string> Secrets() const;
};

}  // namespace pelvora
