#pragma once

#include <string>

namespace pelvora {

// What the transport got back. `completed` is false when no whole reply arrived (no
// connection, time-out, abort, a reply over the size limit, a broken or garbled reply);
// `error` then says why.
struct HttpResponse {
  bool completed = false;
  long status = 0;
  std::string body;
  std::string error;
};

}  // namespace pelvora
