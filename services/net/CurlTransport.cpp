/*
 * Runs one HTTP request to its end on the calling thread, with a libcurl easy handle driven
 * through a multi handle so that the wait can be interrupted. Write collects the body under the
 * size limit, Progress lets libcurl notice an abort, and the loop in Send performs, reads finished
 * messages and polls in turn. The handles and the sink belong to the one call, so concurrent calls
 * do not share them.
 */
#include "services/net/CurlTransport.h"

#include "platform/CurlLibrary.h"

namespace pelvora {
namespace {

struct Sink {
  std::string body;
  int64_t limit = 0;
  bool overflow = false;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  // Checked before appending, so the body never exceeds the limit: with a limit of 10 and 8 bytes
  // held, 2 more are kept but 3 end the transfer.
  if (static_cast<int64_t>(sink->body.size() + n) > sink->limit) {
    sink->overflow = true;
    return 0;  // ends the transfer with a write error
  }
  sink->body.append(data, n);
  return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<HttpAbort*>(user)->Aborted() ? 1 : 0;
}

// Adding 0.5 rounds to the nearest millisecond instead of cutting off: 0.0296 s gives 30, not 29.
long Milliseconds(double seconds) { return static_cast<long>(seconds * 1000.0 + 0.5); }

}  // namespace

HttpResponse CurlTransport::Send(const HttpRequest& request, HttpAbort& abort) {
  HttpResponse response;
  if (abort.Aborted()) {
    response.error = "aborted";
    return response;
  }
  const CurlLibrary* c = CurlLibrary::Get(response.error);
  if (!c) return response;
  CURL* easy = c->easy_init();
  CURLM* multi = c->multi_init();
  if (!easy || !multi) {
    if (easy) c->easy_cleanup(easy);
    if (multi) c->multi_cleanup(multi);
    response.error = "the HTTP client could not start";
    return response;
  }

  Sink sink;
  sink.limit = request.options.maxReplyBytes;
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) headers = c->slist_append(headers, (name + ": " + value).c_str());
  bool post = request.method == "POST";
  // curl would otherwise announce larger bodies with "Expect: 100-continue" and wait.
  if (post) headers = c->slist_append(headers, "Expect:");

  c->easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  c->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  c->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  c->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  c->easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(request.options.maxRedirects));
  c->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request.options.connectTimeoutSeconds));
  c->easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(request.options.totalTimeoutSeconds));
  c->easy_setopt(easy, CURLOPT_HTTP_VERSION, request.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  if (post) {
    c->easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the request must outlive the transfer; the
    // explicit size lets the body hold zero bytes.
    c->easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    c->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else if (request.method != "GET") {
    c->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (headers) c->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (request.cookies) c->easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  c->easy_setopt(easy, CURLOPT_WRITEFUNCTION, Write);
  c->easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
  // Without this libcurl leaves the progress function uncalled.
  c->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  c->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Progress);
  c->easy_setopt(easy, CURLOPT_XFERINFODATA, &abort);

  c->multi_add_handle(multi, easy);
  abort.SetWaker([c, multi] { c->multi_wakeup(multi); });
  CURLcode result = CURLE_OK;
  bool finished = false;
  while (!finished) {
    int running = 0;
    if (c->multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = c->multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        result = msg->data.result;
        finished = true;
      }
    }
    if (finished) break;
    // An abort that came before the waker was set is caught here, ahead of the poll.
    if (abort.Aborted()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    c->multi_poll(multi, nullptr, 0, 200, nullptr);
  }
  // SetWaker waits for a waker call already running, so no wakeup can reach the multi handle after
  // it is freed below.
  abort.SetWaker(nullptr);

  if (finished && result == CURLE_OK) {
    // This means a whole reply of any status, a 404 included; judging the status is left to the
    // caller.
    response.completed = true;
    c->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(sink.body);
  } else if (sink.overflow) {
    response.error = "the reply is longer than " + std::to_string(sink.limit) + " bytes";
  } else if (abort.Aborted()) {
    response.error = "aborted";
  } else {
    response.error = c->easy_strerror(result);
  }
  c->multi_remove_handle(multi, easy);
  c->easy_cleanup(easy);
  c->multi_cleanup(multi);
  // Freed after the easy handle, which refers to this list without a copy.
  c->slist_free_all(headers);
  return response;
}

}  // namespace pelvora
