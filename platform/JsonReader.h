#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Math.h"

namespace pelvora {

// Reads a JSON document field by field without throwing. The first fault is kept with the path
// of the field it concerns ("counters[2].position: expected an array of 2 or 3 numbers"); reads
// after it return their fallback, so a loader reads on and reports once at the end. A field that
// no read asked for is a fault as well (CheckAllRead), so a misspelt name cannot slip by.
class JsonReader {
 public:
  class Value {
   public:
    // Where the value is ("counters[2].position"); worked out when asked, as faults need it.
    std::string path() const;
    bool present() const { return json_ != nullptr; }

    // A member of this object; absent when missing, and then a typed read without a fallback
    // reports it. Asking marks the member as read. Asking a member of an absent value reports
    // that value as missing: check present() first where a whole object is optional.
    Value operator[](std::string_view key) const;
    // The members of an object, in document order (marked as read); a fault when not an object.
    std::vector<std::pair<std::string, Value>> Members() const;
    // The elements of an array; a fault when not an array or shorter than `atLeast`.
    std::vector<Value> Elements(size_t atLeast = 0) const;

    // Typed reads: the version with a fallback gives it when the value is absent; both report a
    // value of the wrong type. Numbers must be finite in single precision.
    float Float() const;
    float Float(float fallback) const;
    int Int() const;
    int Int(int fallback) const;
    bool Bool(bool fallback) const;
    // A non-empty text.
    std::string String() const;
    std::string String(const std::string& fallback) const;
    // Arrays of numbers: 2; 2 or 3 (z 0 when left out); 3 or 4 (alpha 1 when left out), or
    // exactly 4 with `alpha`.
    Vec2 Vector2() const;
    Vec3 Vector3() const;
    Color Colour(bool needAlpha = false) const;
    std::vector<Vec3> Vector3List() const;

    // Records a problem with this value unless a fault is already kept; always false.
    bool Fail(const std::string& problem) const;

   private:
    friend class JsonReader;
    Value(JsonReader* reader, const nlohmann::json* json, const nlohmann::json* anchor, std::string tail)
        : reader_(reader), json_(json), anchor_(anchor), tail_(std::move(tail)) {}
    bool Expect(bool ok, const char* what) const;
    bool Numbers(size_t min, size_t max, const char* what, float* out) const;

    JsonReader* reader_;
    const nlohmann::json* json_;
    // The nearest value that is there (itself when present) and the member names asked for
    // below it that are not ("a.b"): the path without building text on every read.
    const nlohmann::json* anchor_;
    std::string tail_;
  };

  // Parses the text; a syntax error (with its line and column) is the first fault.
  explicit JsonReader(std::string_view text);
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  // The document; absent when the text is not JSON.
  Value Root();
  // After the reads: false, with the first unread field as the fault, when one is left.
  bool CheckAllRead();

  bool ok() const { return error_.empty(); }
  // "<path>: <problem>", or just the problem for the document as a whole.
  const std::string& error() const { return error_; }
  void Fail(const std::string& path, const std::string& problem);

 private:
  // The first member nobody read, depth first in document order; null when all were.
  const nlohmann::json* Unread(const nlohmann::json& j) const;
  // The path of a value of the document; found by a walk, only for faults.
  std::string PathOf(const nlohmann::json* target) const;

  nlohmann::json doc_;
  bool parsed_ = false;
  std::string error_;
  // The members asked for, by their value in the document.
  std::unordered_set<const nlohmann::json*> read_;
};

}  // namespace pelvora
