#pragma once

#include "services/net/HttpAbort.h"
#include "services/net/HttpRequest.h"
#include "services/net/HttpResponse.h"

namespace pelvora {

// Sends one request and waits for the whole reply; called on worker threads, so an
// implementation must allow several calls at once. Tests put a scripted one in its place.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual HttpResponse Send(const HttpRequest& request, HttpAbort& abort) = 0;
};

}  // namespace pelvora
