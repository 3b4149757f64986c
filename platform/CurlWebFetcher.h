#pragma once

#include "platform/WebDownload.h"

namespace pelvora {

// The download facility's fetcher on libcurl: http, https and file addresses, redirects
// followed (up to five, never to a file address), the limits of the request.
class CurlWebFetcher : public WebFetcher {
 public:
  WebResult Fetch(const std::string& url, const WebLimits& limits, const std::atomic<bool>& cancelled) override;
};

}  // namespace pelvora
