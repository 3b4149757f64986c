// The reader names the field of the first fault, however deep, and whether it is there or not.
#include <gtest/gtest.h>

#include <functional>

#include "platform/JsonReader.h"

namespace pelvora {
namespace {

using Value = JsonReader::Value;

// Each case reads a small document in a way that must fail and compares the whole message, path
// included. Faults arise while fields are read, so the reading function is part of the case.
TEST(JsonReader, TheFirstFaultNamesItsField) {
  struct Case {
    const char* what;
    const char* json;
    std::function<void(Value)> read;
    const char* error;
  };
  const Case cases[] = {
      {"a present field of the wrong type", R"({"a": {"b": "x"}})", [](Value r) { r["a"]["b"].Float(); },
       "a.b: expected a number"},
      {"a missing field", R"({"a": {}})", [](Value r) { r["a"]["b"].Int(); }, "a.b: missing"},
      {"a member of a missing object names the object", R"({})", [](Value r) { r["a"]["b"]["c"].Int(); },
       "a: missing"},
      {"a member of a missing object, read later", R"({"x": 1})",
       [](Value r) {
         Value absent = r["a"];
         r["x"].Int();
         // The missing value is kept while another field is read with success, and must still know
         // its own name. The default of 1 does not help, since it is the parent that is missing.
         absent["b"].Float(1);
       },
       "a: missing"},
      {"a member of a value that is no object", R"({"a": [1]})", [](Value r) { r["a"]["b"].Int(); },
       "a: expected an object"},
      {"an array element", R"({"list": [{"x": 1}, {"x": "two"}]})",
       [](Value r) {
         // Elements are counted from 0, so the second one, whose x is text, is reported as
         // list[1].
         for (Value e : r["list"].Elements()) e["x"].Int();
       },
       "list[1].x: expected a whole number"},
      {"a member read through Members", R"({"m": {"p": [1, 2], "q": [1]}})",
       [](Value r) {
         // "p" has two numbers and passes; "q" has one, so the path must carry the member's name.
         for (auto& [name, v] : r["m"].Members()) v.Vector2();
       },
       "m.q: expected an array of 2 numbers"},
      {"only the first fault is kept", R"({"a": "x", "b": "y"})",
       [](Value r) {
         r["a"].Float();
         r["b"].Float();
       },
       "a: expected a number"},
      {"a fault raised by the caller", R"({"a": [{"b": 3}]})", [](Value r) { r["a"].Elements()[0]["b"].Fail("too big"); },
       "a[0].b: too big"},
  };
  for (const Case& c : cases) {
    // A fresh reader for each case, because a reader keeps its first fault.
    JsonReader reader(c.json);
    c.read(reader.Root());
    EXPECT_FALSE(reader.ok()) << c.what;
    EXPECT_EQ(reader.error(), c.error) << c.what;
  }
}

// Reads part of a document and then asks whether anything was left over. A whole object that was
// skipped is named itself, while one read in part is named down to the skipped field.
TEST(JsonReader, AFieldNobodyReadIsNamedByItsPath) {
  struct Case {
    const char* json;
    std::function<void(Value)> read;
    const char* error;  // empty: all was read
  };
  const Case cases[] = {
      {R"({"a": 1, "b": {"c": 2}})", [](Value r) { r["a"].Int(); }, "b: unknown field"},
      {R"({"a": 1, "b": {"c": 2, "d": 3}})",
       [](Value r) {
         r["a"].Int();
         // Reaching c through b counts b as read, so the fault is about d alone.
         r["b"]["c"].Int();
       },
       "b.d: unknown field"},
      {R"({"list": [{"x": 1}, {"x": 1, "y": 2}]})",
       [](Value r) {
         for (Value e : r["list"].Elements()) e["x"].Int();
       },
       "list[1].y: unknown field"},
      {R"({"m": {"p": {"q": 1}}})",
       [](Value r) {
         for (auto& [name, v] : r["m"].Members()) v["q"].Int();
       },
       ""},
      // Asking for a field that is not there reads nothing that is.
      {R"({"a": 1})",
       [](Value r) {
         r["a"].Int();
         r["b"].Int(0);
       },
       ""},
  };
  for (const Case& c : cases) {
    JsonReader reader(c.json);
    c.read(reader.Root());
    // An empty expected error stands for success, so the result and the message are checked from
    // one column.
    EXPECT_EQ(reader.CheckAllRead(), std::string(c.error).empty()) << c.json;
    EXPECT_EQ(reader.error(), c.error) << c.json;
  }
}

TEST(JsonReader, TextThatIsNoJsonIsOneFault) {
  JsonReader reader(R"({"a": )");
  // A failed parse still gives a root that can be asked for fields; they are simply not present.
  EXPECT_FALSE(reader.Root()["a"].present());
  EXPECT_FALSE(reader.CheckAllRead());
  // Finding the text at position 0 means the message starts with it; what follows is left free.
  EXPECT_EQ(reader.error().rfind("not valid JSON", 0), 0u) << reader.error();
}

}  // namespace
}  // namespace pelvora
