#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/net/HttpOptions.h"
#include "services/net/HttpTransport.h"
#include "services/util/InsertionOrderedMap.h"

namespace pelvora {

// Request parameters; their order on the wire is the order the caller inserted them.
using HttpParams = InsertionOrderedMap<std::string, std::string>;

// The small HTTP layer of the services: blocking GET and form POST, their variants on a worker
// thread of their own, a multipart upload and identifier generators. Every failure is the
// empty text, never an error value. Worker callbacks run on the worker: callers only queue
// their result on UFThreadLoom from there.
class HttpUtils {
 public:
  using Callback = std::function<void(const std::string&)>;
  // How a POST body appears in the log: whole, or its keys only (for bodies that carry device
  // identifiers or crash texts).
  enum class BodyLog { Full, KeysOnly };

  // key=value pairs joined by "&", each side form-encoded as UTF-8 (space as "+").
  static std::string GetDicStringFormat(const HttpParams& paramsDic);
  static std::string FormEncode(std::string_view text);

  static std::string HttpGet(const std::string& url, const HttpParams& paramsDic = {});
  static std::string HttpPost_Dic(const std::string& url, const HttpParams& paramsDic);
  static void AsyncHttpGet(const std::string& url, const HttpParams& paramsDic, Callback callback);
  static void AsyncHttoPost(const std::string& url, const HttpParams& paramsDic, Callback callback,
                            BodyLog bodyLog = BodyLog::Full);
  // "key1=…&key2=…": the keys of a body in order, every value left out.
  static std::string KeysOnly(const HttpParams& paramsDic);
  // Uploads the file at `path` as the multipart form field "file" named `fileName`.
  static void AsyncUploadFile(const std::string& url, const std::string& path, const std::string& fileName,
                              Callback callback);

  // The whole content of a file; empty when it cannot be read.
  static std::vector<uint8_t> SaveImage(const std::string& path);

  static std::string GuidTo16String();
  static int64_t GuidToLongID();
  // The same from a given GUID and moment, for callers that need them reproducible.
  static std::string GuidTo16String(const std::array<uint8_t, 16>& guid, int64_t ticks);
  static int64_t GuidToLongID(const std::array<uint8_t, 16>& guid);
  static std::array<uint8_t, 16> NewGuid();
  // The local time in 100-nanosecond units since 0001-01-01.
  static int64_t LocalTicks();

  // The multipart body of one file part under `boundary`.
  static std::string MultipartBody(std::string_view boundary, std::string_view fileName, std::string_view content);
  // A file name that cannot break out of its quoted header value: quotes, control characters
  // and backslashes are percent-escaped.
  static std::string SafeFileName(std::string_view fileName);
  // A random boundary that does not occur in `content`.
  static std::string NewBoundary(std::string_view content);

  // The transport every request goes through; null puts libcurl back.
  static void SetTransport(std::shared_ptr<HttpTransport> transport);
  static void SetOptions(const HttpOptions& options);
  static HttpOptions Options();

  // Ends every request in flight (their callbacks get the empty text) and waits up to
  // `waitSeconds` for their workers to finish; true when none is left. Called at quit.
  static bool AbortAll(double waitSeconds = 1.0);
  static int InFlight();
};

}  // namespace pelvora
