/*
 * Checks the two ways that outside data enters the program: save files in JSON and command lines.
 * The save tests export one in-memory store and import the text into another, or import a bad
 * document and require that the call fails, gives a message and leaves the store's entries as they
 * were. Import works in layers, which the tests take one at a time: the size of the file, its JSON
 * form, the kinds of its entries, and the ranges that StoredValueRules sets for keys the game
 * reads. The option tests parse argument lists and check the values, or the message that goes with
 * a refusal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/SaveFile.h"
#include "core/AchievementInfo.h"
#include "core/StoredValueRules.h"
#include "platform/ArrayPrefs.h"
#include "platform/KeyValueStore.h"

namespace pelvora {
namespace {

TEST(SaveFileTest, ExportAndImportRoundTripEveryKind) {
  MemoryStore a;
  a.SetInt("TreasuryLevel", 12);
  a.SetFloat("CoinFloat", 1.5e20f);
  // JSON has no number for infinity, so the export needs another form for it, and the import has
  // to read that form back.
  a.SetFloat("odd", std::numeric_limits<float>::infinity());
  a.SetString("WorkbenchLevel", "AQEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==");
  a.SetString("lastTimeGetReward", "2026-12-23 10:00:00");
  MemoryStore b;
  // A key that the imported file lacks: it must be gone afterwards, or the comparison of entries
  // fails.
  b.SetInt("stale", 1);
  std::string error;
  ASSERT_TRUE(SaveFile::Import(b, SaveFile::Export(a), error)) << error;
  EXPECT_EQ(b.Entries(), a.Entries()) << "an import replaces the whole store";
}

TEST(SaveFileTest, MalformedFilesAreRefusedAndTheStoreStaysAsItWas) {
  // Several cases look close to valid. Version 4294967297 is 2^32 + 1 and 18446744073709551617 is
  // 2^64 + 1; both would turn into 1 if cut to 32 or 64 bits. Version 1.0 is refused because it is
  // not an integer, although it equals 1. The ints 2147483648 and -2147483649 lie one step outside
  // the 32-bit range, and 1e39 is above the largest float, about 3.4e38. An entry must hold
  // exactly one known kind.
  const char* bad[] = {
      "not json",
      "[]",
      R"({"format":"other","version":1,"entries":{}})",
      R"({"format":"pelvora-save","version":2,"entries":{}})",
      R"({"format":"pelvora-save","version":1,"entries":[]})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":1.5}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":99999999999}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":1,"float":2}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"string":5}}})",
      // Wrong types anywhere.
      "",
      "null",
      R"("pelvora-save")",
      R"({"format":5,"version":1,"entries":{}})",
      R"({"format":null,"version":1,"entries":{}})",
      R"({"format":["pelvora-save"],"version":1,"entries":{}})",
      R"({"version":1,"entries":{}})",
      R"({"format":"pelvora-save","entries":{}})",
      R"({"format":"pelvora-save","version":"1","entries":{}})",
      R"({"format":"pelvora-save","version":1.0,"entries":{}})",
      R"({"format":"pelvora-save","version":true,"entries":{}})",
      R"({"format":"pelvora-save","version":4294967297,"entries":{}})",
      R"({"format":"pelvora-save","version":18446744073709551617,"entries":{}})",
      R"({"format":"pelvora-save","version":-1,"entries":{}})",
      R"({"format":"pelvora-save","version":1})",
      R"({"format":"pelvora-save","version":1,"entries":null})",
      R"({"format":"pelvora-save","version":1,"entries":"a"})",
      R"({"format":"pelvora-save","version":1,"entries":{},"entries_b64":[]})",
      // Entries with no kind, two kinds or an unknown kind.
      R"({"format":"pelvora-save","version":1,"entries":{"a":5}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":null}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":[]}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":1,"string":"x"}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"bool":true}}})",
      // Numbers out of range or of the wrong type.
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":2147483648}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":-2147483649}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":18446744073709551615}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":"5"}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":true}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":null}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"float":1e39}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"float":-1e39}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"float":1e400}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"float":"fast"}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"float":false}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"string":null}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"string_b64":"!!!!"}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"string_b64":7}}})",
      // Nesting.
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":[1]}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":{"int":1}}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"float":[1.5]}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"string":["x"]}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"string":{"string":"x"}}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":[{"int":1}]}})",
      // Keys given as bytes.
      R"({"format":"pelvora-save","version":1,"entries":{},"entries_b64":{"%%":{"int":1}}})",
      R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":1}},"entries_b64":{"YQ==":{"int":2}}})",
      // Text that is not UTF-8 cannot be JSON.
      "{\"format\":\"pelvora-save\",\"version\":1,\"entries\":{\"a\":{\"string\":\"\xff\"}}}",
  };
  std::vector<std::string> documents(std::begin(bad), std::end(bad));
  // The brackets match, so depth is the sole oddity: a reader that calls itself for each level
  // could run out of stack at 100000. The next document puts the same depth where an int belongs.
  documents.push_back(std::string(100000, '[') + std::string(100000, ']'));
  documents.push_back(R"({"format":"pelvora-save","version":1,"entries":{"a":{"int":)" + std::string(100000, '[') +
                      std::string(100000, ']') + "}}}");
  for (const std::string& text : documents) {
    MemoryStore s;
    // A store with something in it is needed here, since an import that emptied it before failing
    // could not be noticed with an empty one.
    s.SetInt("CoinFloat", 7);
    auto before = s.Entries();
    std::string error;
    // Failure messages quote at most 200 characters, because the nested documents are about 200000
    // long.
    EXPECT_FALSE(SaveFile::Import(s, text, error)) << text.substr(0, 200);
    EXPECT_FALSE(error.empty()) << text.substr(0, 200);
    EXPECT_EQ(s.Entries(), before) << text.substr(0, 200);
  }
}

TEST(SaveFileTest, AnyBytesInKeysAndTextsRoundTrip) {
  // A fixed seed lets a failing run be repeated.
  std::mt19937 random(11);
  auto bytes = [&](size_t length) {
    std::string out(length, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xff);
    return out;
  };
  MemoryStore a;
  a.SetString("plain", "Eiscafé 冰淇淋");
  // Covers the byte values 0 to 255, zero included. Building the text one character at a time
  // keeps the zero byte from ending it early.
  a.SetString("all bytes", [] {
    std::string every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    return every;
  }());
  a.SetString("cut short", "\xe5\x86");     // the first two bytes of a three-byte character
  a.SetString("surrogate", "\xed\xa0\x80");  // UTF-16 halves are not UTF-8
  a.SetString("overlong", "\xc0\xaf");
  // The lengths are given because a string made from a plain literal would stop at the first zero
  // byte: "nul", the zero and "inside" make 10.
  a.SetString(std::string("nul\0inside", 10), std::string("\0\0", 2));
  a.SetInt("\xff\xfe", 3);
  a.SetFloat(std::string("\x80", 1), 2.5f);
  for (int i = 0; i < 200; ++i) {
    // Keys have 1 to 40 bytes and so are not empty, while texts have 0 to 299 and may be.
    a.SetString(bytes(1 + random() % 40), bytes(random() % 300));
    a.SetInt(bytes(1 + random() % 40), static_cast<int32_t>(random()));
  }
  std::string json = SaveFile::Export(a);
  MemoryStore b;
  std::string error;
  ASSERT_TRUE(SaveFile::Import(b, json, error)) << error;
  EXPECT_EQ(b.Entries(), a.Entries());

  // Tools keep reading valid text where it always was.
  nlohmann::json doc = nlohmann::json::parse(json);
  EXPECT_EQ(doc["entries"]["plain"], nlohmann::json({{"string", "Eiscafé 冰淇淋"}}));
  // The key is valid text and stays under "entries"; just its value needs the byte form.
  EXPECT_TRUE(doc["entries"]["all bytes"].contains("string_b64"));
  // Here the key itself is not valid UTF-8, so the entry moves to "entries_b64" with an encoded
  // key, while its value keeps the usual form.
  EXPECT_EQ(doc["entries_b64"]["//4="], nlohmann::json({{"int", 3}}));
}

// A file the format accepts but whose values the game cannot play with.
std::string Document(const std::string& entries) {
  // The header is valid, so a refusal comes from the entries. They are passed without outer
  // braces, which lets callers join pieces with commas.
  return R"({"format":"pelvora-save","version":1,"entries":{)" + entries + "}}";
}

std::string ArrayEntry(const char* key, const std::vector<int32_t>& values) {
  std::string entry = std::string(1, '"') + key;
  entry += R"(":{"string":")";
  // Uses the game's own encoder, so the text decodes properly and a refusal must come from the
  // number of elements or from their values.
  entry += ArrayPrefs::EncodeIntArray(values);
  entry += R"("})";
  return entry;
}

AchievementInfo TwoTierAchievement() {
  AchievementInfo list;
  // Two tiers give DoorsLevel a range that ends at 2: the tests below refuse 3 and keep 2.
  list.item.push_back({"Doors", "icon", "text", {5, 20}, {1, 2}});
  return list;
}

TEST(SaveFileTest, ValuesThatBreakTheGameRefuseTheWholeFileNamingTheKey) {
  const std::string megabyte(1 << 20, 'k');
  struct Case {
    std::string entry;
    std::string key;  // as the message names it
  };
  // The cases break one rule each: a value out of range, the wrong kind for the key, an array that
  // does not have six elements, a date that does not exist such as 30 February, or a key or text
  // that is too long. The length limits also hold for "notes", which has no range of its own. A
  // key of 1048576 characters is expected in the message by its first 64. The int
  // 18446744073709551615 is 2^64 - 1 and would read as -1 if it were cut to 32 bits.
  const Case cases[] = {
      {R"("TreasuryLevel":{"int":18446744073709551615})", "TreasuryLevel"},
      {R"("CoinFloat":{"float":-5})", "CoinFloat"},
      {R"("CoinFloat":{"float":"inf"})", "CoinFloat"},
      {R"("CoinFloat":{"float":"nan"})", "CoinFloat"},
      {R"("CoinFloat":{"int":5})", "CoinFloat"},
      {R"("Gold":{"float":-0.5})", "Gold"},
      {R"("shopExp":{"string":"1"})", "shopExp"},
      {R"("A_allCoin":{"float":"-inf"})", "A_allCoin"},
      {R"("shopLevel":{"int":0})", "shopLevel"},
      {R"("shopLevel":{"int":2147483647})", "shopLevel"},
      {R"("TreasuryLevel":{"int":0})", "TreasuryLevel"},
      {R"("TreasuryLevel":{"int":1251})", "TreasuryLevel"},
      {R"("FlyingCarLevel":{"int":-50})", "FlyingCarLevel"},
      {R"("SecurityLevel":{"int":1001})", "SecurityLevel"},
      {R"("FlyCatNum":{"int":0})", "FlyCatNum"},
      {R"("A_GuestNum":{"int":-1})", "A_GuestNum"},
      {R"("A_GuestNum":{"int":2147483647})", "A_GuestNum"},
      {R"("CommodityIsUpgrade":{"int":6})", "CommodityIsUpgrade"},
      {R"("MusicVolume":{"float":2})", "MusicVolume"},
      {R"("vibrate":{"int":2})", "vibrate"},
      {ArrayEntry("CommodityLevel", {0, 6, -1, -1, -1, -1}), "CommodityLevel"},
      {ArrayEntry("CommodityLevel", {0, -2, -1, -1, -1, -1}), "CommodityLevel"},
      {ArrayEntry("CommodityLevel", {0, 1}), "CommodityLevel"},
      {ArrayEntry("WorkbenchLevel", {1, 1251, 0, 0, 0, 0}), "WorkbenchLevel"},
      {ArrayEntry("WorkbenchLevel", {1, 0, 0, 0, 0, 0, 0}), "WorkbenchLevel"},
      {R"("WorkbenchLevel":{"string":"%%%"})", "WorkbenchLevel"},
      {R"("WorkbenchLevel":{"int":1})", "WorkbenchLevel"},
      {R"("Workbench3Level":{"int":3})", "Workbench3Level"},
      {R"("Workbench3Type":{"int":6})", "Workbench3Type"},
      {R"("Workbench3CurrentCoin":{"float":-1})", "Workbench3CurrentCoin"},
      {R"("FlyCat1Money":{"float":"inf"})", "FlyCat1Money"},
      {R"("2CommodityIsUnclock":{"int":2})", "2CommodityIsUnclock"},
      {R"("Commodity1EndUpgradeTime":{"string":"soon"})", "Commodity1EndUpgradeTime"},
      {R"("endDoubleTime":{"string":""})", "endDoubleTime"},
      {R"("lastTimeGetReward":{"string":"2026-02-30 10:00:00"})", "lastTimeGetReward"},
      {R"("DoorsLevel":{"int":3})", "DoorsLevel"},
      {"\"" + megabyte + R"(":{"int":1})", megabyte.substr(0, 64)},
      {R"("notes":{"string":")" + megabyte + "\"}", "notes"},
      {R"("notes":{"string":")" + std::string(StoredValueRules::kMaxTextBytes + 1, 'x') + "\"}", "notes"},
  };
  const AchievementInfo achievements = TwoTierAchievement();
  // The rules receive the address of the list, so the list is declared first and lives longer than
  // they do. DoorsLevel gets its upper limit from it.
  const StoredValueRules rules(&achievements);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.substr(0, 120));
    MemoryStore s;
    // Some cases carry CoinFloat too, so the stored 7 would also reveal an import that wrote the
    // bad value before refusing it.
    s.SetFloat("CoinFloat", 7);
    auto before = s.Entries();
    std::string error;
    // A good entry before and after: one bad value refuses the whole file.
    std::string text = Document(R"("A_ClickDoor":{"int":4},)" + c.entry + R"(,"zz":{"int":1})");
    EXPECT_FALSE(SaveFile::Import(s, text, error, rules));
    // The search text has an opening quote but no closing one, so it still matches where the
    // message cuts a long key short.
    EXPECT_NE(error.find("\"" + c.key), std::string::npos) << error.substr(0, 300);
    EXPECT_LT(error.size(), 400u) << "a message quotes a long key or text only in part";
    EXPECT_EQ(s.Entries(), before);
  }
}

TEST(SaveFileTest, ValuesAtTheEdgesOfTheirRangesAndSaneUnknownKeysAreKept) {
  const std::string longest(StoredValueRules::kMaxKeyBytes, 'k');
  // The values sit on the last accepted step of their range, such as 1250 for TreasuryLevel, where
  // the test above refuses 1251. Gold holds the largest finite float, and 29 February 2024 exists
  // because that is a leap year. "Workbench03Level" has an extra zero, so it is not the key with
  // the limit of 2 and may hold 99. The "odd" entry may be NaN, which CoinFloat may not. The text
  // and the last key are exactly as long as the limits allow.
  const std::string entries =
      R"("shopLevel":{"int":1},"TreasuryLevel":{"int":1250},"SecurityLevel":{"int":1000},"CoinFloat":{"float":0},)"
      R"("Gold":{"float":3.4028234663852886e38},"A_GuestNum":{"int":1000000000},"CommodityIsUpgrade":{"int":-1},)" +
      ArrayEntry("CommodityLevel", {5, -1, 0, 5, -1, 0}) + "," + ArrayEntry("WorkbenchLevel", {1250, 0, 1, 0, 0, 0}) +
      R"(,"Workbench5Level":{"int":2},"Workbench5Type":{"int":5},"endDoubleTime":{"string":"2024-02-29 23:59:59"},)"
      R"("DoorsLevel":{"int":2},"Workbench03Level":{"int":99},"odd":{"float":"nan"},"big":{"int":-2147483648},)"
      R"("notes":{"string":")" +
      std::string(StoredValueRules::kMaxTextBytes, 'x') + R"("},")" + longest + R"(":{"int":1})";
  const AchievementInfo achievements = TwoTierAchievement();
  MemoryStore s;
  std::string error;
  ASSERT_TRUE(SaveFile::Import(s, Document(entries), error, StoredValueRules(&achievements))) << error;
  // The document has 18 different keys, so this shows that none was dropped, known or unknown.
  EXPECT_EQ(s.Entries().size(), 18u);
  EXPECT_EQ(s.GetInt("Workbench03Level"), 99) << "not a key the game reads: kept as it is";
  // NaN is not equal to itself, so an equality check could not confirm it.
  EXPECT_TRUE(std::isnan(s.GetFloat("odd")));
  EXPECT_EQ(s.GetInt(longest), 1);
}

TEST(SaveFileTest, AFileBeyondTheSizeLimitIsRefusedUnread) {
  MemoryStore s;
  std::string error;
  // JSON allows spaces after the document, so this text would be valid but for its length, which
  // passes the limit by the length of the document.
  std::string text = Document(R"("notes":{"string":"x"})") + std::string(SaveFile::kMaxFileBytes, ' ');
  EXPECT_FALSE(SaveFile::Import(s, text, error));
  // The unit in the message shows that the size was the reason, not a parse error.
  EXPECT_NE(error.find("MiB"), std::string::npos) << error;
  EXPECT_TRUE(s.Entries().empty());
}

TEST(OptionsTest, CommandLines) {
  std::string error;
  // Options with and without a value are mixed, so "--headless" and "--report" must not swallow
  // the argument that follows them.
  auto o = Options::Parse({"--headless", "--seconds", "3", "--data-dir", "D", "--report", "--window", "800x600"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(*o->seconds, 3);
  EXPECT_EQ(o->dataDir, "D");
  EXPECT_EQ(o->windowWidth, 800);
  auto s = Options::Parse({"save", "import", "f.json", "--data-dir", "D"}, error);
  // The result is an optional, so it is checked with ASSERT before it is read; a failed EXPECT
  // would go on and read an empty one.
  ASSERT_TRUE(s);
  EXPECT_EQ(s->command, Options::Command::SaveImport);
  EXPECT_EQ(s->saveFile, "f.json");
  // The lists fail for different reasons: a missing value, a value that is not a number, a size
  // without the x form, an unknown option, an unknown save action and a negative seed.
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {"--seconds"}, {"--seconds", "x"}, {"--window", "big"}, {"--bogus"}, {"save", "eat", "f"}, {"--seed", "-1"}}) {
    EXPECT_FALSE(Options::Parse(bad, error)) << bad[0];
  }
}

TEST(OptionsTest, ValuesOutsideSaneRangesAreRefusedWithTheRange) {
  struct Case {
    std::vector<std::string> args;
    bool accepted;
  };
  // Pairs on either side of a limit fix where it lies: 10000000 seconds pass and 10000001 do not,
  // a side of 8192 passes and 8193 does not. The sides of a window are checked one by one, so
  // 8193x600 is refused although its area is small. NaN needs a case of its own because it
  // compares false with both ends of a range.
  const Case cases[] = {
      {{"--seconds", "1e400"}, false},  // reads as infinity: the run would never end
      {{"--seconds", "inf"}, false},
      {{"--seconds", "nan"}, false},
      {{"--seconds", "0"}, false},
      {{"--seconds", "-5"}, false},
      {{"--seconds", "10000001"}, false},
      {{"--seconds", "10000000"}, true},
      {{"--seconds", "0.5"}, true},
      {{"--window", "20000x20000"}, false},  // gigabytes for one frame
      {{"--window", "8193x600"}, false},
      {{"--window", "8192x8192"}, true},
      {{"--window", "63x600"}, false},
      {{"--screenshot-every", "inf", "dir"}, false},
  };
  for (const Case& c : cases) {
    std::string error;
    // Reading args[1] for the message works because every case here has at least an option and its
    // value.
    EXPECT_EQ(Options::Parse(c.args, error).has_value(), c.accepted) << c.args[0] << " " << c.args[1];
    if (!c.accepted) {
      EXPECT_NE(error.find(c.args[0]), std::string::npos) << error;
    }
  }
  std::string error;
  // The return value is left unused, as the loop above already covers the refusal; here the
  // message must also tell the user the limit.
  Options::Parse({"--seconds", "1e400"}, error);
  EXPECT_NE(error.find("up to 10000000"), std::string::npos) << error;
  Options::Parse({"--window", "20000x20000"}, error);
  EXPECT_NE(error.find("8192"), std::string::npos) << error;
}

}  // namespace
}  // namespace pelvora
