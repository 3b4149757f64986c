/*
 * Builds, sends and logs the HTTP requests of the services, and makes random identifiers. A
 * blocking call builds an HttpRequest, then Perform hands it to the current transport, turns a
 * failure into the empty text and repairs the UTF-8 of a good reply. The asynchronous calls do the
 * same inside StartWorker, which keeps the request's abort in a registry so that AbortAll can end
 * it and wait for it. Transport and options are process-wide under one mutex; the registry has its
 * own.
 */
#include "services/net/HttpUtils.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <random>
#include <set>

#include "platform/BackgroundThreads.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "services/net/CurlTransport.h"
#include "services/util/SecretMask.h"

namespace pelvora {
namespace {

// Requests in flight, shared with their workers so that it outlives whoever ends first.
struct InFlightRegistry {
  std::mutex mutex;
  std::condition_variable idle;
  // Each entry stays until its worker's callback has returned, so an empty set means no such
  // callback is still running.
  std::set<std::shared_ptr<HttpAbort>> requests;
};

struct Shared {
  std::mutex mutex;
  std::shared_ptr<HttpTransport> transport;
  HttpOptions options;
  // The pointer is never replaced, so it is read without the mutex, which guards only transport
  // and options.
  std::shared_ptr<InFlightRegistry> registry = std::make_shared<InFlightRegistry>();
};

Shared& State() {
  static Shared* state = new Shared();  // never destroyed: detached workers may outlive exit
  return *state;
}

std::shared_ptr<HttpTransport> CurrentTransport() {
  Shared& s = State();
  std::lock_guard lock(s.mutex);
  // Made on first use, and again after SetTransport(nullptr). The caller gets a shared copy, so a
  // request under way keeps its transport when another is set.
  if (!s.transport) s.transport = std::make_shared<CurlTransport>();
  return s.transport;
}

// Replaces invalid UTF-8 sequences by U+FFFD, as a UTF-8 decoder of the reply would.
std::string ValidUtf8(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  auto cont = [&](size_t k) { return k < in.size() && (static_cast<unsigned char>(in[k]) & 0xC0) == 0x80; };
  while (i < in.size()) {
    auto c = static_cast<unsigned char>(in[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      len = 1;
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    }
    bool ok = len > 0;
    for (size_t k = 1; ok && k < len; ++k) {
      ok = cont(i + k);
      if (ok) cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are invalid too.
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
               (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) {
      ok = false;
    }
    if (ok) {
      out.append(in, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a valid character right after a broken one is kept; C0 80, an
      // overlong form, becomes two U+FFFD.
      ++i;
    }
  }
  return out;
}

// Sends and turns every failure into the empty text with the error line `failure`.
std::string Perform(const HttpRequest& request, HttpAbort& abort, std::string_view failure) {
  HttpResponse r = CurrentTransport()->Send(request, abort);
  std::string why;
  // A redirect that was not followed counts as a failure here, like any other status outside 200
  // to 299. The size is checked again because a transport other than the libcurl one may not
  // enforce it.
  if (!r.completed) {
    why = r.error.empty() ? "no reply" : r.error;
  } else if (r.status < 200 || r.status > 299) {
    why = "status " + std::to_string(r.status);
  } else if (static_cast<int64_t>(r.body.size()) > request.options.maxReplyBytes) {
    why = "the reply is longer than " + std::to_string(request.options.maxReplyBytes) + " bytes";
  }
  if (!why.empty()) {
    Log::Error(failure);
    Log::Warning(SecretMask::Apply("HTTP request failed: " + why + " (" + request.url + ")"));
    return {};
  }
  return ValidUtf8(r.body);
}

HttpRequest GetRequest(const std::string& address) {
  HttpRequest req;
  req.method = "GET";
  req.url = address;
  req.headers = {{"Content-Type", "text/html;charset=UTF-8;"}};
  req.options = HttpUtils::Options();
  return req;
}

HttpRequest PostRequest(const std::string& url, std::string body) {
  HttpRequest req;
  req.method = "POST";
  req.url = url;
  req.http10 = true;
  req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  req.body = std::move(body);
  req.options = HttpUtils::Options();
  return req;
}

std::string WithQuery(const std::string& url, const HttpParams& params) {
  // The url must not have a query of its own, as a "?" is added whenever there are parameters.
  return params.empty() ? url : url + "?" + HttpUtils::GetDicStringFormat(params);
}

// Runs `work` on a detached worker registered as in flight; `work` gets the request's abort.
void StartWorker(std::function<void(HttpAbort&)> work) {
  auto registry = State().registry;
  auto abort = std::make_shared<HttpAbort>();
  {
    std::lock_guard lock(registry->mutex);
    // Registered before the worker starts, so an AbortAll called right after this function returns
    // already finds it.
    registry->requests.insert(abort);
  }
  BackgroundThreads::Run([registry, abort, work = std::move(work)] {
    // Runs without the registry lock held, so a callback may start further requests. A callback
    // that called AbortAll would wait for its own entry and use up the whole waitSeconds.
    work(*abort);
    std::lock_guard lock(registry->mutex);
    registry->requests.erase(abort);
    registry->idle.notify_all();
  });
}

constexpr int64_t kTicksAtUnixEpoch = 621355968000000000LL;
constexpr char kHexUpper[] = "0123456789ABCDEF";

}  // namespace

std::string HttpUtils::FormEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      // Both digits are written even for small bytes: a line feed gives %0A, and é, two bytes in
      // UTF-8, gives %C3%A9.
      out += '%';
      out += kHexUpper[c >> 4];
      out += kHexUpper[c & 0x0F];
    }
  }
  return out;
}

std::string HttpUtils::GetDicStringFormat(const HttpParams& paramsDic) {
  std::string out;
  for (const auto& [key, value] : paramsDic) {
    if (!out.empty()) out += '&';
    out += FormEncode(key);
    out += '=';
    out += FormEncode(value);
  }
  return out;
}

std::string HttpUtils::KeysOnly(const HttpParams& paramsDic) {
  std::string out;
  for (const auto& [key, value] : paramsDic) {
    if (!out.empty()) out += '&';
    out += FormEncode(key);
    out += "=\u2026";
  }
  return out;
}

std::string HttpUtils::HttpGet(const std::string& url, const HttpParams& paramsDic) {
  std::string address = WithQuery(url, paramsDic);
  Log::Info(SecretMask::Apply("HttpGet URL:" + address));
  // This abort is local and not in the registry: AbortAll does not reach a blocking call, which
  // ends with its reply, a failure or a time-out.
  HttpAbort abort;
  return Perform(GetRequest(address), abort, "网络异常(HttpGet)");
}

std::string HttpUtils::HttpPost_Dic(const std::string& url, const HttpParams& paramsDic) {
  std::string body = GetDicStringFormat(paramsDic);
  Log::Info(SecretMask::Apply("发送请求信息:" + body));
  HttpAbort abort;
  return Perform(PostRequest(url, std::move(body)), abort, "网络异常(HttpPost_Dic)");
}

void HttpUtils::AsyncHttpGet(const std::string& url, const HttpParams& paramsDic, Callback callback) {
  // Built on the caller's thread: parameters and options are fixed here and a later SetOptions
  // does not change this request, while the transport is picked on the worker when it sends.
  HttpRequest req = GetRequest(WithQuery(url, paramsDic));
  StartWorker([req = std::move(req), callback = std::move(callback)](HttpAbort& abort) {
    std::string reply = Perform(req, abort, "网络异常(HttpGet)");
    if (callback) callback(reply);
  });
}

void HttpUtils::AsyncHttoPost(const std::string& url, const HttpParams& paramsDic, Callback callback,
                              BodyLog bodyLog) {
  std::string body = GetDicStringFormat(paramsDic);
  Log::Info(SecretMask::Apply("发送请求信息:" + (bodyLog == BodyLog::Full ? body : KeysOnly(paramsDic))));
  HttpRequest req = PostRequest(url, std::move(body));
  StartWorker([req = std::move(req), callback = std::move(callback)](HttpAbort& abort) {
    std::string reply = Perform(req, abort, "网络异常(HttpPost_Dic)");
    if (callback) callback(reply);
  });
}

void HttpUtils::AsyncUploadFile(const std::string& url, const std::string& path, const std::string& fileName,
                                Callback callback) {
  HttpOptions options = Options();
  StartWorker([url, path, fileName, options, callback = std::move(callback)](HttpAbort& abort) {
    // Read on the worker, so the file must still be there after this call has returned. If it
    // cannot be read nothing is sent, but the callback still runs with the empty text.
    auto content = Resources::ReadFile(path);
    std::string reply;
    if (!content) {
      Log::Error("网络异常(HttpPost_File)");
      Log::Warning("HTTP upload failed: cannot read " + path);
    } else {
      std::string boundary = NewBoundary(*content);
      HttpRequest req;
      req.method = "POST";
      req.url = url;
      req.cookies = true;
      req.followRedirects = true;
      req.headers = {{"Content-Type", "multipart/form-data;charset=utf-8;boundary=" + boundary}};
      req.body = MultipartBody(boundary, fileName, *content);
      req.options = options;
      reply = Perform(req, abort, "网络异常(HttpPost_File)");
    }
    if (callback) callback(reply);
  });
}

std::string HttpUtils::SafeFileName(std::string_view fileName) {
  std::string out;
  for (char ch : fileName) {
    auto c = static_cast<unsigned char>(ch);
    // The percent sign is escaped too, so a name that already holds %22 becomes %2522 and is not
    // taken for an escaped quote. Bytes from 0x80 up pass unchanged, which keeps UTF-8 names.
    if (c < 0x20 || c == 0x7F || c == '"' || c == '\\' || c == '%') {
      out += '%';
      out += kHexUpper[c >> 4];
      out += kHexUpper[c & 0x0F];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string HttpUtils::MultipartBody(std::string_view boundary, std::string_view fileName, std::string_view content) {
  std::string body;
  body.reserve(content.size() + boundary.size() * 2 + 160);
  body += "\r\n--";
  body += boundary;
  body += "\r\n";
  body += "Content-Disposition:form-data;name=\"file\";filename=\"";
  body += SafeFileName(fileName);
  body += "\"\r\nContent-Type:application/octet-stream\r\n\r\n";
  body += content;
  body += "\r\n--";
  body += boundary;
  body += "--\r\n";
  return body;
}

std::string HttpUtils::NewBoundary(std::string_view content) {
  std::random_device device;
  for (;;) {
    std::string boundary;
    for (int i = 0; i < 8; ++i) {
      uint32_t v = device();
      for (int k = 0; k < 4; ++k) boundary += kHexUpper[(v >> (k * 4)) & 0x0F];
    }
    if (content.find(boundary) == std::string_view::npos) return boundary;
  }
}

std::vector<uint8_t> HttpUtils::SaveImage(const std::string& path) {
  auto content = Resources::ReadFile(path);
  if (!content) {
    Log::Error("SaveImage: cannot read " + path);
    return {};
  }
  return std::vector<uint8_t>(content->begin(), content->end());
}

std::array<uint8_t, 16> HttpUtils::NewGuid() {
  std::random_device device;
  std::array<uint8_t, 16> g{};
  for (size_t i = 0; i < g.size(); i += 4) {
    uint32_t v = device();
    for (size_t k = 0; k < 4; ++k) g[i + k] = static_cast<uint8_t>(v >> (k * 8));
  }
  // A version-4 (random) GUID in the byte order a GUID is stored in.
  g[7] = static_cast<uint8_t>((g[7] & 0x0F) | 0x40);
  g[8] = static_cast<uint8_t>((g[8] & 0x3F) | 0x80);
  return g;
}

int64_t HttpUtils::LocalTicks() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  int64_t micros = duration_cast<microseconds>(now.time_since_epoch()).count();
  // The zone offset is added in microseconds, then the sum is scaled to ticks: UTC+8 adds 28800 s,
  // or 288000000000 ticks. The result is a multiple of 10, since the clock is read in
  // microseconds.
  return kTicksAtUnixEpoch + (micros + static_cast<int64_t>(local.tm_gmtoff) * 1000000) * 10;
}

std::string HttpUtils::GuidTo16String(const std::array<uint8_t, 16>& guid, int64_t ticks) {
  uint64_t product = 1;
  // One is added so that a zero byte does not wipe out the product; overflow wraps modulo 2^64, as
  // unsigned arithmetic defines. Sixteen bytes of 1 give 65536, and with ticks of 1 the text is
  // "ffff".
  for (uint8_t b : guid) product *= static_cast<uint64_t>(b) + 1;
  uint64_t value = product - static_cast<uint64_t>(ticks);
  char buf[17];
  std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(value));
  return buf;
}

int64_t HttpUtils::GuidToLongID(const std::array<uint8_t, 16>& guid) {
  uint64_t v = 0;
  // Byte 7 ends up highest and byte 0 lowest; bytes 8 to 15 are not used. With 1, 2 and then zeros
  // the result is 0x0201, or 513.
  for (int i = 7; i >= 0; --i) v = (v << 8) | guid[static_cast<size_t>(i)];
  return static_cast<int64_t>(v);
}

std::string HttpUtils::GuidTo16String() { return GuidTo16String(NewGuid(), LocalTicks()); }
// NewGuid sets the high half of byte 7 to 4, so the sign bit is clear and the identifier is
// positive.
int64_t HttpUtils::GuidToLongID() { return GuidToLongID(NewGuid()); }

void HttpUtils::SetTransport(std::shared_ptr<HttpTransport> transport) {
  Shared& s = State();
  std::lock_guard lock(s.mutex);
  s.transport = std::move(transport);
}

void HttpUtils::SetOptions(const HttpOptions& options) {
  Shared& s = State();
  std::lock_guard lock(s.mutex);
  s.options = options;
}

HttpOptions HttpUtils::Options() {
  Shared& s = State();
  std::lock_guard lock(s.mutex);
  return s.options;
}

bool HttpUtils::AbortAll(double waitSeconds) {
  auto registry = State().registry;
  std::unique_lock lock(registry->mutex);
  // The registry lock is held while the wakers run, so a waker must not take it.
  for (const auto& r : registry->requests) r->Abort();
  // The wait releases the lock, which lets workers remove their entries. A request started
  // meanwhile is not aborted but is still waited for.
  return registry->idle.wait_for(lock, std::chrono::duration<double>(waitSeconds),
                                 [&] { return registry->requests.empty(); });
}

int HttpUtils::InFlight() {
  auto registry = State().registry;
  std::lock_guard lock(registry->mutex);
  return static_cast<int>(registry->requests.size());
}

}  // namespace pelvora
