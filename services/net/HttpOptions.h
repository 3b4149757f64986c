#pragma once

#include <cstdint>

#include "platform/WebDownload.h"

namespace pelvora {

// Limits every request of the services layer runs under.
struct HttpOptions {
  double connectTimeoutSeconds = 10;
  double totalTimeoutSeconds = 30;
  // A reply body longer than this is a failed request.
  int64_t maxReplyBytes = 4 * 1024 * 1024;
  int maxRedirects = 5;

  // The same limits for the engine's downloads (files, pictures).
  WebLimits ForDownloads() const {
    WebLimits l;
    l.connectTimeoutSeconds = connectTimeoutSeconds;
    l.totalTimeoutSeconds = totalTimeoutSeconds;
    l.maxBytes = maxReplyBytes;
    return l;
  }
};

}  // namespace pelvora
