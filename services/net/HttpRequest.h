#pragma once

#include <string>
#include <utility>
#include <vector>

#include "services/net/HttpOptions.h"

namespace pelvora {

// One request as the transport sends it.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  bool http10 = false;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool followRedirects = true;
  // Keep cookies in a new, empty store of this request's own.
  bool cookies = false;
  HttpOptions options;
};

}  // namespace pelvora
