/*
 * Turns the settings file's JSON into a checked ServicesSettings and derives variants from it.
 * Load fetches the text and hands it to Parse, which works through required texts, addresses,
 * other keys and number sections in that order and stops at the first error. The address checks
 * rest on SplitAddress, which also serves WithOrigin and ReplaceOrigin when they swap the host
 * part. Failure is an empty optional plus, in Parse and WithOrigin, a reason text; only Load turns
 * it into default settings.
 */
#include "services/config/ServicesSettings.h"

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

using Json = nlohmann::json;

struct Address {
  std::string origin;  // scheme://host[:port]
  std::string rest;    // path, query and fragment; may be empty
};

// Splits an http or https address into its origin and the rest.
std::optional<Address> SplitAddress(std::string_view text) {
  size_t sep = text.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  std::string_view scheme = text.substr(0, sep);
  if (scheme != "http" && scheme != "https") return std::nullopt;
  size_t hostStart = sep + 3;
  size_t end = text.find_first_of("/?#", hostStart);
  std::string_view authority =
      text.substr(hostStart, end == std::string_view::npos ? std::string_view::npos : end - hostStart);
  // An '@' would mean a user part before the host, which an origin here may not carry.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  std::string_view host = authority;
  std::string_view port;
  // A bracketed IPv6 host contains colons itself, so the port is looked for after the closing
  // bracket only.
  if (authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty() || host == "[]") return std::nullopt;
  for (char c : host) {
    // The cast keeps bytes above 127 from counting as negative, and so as control characters,
    // where char is signed.
    if (static_cast<unsigned char>(c) <= ' ' || c == '\\') return std::nullopt;
  }
  if (authority.find(':') != std::string_view::npos && authority.front() != '[' && port.empty()) return std::nullopt;
  if (!port.empty()) {
    // At most five digits keep std::stoi within int; 70000 passes this test and falls to the range
    // check below.
    if (port.size() > 5) return std::nullopt;
    for (char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    if (std::stoi(std::string(port)) > 65535) return std::nullopt;
  }
  Address a;
  a.origin = std::string(text.substr(0, hostStart + authority.size()));
  a.rest = end == std::string_view::npos ? std::string() : std::string(text.substr(end));
  return a;
}

// Capitals fail: with length 2, "ab" is accepted and "AB" is not.
bool IsHex(std::string_view s, size_t length) {
  if (s.size() != length) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool IsDigits(std::string_view s, size_t length) {
  if (s.size() != length) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Reads a required text member; false with the reason otherwise.
bool RequiredText(const Json& j, const char* key, std::string& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) {
    error = std::string("\"") + key + "\" must be a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// Reads an optional positive number into `out`; false with the reason when present but wrong.
template <class T>
bool OptionalPositive(const Json& j, const char* key, T& out, std::string& error) {
  auto it = j.find(key);
  // An absent key leaves the default in place; an explicit null counts as present and fails.
  if (it == j.end()) return true;
  // An integer target needs a JSON integer, so 2.0 is refused for an int field but accepted for a
  // double.
  bool ok = std::is_integral_v<T> ? it->is_number_integer() : it->is_number();
  if (ok) {
    double v = it->get<double>();
    ok = v > 0 && v < 1e12;
  }
  if (!ok) {
    error = std::string("\"") + key + "\" must be a positive " + (std::is_integral_v<T> ? "integer" : "number");
    return false;
  }
  out = it->get<T>();
  return true;
}

// Three outcomes: an absent key gives true with a null `out`, an object gives true with a pointer
// into `j`, valid only while `j` lives unchanged, and anything else gives false.
bool OptionalObject(const Json& j, const char* key, const Json*& out, std::string& error) {
  out = nullptr;
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_object()) {
    error = std::string("\"") + key + "\" must be an object";
    return false;
  }
  out = &*it;
  return true;
}

}  // namespace

std::optional<ServicesSettings> ServicesSettings::Parse(std::string_view text, std::string& error,
                                                        std::vector<std::string>* warnings) {
  // With exceptions off, a syntax error comes back as a discarded value instead of a throw.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  if (!j.is_object()) {
    error = "the file must hold one JSON object";
    return std::nullopt;
  }
  ServicesSettings s;
  // The || chain stops at the first failure, so `error` names that member. An empty text passes
  // here; for the three addresses SplitAddress refuses it afterwards.
  if (!RequiredText(j, "parameterServer", s.parameterServer, error) || !RequiredText(j, "backend", s.backend, error) ||
      !RequiredText(j, "updateServer", s.updateServer, error) || !RequiredText(j, "appId", s.appId, error) ||
      !RequiredText(j, "teamId", s.teamId, error) || !RequiredText(j, "packageName", s.packageName, error) ||
      !RequiredText(j, "taviKey", s.taviKey, error) || !RequiredText(j, "umengKeyAndroid", s.umengKeyAndroid, error) ||
      !RequiredText(j, "umengKeyIos", s.umengKeyIos, error)) {
    return std::nullopt;
  }
  for (auto [key, value] : {std::pair{"parameterServer", &s.parameterServer}, std::pair{"backend", &s.backend}}) {
    auto a = SplitAddress(*value);
    if (!a || !(a->rest.empty() || a->rest == "/")) {
      error = std::string("\"") + key + "\" must be an address without path, like http://host:port";
      return std::nullopt;
    }
    *value = a->origin;
  }
  // Only checked, not rewritten, because this address keeps its path.
  if (!SplitAddress(s.updateServer)) {
    error = "\"updateServer\" must be an http or https address";
    return std::nullopt;
  }

  const Json* other = nullptr;
  if (!OptionalObject(j, "otherKeys", other, error)) return std::nullopt;
  if (other) {
    for (auto it = other->begin(); it != other->end(); ++it) {
      if (!it->is_string()) {
        error = "\"otherKeys\": \"" + it.key() + "\" must be a text";
        return std::nullopt;
      }
      s.otherKeys.Set(it.key(), it->get<std::string>());
    }
  }
  const Json* http = nullptr;
  const Json* ads = nullptr;
  const Json* analytics = nullptr;
  if (!OptionalObject(j, "http", http, error) || !OptionalObject(j, "localAdNetwork", ads, error) ||
      !OptionalObject(j, "localAnalytics", analytics, error)) {
    return std::nullopt;
  }
  // An absent section leaves its defaults; a present one may still leave out single keys.
  if (http && (!OptionalPositive(*http, "connectTimeoutSeconds", s.http.connectTimeoutSeconds, error) ||
               !OptionalPositive(*http, "totalTimeoutSeconds", s.http.totalTimeoutSeconds, error) ||
               !OptionalPositive(*http, "maxReplyBytes", s.http.maxReplyBytes, error) ||
               !OptionalPositive(*http, "maxRedirects", s.http.maxRedirects, error))) {
    return std::nullopt;
  }
  if (ads &&
      (!OptionalPositive(*ads, "loadSeconds", s.localAds.loadSeconds, error) ||
       !OptionalPositive(*ads, "reloadSeconds", s.localAds.reloadSeconds, error) ||
       !OptionalPositive(*ads, "interstitialCloseDelaySeconds", s.localAds.interstitialCloseDelaySeconds, error) ||
       !OptionalPositive(*ads, "rewardedSeconds", s.localAds.rewardedSeconds, error))) {
    return std::nullopt;
  }
  if (analytics && (!OptionalPositive(*analytics, "maxFileBytes", s.localAnalytics.maxFileBytes, error) ||
                    !OptionalPositive(*analytics, "keepFiles", s.localAnalytics.keepFiles, error) ||
                    !OptionalPositive(*analytics, "flushLines", s.localAnalytics.flushLines, error) ||
                    !OptionalPositive(*analytics, "flushSeconds", s.localAnalytics.flushSeconds, error))) {
    return std::nullopt;
  }
  if (!OptionalPositive(j, "videoCallbackTimeoutSeconds", s.videoCallbackTimeoutSeconds, error)) return std::nullopt;

  // Problems of form are collected last and do not fail the parse, so placeholder keys still load.
  if (warnings) {
    if (!IsHex(s.taviKey, 32)) warnings->push_back("\"taviKey\" is not 32 lowercase hexadecimal digits");
    if (!IsHex(s.umengKeyAndroid, 24))
      warnings->push_back("\"umengKeyAndroid\" is not 24 lowercase hexadecimal digits");
    if (!IsHex(s.umengKeyIos, 24)) warnings->push_back("\"umengKeyIos\" is not 24 lowercase hexadecimal digits");
    if (!IsDigits(s.appId, 10)) warnings->push_back("\"appId\" is not 10 decimal digits");
    if (s.teamId.size() != 10) warnings->push_back("\"teamId\" is not 10 characters");
  }
  return s;
}

// Both failure paths return default settings: the texts are empty, while the numbers keep defaults
// such as the 180-second video timeout.
ServicesSettings ServicesSettings::Load() {
  auto text = Resources::LoadText(kResourceName);
  if (!text) {
    Log::Error("Services settings: " + std::string(kResourceName) + ".json is missing; online services are off");
    return {};
  }
  std::string error;
  std::vector<std::string> warnings;
  auto parsed = Parse(*text, error, &warnings);
  if (!parsed) {
    Log::Error("Services settings: " + std::string(kResourceName) + ".json: " + error + "; online services are off");
    return {};
  }
  for (const auto& w : warnings) Log::Warning("Services settings: " + w);
  return *parsed;
}

std::optional<std::string> ServicesSettings::ReplaceOrigin(std::string_view address, std::string_view origin) {
  auto a = SplitAddress(address);
  auto o = SplitAddress(origin);
  if (!a || !o || !(o->rest.empty() || o->rest == "/")) return std::nullopt;
  return o->origin + a->rest;
}

std::optional<ServicesSettings> ServicesSettings::WithOrigin(std::string_view origin, std::string& error) const {
  auto o = SplitAddress(origin);
  if (!o || !(o->rest.empty() || o->rest == "/")) {
    error = "\"" + std::string(origin) + "\" is not an http or https origin such as http://127.0.0.1:9000";
    return std::nullopt;
  }
  // Works on a copy: this object stays as it is, and keys, timings and the data folder carry over.
  ServicesSettings s = *this;
  for (std::string* address : {&s.parameterServer, &s.backend, &s.updateServer}) {
    // An empty address (settings that failed to load) gets the origin alone.
    auto replaced = ReplaceOrigin(address->empty() ? o->origin : *address, o->origin);
    *address = replaced ? *replaced : o->origin;
  }
  return s;
}

// Setting names are matched in capitals only: "ADJUST_TOKEN" is included, "adjust_token" would not
// be. A new secret in otherKeys needs KEY, SECRET or TOKEN in its name to be listed.
std::vector<std::string> ServicesSettings::Secrets() const {
  std::vector<std::string> out{taviKey, umengKeyAndroid, umengKeyIos};
  for (const auto& [name, value] : otherKeys) {
    if (name.find("KEY") != std::string::npos || name.find("SECRET") != std::string::npos ||
        name.find("TOKEN") != std::string::npos) {
      out.push_back(value);
    }
  }
  // An empty text occurs at each position of a line, so it is useless for masking.
  std::erase_if(out, [](const std::string& s) { return s.empty(); });
  return out;
}

}  // namespace pelvora
