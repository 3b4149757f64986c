#pragma once

#include "services/net/HttpTransport.h"

namespace pelvora {

// The transport on libcurl: http and https only, the request's time-outs and size limit, and
// an abort that ends the wait at once.
class CurlTransport final : public HttpTransport {
 public:
  HttpResponse Send(const HttpRequest& request, HttpAbort& abort) override;
};

}  // namespace pelvora
