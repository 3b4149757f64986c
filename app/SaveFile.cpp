/*
 * Turns the whole store into JSON text and back. Export walks the entries once and writes each as
 * a one-member object whose key names the value's type; Import reads the same forms through
 * ReadValue, the mirror of AppendValue, so a new value type needs a branch in both. Import gathers
 * checked entries in a map of its own and touches the store only in its last step, so a bad entry
 * late in the file can't leave half of it applied. IsUtf8 decides between a plain JSON string and
 * Base64.
 */
#include "app/SaveFile.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/Base64.h"
#include "platform/KeyValueStore.h"

namespace pelvora {
namespace {

using Json = nlohmann::json;

constexpr const char* kFormat = "pelvora-save";
constexpr int kVersion = 1;
constexpr const char* kKinds = "exactly one of int, float, string, string_b64";

// Strict UTF-8, as JSON text must be: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t code = 0, least = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2, code = c & 0x1Fu, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, code = c & 0x0Fu, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, code = c & 0x07u, least = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused here, before the loop could read past
    // it.
    if (i + length > s.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3Fu);
    }
    // `least` is the smallest code that needs this length, so a longer form than necessary is
    // refused: C0 80 decodes to 0, below 0x80. ED A0 80 decodes to 0xD800, a surrogate, and is
    // refused too.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// A JSON whole number equal to `expected`, compared without narrowing.
bool IsWhole(const Json& n, int64_t expected) {
  // The parser stores whole numbers without a minus sign as unsigned, so that case is tested
  // first; 1.0 is a floating number and equals no `expected`.
  if (n.is_number_unsigned()) return expected >= 0 && n.get<uint64_t>() == static_cast<uint64_t>(expected);
  return n.is_number_integer() && n.get<int64_t>() == expected;
}

std::string ToBase64(std::string_view bytes) {
  return Base64::Encode(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// A JSON string of text already known to be UTF-8 (the replacing handler only keeps the dump
// from ever throwing).
void AppendString(std::string& out, std::string_view text) {
  out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void AppendValue(std::string& out, const StoredValue& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) {
    ((out += "{\"int\": ") += std::to_string(*i)) += '}';
  } else if (const auto* f = std::get_if<float>(&value)) {
    // JSON has no infinities or NaN; keep them readable as text markers.
    out += "{\"float\": ";
    // Widening to double is exact, and the printed digits read back as the same double, so the
    // float returns unchanged: 0.1f is written as 0.10000000149011612.
    if (std::isfinite(*f)) out += Json(static_cast<double>(*f)).dump();
    else out += std::isnan(*f) ? "\"nan\"" : (*f > 0 ? "\"inf\"" : "\"-inf\"");
    out += "}";
  } else {
    const std::string& text = std::get<std::string>(value);
    if (IsUtf8(text)) {
      out += "{\"string\": ";
      AppendString(out, text);
    } else {
      ((out += "{\"string_b64\": \"") += ToBase64(text)) += '"';
    }
    out += "}";
  }
}

// One stored value from its entry; false with `why` when the entry is not one of the forms.
bool ReadValue(const Json& v, StoredValue& out, std::string& why) {
  // An entry with two kinds would be ambiguous and an empty one has no value; the size test also
  // makes `begin()` below valid to read.
  if (!v.is_object() || v.size() != 1) {
    why = std::string("must hold ") + kKinds;
    return false;
  }
  const std::string& kind = v.begin().key();
  const Json& n = v.begin().value();
  if (kind == "int") {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // A number past the signed range parses as unsigned: it must not be read back as negative.
    bool fits = n.is_number_unsigned() ? n.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                       : n.is_number_integer() && n.get<int64_t>() >= lo && n.get<int64_t>() <= hi;
    if (!fits) {
      why = "int must be a 32-bit whole number";
      return false;
    }
    out = static_cast<int32_t>(n.get<int64_t>());
    return true;
  }
  if (kind == "float") {
    if (n.is_number()) {
      double d = n.get<double>();
      // Checked as a double, since 1e39 does not fit a float and must not reach the cast; written
      // as a negated `<=` so that a NaN would fail as well.
      if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
        why = "float is beyond the range of a 32-bit float";
        return false;
      }
      out = static_cast<float>(d);
      return true;
    }
    const std::string* s = n.is_string() ? &n.get_ref<const std::string&>() : nullptr;
    if (s && (*s == "nan" || *s == "inf" || *s == "-inf")) {
      constexpr float inf = std::numeric_limits<float>::infinity();
      out = *s == "nan" ? std::numeric_limits<float>::quiet_NaN() : (*s == "inf" ? inf : -inf);
      return true;
    }
    why = "float must be a number, \"nan\", \"inf\" or \"-inf\"";
    return false;
  }
  if (kind == "string" && n.is_string()) {
    out = n.get<std::string>();
    return true;
  }
  if (kind == "string_b64" && n.is_string()) {
    auto bytes = Base64::Decode(n.get_ref<const std::string&>());
    if (!bytes) {
      why = "string_b64 must be Base64";
      return false;
    }
    out = std::string(bytes->begin(), bytes->end());
    return true;
  }
  // Reached by an unknown kind and also by a known text kind with the wrong JSON type, such as
  // {"string": 5}.
  why = std::string("must hold ") + kKinds;
  return false;
}

}  // namespace

// Keys of both sorts can alternate in the store's order, so each object has its own buffer and its
// own `first` flag, and the two are joined only at the end.
std::string SaveFile::Export(const KeyValueStore& store) {
  // Written directly in the store's key order: one pass, each entry appended once.
  std::string plain, encoded;
  bool firstPlain = true, firstEncoded = true;
  for (const auto& [key, value] : store.Entries()) {
    bool utf8 = IsUtf8(key);
    std::string& out = utf8 ? plain : encoded;
    bool& first = utf8 ? firstPlain : firstEncoded;
    // The separator goes before an entry, so no comma is left after the last one.
    out += first ? "\n    " : ",\n    ";
    first = false;
    if (utf8) AppendString(out, key);
    else (out += '"') += ToBase64(key) += '"';
    out += ": ";
    AppendValue(out, value);
  }
  std::string doc = "{\n  \"format\": \"" + std::string(kFormat) + "\",\n  \"version\": " + std::to_string(kVersion) +
                    ",\n  \"entries\": {";
  doc += plain;
  // With no plain entries the object closes at once as {}, and it is still written because Import
  // requires it.
  doc += firstPlain ? "}" : "\n  }";
  if (!firstEncoded) {
    doc += ",\n  \"entries_b64\": {";
    doc += encoded;
    doc += "\n  }";
  }
  doc += "\n}\n";
  return doc;
}

bool SaveFile::Import(KeyValueStore& store, const std::string& text, std::string& error,
                      const StoredValueRules& rules) {
  if (text.size() > kMaxFileBytes) {
    error = "the file is larger than the " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB a save may have";
    return false;
  }
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "the file is not JSON (or not UTF-8)";
    return false;
  }
  // The order of the tests matters: `format` is dereferenced only once it is known to exist.
  auto format = doc.is_object() ? doc.find("format") : doc.end();
  if (!doc.is_object() || format == doc.end() || !format->is_string() || *format != kFormat) {
    error = "the file is not a Pelvora save (\"format\" must be \"pelvora-save\")";
    return false;
  }
  // Compared as a whole number: 4294967297 must not pass as 1.
  auto version = doc.find("version");
  if (version == doc.end() || !IsWhole(*version, kVersion)) {
    error = "unsupported save version (expected 1)";
    return false;
  }
  auto plain = doc.find("entries");
  if (plain == doc.end() || !plain->is_object()) {
    error = "\"entries\" must be an object";
    return false;
  }
  auto encoded = doc.find("entries_b64");
  if (encoded != doc.end() && !encoded->is_object()) {
    error = "\"entries_b64\" must be an object";
    return false;
  }

  std::map<std::string, StoredValue, std::less<>> entries;
  // Shared by both loops: the key arrives already decoded, so the rules see the same bytes
  // whichever object held it. On false, `error` is set.
  auto take = [&](std::string key, const Json& v) {
    StoredValue value;
    std::string why;
    if (!ReadValue(v, value, why)) {
      error = "entry " + StoredValueRules::Printable(key) + ": " + why;
      return false;
    }
    if (std::string problem = rules.Check(key, value); !problem.empty()) {
      error = "entry " + problem;
      return false;
    }
    // "entries" comes in key order: appending at the end costs no search.
    size_t before = entries.size();
    auto it = entries.emplace_hint(entries.end(), std::move(key), std::move(value));
    // `emplace_hint` leaves an existing key alone, so an unchanged size means a duplicate, as with
    // "a" in entries and "YQ==" in entries_b64. `key` has been given away by then, so the message
    // takes the name from `it`.
    if (entries.size() == before) {
      error = "entry " + StoredValueRules::Printable(it->first) + " appears in both entries and entries_b64";
      return false;
    }
    return true;
  };
  for (const auto& [key, v] : plain->items()) {
    if (!take(key, v)) return false;
  }
  if (encoded != doc.end()) {
    for (const auto& [key64, v] : encoded->items()) {
      auto bytes = Base64::Decode(key64);
      if (!bytes) {
        error = "entries_b64 key " + StoredValueRules::Printable(key64) + " is not Base64";
        return false;
      }
      if (!take(std::string(bytes->begin(), bytes->end()), v)) return false;
    }
  }
  if (!store.ReplaceAll(entries)) {
    error = "the save file could not be written";
    return false;
  }
  return true;
}

}  // namespace pelvora
