/*
 * Parses a text into one JSON document and hands out small handles that point into it. A loader
 * starts at Root, steps down with operator[], Members or Elements, and ends in typed reads. Member
 * lookups put the address of what they found in read_, and a failed read leaves its message in
 * error_. CheckAllRead comes last, since it compares the document with those marks. Handles hold
 * raw pointers, so they must not outlive the reader.
 */
#include "platform/JsonReader.h"

#include <cmath>

namespace pelvora {
namespace {

using nlohmann::json;

std::string Member(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string Element(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// The parser's message without its exception-class prefix.
std::string ParseProblem(const json::exception& e) {
  std::string what = e.what();
  size_t end = what.find("] ");
  return "not valid JSON (" + (end == std::string::npos ? what : what.substr(end + 2)) + ")";
}

}  // namespace

JsonReader::JsonReader(std::string_view text) {
  try {
    doc_ = json::parse(text);
    parsed_ = true;
  } catch (const json::exception& e) {
    // Not only syntax: a number too large for any type ("1E777") is refused the same way.
    Fail("", ParseProblem(e));
  }
}

JsonReader::Value JsonReader::Root() {
  // A failed parse leaves doc_ null, just as the text "null" does, so parsed_ tells them apart:
  // only the second gives a present value.
  const json* root = parsed_ ? &doc_ : nullptr;
  return Value(this, root, root, "");
}

void JsonReader::Fail(const std::string& path, const std::string& problem) {
  if (!error_.empty()) return;
  error_ = path.empty() ? problem : path + ": " + problem;
}

bool JsonReader::CheckAllRead() {
  if (!ok() || !parsed_) return false;
  if (const json* unread = Unread(doc_)) {
    Fail(PathOf(unread), "unknown field");
    return false;
  }
  return ok();
}

// Array elements carry no mark of their own and are only searched for members. With "a" read but
// not "b" in {"a":[{"b":1}]}, the result is b, at the path a[0].b.
const json* JsonReader::Unread(const json& j) const {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!read_.count(&it.value())) return &it.value();
      if (const json* below = Unread(it.value())) return below;
    }
  } else if (j.is_array()) {
    for (const json& e : j) {
      if (const json* below = Unread(e)) return below;
    }
  }
  return nullptr;
}

// Compares addresses, not contents, so two equal values still get their own paths. This holds
// because doc_ is not changed after the constructor.
std::string JsonReader::PathOf(const json* target) const {
  if (!target || !parsed_ || target == &doc_) return "";
  std::string found;
  auto walk = [&](auto& self, const json& j, const std::string& path) -> bool {
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        std::string p = Member(path, it.key());
        if (&it.value() == target) return found = p, true;
        if (self(self, it.value(), p)) return true;
      }
    } else if (j.is_array()) {
      for (size_t i = 0; i < j.size(); ++i) {
        std::string p = Element(path, i);
        if (&j[i] == target) return found = p, true;
        if (self(self, j[i], p)) return true;
      }
    }
    return false;
  };
  walk(walk, doc_, "");
  return found;
}

// ---- values ----

std::string JsonReader::Value::path() const {
  std::string base = reader_->PathOf(anchor_);
  if (tail_.empty()) return base;
  return base.empty() ? tail_ : base + "." + tail_;
}

JsonReader::Value JsonReader::Value::operator[](std::string_view key) const {
  if (json_ && json_->is_object()) {
    auto it = json_->find(key);
    if (it != json_->end()) {
      reader_->read_.insert(&*it);
      return Value(reader_, &*it, &*it, "");
    }
    // Anchored at this object, which has an address to search for; the missing member has none.
    return Value(reader_, nullptr, json_, std::string(key));
  }
  // A member of an absent value: the value itself was needed.
  Fail(json_ ? "expected an object" : "missing");
  // For root["a"]["b"] without an "a", the first step gives the tail a, the second records "a:
  // missing" and goes on with the tail a.b.
  return Value(reader_, nullptr, anchor_, tail_.empty() ? std::string(key) : tail_ + "." + std::string(key));
}

std::vector<std::pair<std::string, JsonReader::Value>> JsonReader::Value::Members() const {
  std::vector<std::pair<std::string, Value>> out;
  if (!Expect(json_ && json_->is_object(), "expected an object")) return out;
  out.reserve(json_->size());
  for (auto it = json_->begin(); it != json_->end(); ++it) {
    reader_->read_.insert(&it.value());
    out.emplace_back(it.key(), Value(reader_, &it.value(), &it.value(), ""));
  }
  return out;
}

std::vector<JsonReader::Value> JsonReader::Value::Elements(size_t atLeast) const {
  std::vector<Value> out;
  if (!Expect(json_ && json_->is_array(), "expected an array")) return out;
  if (json_->size() < atLeast) {
    Fail("expected at least " + std::to_string(atLeast) + (atLeast == 1 ? " entry" : " entries"));
    return out;
  }
  out.reserve(json_->size());
  for (const json& e : *json_) out.push_back(Value(reader_, &e, &e, ""));
  return out;
}

bool JsonReader::Value::Fail(const std::string& problem) const {
  // Only the first fault is kept, so later ones need no path.
  if (reader_->ok()) reader_->Fail(path(), problem);
  return false;
}

bool JsonReader::Value::Expect(bool ok, const char* what) const {
  if (ok) return true;
  return Fail(json_ ? what : "missing");
}

float JsonReader::Value::Float() const {
  if (!Expect(json_ && json_->is_number(), "expected a number")) return 0;
  auto v = json_->get<float>();
  // Checked after narrowing, since 1e39 is finite as a double but not as a float.
  if (!std::isfinite(v)) return Fail("not a finite number"), 0.0f;
  return v;
}

// The fallback covers absence only: a present value of the wrong type, JSON null included, records
// a fault and gives 0.
float JsonReader::Value::Float(float fallback) const { return json_ ? Float() : fallback; }

int JsonReader::Value::Int() const {
  if (!Expect(json_ && json_->is_number_integer(), "expected a whole number")) return 0;
  // Compared as a double because an unsigned value above the signed 64-bit range would wrap in a
  // signed read; both limits of int are exact in a double.
  auto v = json_->get<double>();
  if (v < -2147483648.0 || v > 2147483647.0) return Fail("whole number out of range"), 0;
  return json_->get<int>();
}

int JsonReader::Value::Int(int fallback) const { return json_ ? Int() : fallback; }

bool JsonReader::Value::Bool(bool fallback) const {
  if (!json_) return fallback;
  if (!Expect(json_->is_boolean(), "expected true or false")) return fallback;
  return json_->get<bool>();
}

std::string JsonReader::Value::String() const {
  // The order of the tests matters: get_ref throws when the value is not a string. An empty text
  // that is present is a fault even for the version with a fallback.
  if (!Expect(json_ && json_->is_string() && !json_->get_ref<const std::string&>().empty(),
              "expected a non-empty text")) {
    return {};
  }
  return json_->get<std::string>();
}

std::string JsonReader::Value::String(const std::string& fallback) const { return json_ ? String() : fallback; }

// The whole shape is tested before out is touched, so a wrong length or type leaves the caller's
// presets in place, and a shorter array allowed by min leaves the presets past its end. out needs
// room for max floats.
bool JsonReader::Value::Numbers(size_t min, size_t max, const char* what, float* out) const {
  bool shape = json_ && json_->is_array() && json_->size() >= min && json_->size() <= max;
  for (size_t i = 0; shape && i < json_->size(); ++i) shape = (*json_)[i].is_number();
  if (!Expect(shape, what)) return false;
  for (size_t i = 0; i < json_->size(); ++i) {
    out[i] = (*json_)[i].get<float>();
    if (!std::isfinite(out[i])) return Fail("not finite numbers");
  }
  return true;
}

Vec2 JsonReader::Value::Vector2() const {
  float v[2] = {0, 0};
  Numbers(2, 2, "expected an array of 2 numbers", v);
  return {v[0], v[1]};
}

Vec3 JsonReader::Value::Vector3() const {
  float v[3] = {0, 0, 0};
  Numbers(2, 3, "expected an array of 2 or 3 numbers", v);
  return {v[0], v[1], v[2]};
}

Color JsonReader::Value::Colour(bool needAlpha) const {
  float v[4] = {1, 1, 1, 1};
  Numbers(needAlpha ? 4 : 3, 4, needAlpha ? "expected an array of 4 numbers" : "expected an array of 3 or 4 numbers", v);
  return {v[0], v[1], v[2], v[3]};
}

std::vector<Vec3> JsonReader::Value::Vector3List() const {
  std::vector<Vec3> out;
  // An empty list is a fault. An entry that fails still adds a vector, so positions match those in
  // the array.
  for (const Value& e : Elements(1)) out.push_back(e.Vector3());
  return out;
}

}  // namespace pelvora
