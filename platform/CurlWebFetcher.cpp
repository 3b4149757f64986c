/*
 * Downloads one address into memory with a blocking libcurl transfer on the calling thread. Fetch
 * shares a Transfer on its stack with two callbacks: Write collects the body and enforces the size
 * limit, Progress watches the cancel flag. Either can stop the transfer, and Fetch then works out
 * the reason from the flags they share.
 */
#include "platform/CurlWebFetcher.h"

#include "platform/CurlLibrary.h"

namespace pelvora {
namespace {

struct Transfer {
  std::string body;
  int64_t limit = 0;
  bool overflow = false;
  const std::atomic<bool>* cancelled = nullptr;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // A body of exactly the limit still passes. With a limit of 10 and 8 bytes held, a chunk of 2 is
  // taken, while one of 3 is refused whole.
  if (static_cast<int64_t>(t->body.size() + n) > t->limit) {
    t->overflow = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

// A nonzero return makes libcurl abort the transfer.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

long Milliseconds(double seconds) { return static_cast<long>(seconds * 1000.0 + 0.5); }

}  // namespace

WebResult CurlWebFetcher::Fetch(const std::string& url, const WebLimits& limits, const std::atomic<bool>& cancelled) {
  WebResult result;
  const CurlLibrary* c = CurlLibrary::Get(result.error);
  if (!c) return result;
  CURL* easy = c->easy_init();
  if (!easy) {
    result.error = "the download could not start";
    return result;
  }
  Transfer t;
  t.limit = limits.maxBytes;
  t.cancelled = &cancelled;
  // A file transfer has no HTTP status, so it is judged by the curl code alone.
  bool isFile = url.rfind("file:", 0) == 0;
  c->easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Stops libcurl from using signals for timeouts, which is unsuitable with several threads.
  c->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  c->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  c->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  c->easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  c->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits.connectTimeoutSeconds));
  c->easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(limits.totalTimeoutSeconds));
  c->easy_setopt(easy, CURLOPT_WRITEFUNCTION, Write);
  c->easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  // Progress is called only when this option is off.
  c->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  c->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Progress);
  c->easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  CURLcode code = c->easy_perform(easy);
  if (code == CURLE_OK) {
    c->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    if (isFile || (result.status >= 200 && result.status <= 299)) {
      result.ok = true;
      result.bytes = std::move(t.body);
    } else {
      // An HTTP error such as 404 still ends with CURLE_OK, so it is caught here and its body is
      // dropped.
      result.error = "HTTP status " + std::to_string(result.status);
    }
  } else if (t.overflow) {
    result.error = "the download is longer than " + std::to_string(t.limit) + " bytes";
  } else if (cancelled) {
    result.error = "cancelled";
  } else {
    result.error = c->easy_strerror(code);
  }
  c->easy_cleanup(easy);
  return result;
}

}  // namespace pelvora
