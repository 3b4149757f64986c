#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Options.h"
#include "app/SaveFile.h"
#include "platform/KeyValueStore.h"

namespace pelvora {
namespace {

TEST(SaveFileTest, ExportAndImportRoundTripEveryKind) {
  MemoryStore a;
  a.SetInt("TreasuryLevel", 12);
  a.SetFloat("CoinFloat", 1.5e20f);
  a.SetFloat("odd", std::numeric_limits<float>::infinity());
  a.SetString("WorkbenchLevel", "AQEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==");
  a.SetString("lastTimeGetReward", "2026-12-23 10:00:00");
  MemoryStore b;
  b.SetInt("stale", 1);
  std::string error;
  ASSERT_TRUE(SaveFile::Import(b, SaveFile::Export(a), error)) << error;
  EXPECT_EQ(b.Entries(), a.Entries()) << "an import replaces the whole store";
}

TEST(SaveFileTest, MalformedFilesAreRefusedAndTheStoreStaysAsItWas) {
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
  };
  for (const char* text : bad) {
    MemoryStore s;
    s.SetInt("CoinFloat", 7);
    auto before = s.Entries();
    std::string error;
    EXPECT_FALSE(SaveFile::Import(s, text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(s.Entries(), before) << text;
  }
}

TEST(OptionsTest, CommandLines) {
  std::string error;
  auto o = Options::Parse({"--headless", "--seconds", "3", "--data-dir", "D", "--report", "--window", "800x600"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(*o->seconds, 3);
  EXPECT_EQ(o->dataDir, "D");
  EXPECT_EQ(o->windowWidth, 800);
  auto s = Options::Parse({"save", "import", "f.json", "--data-dir", "D"}, error);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->command, Options::Command::SaveImport);
  EXPECT_EQ(s->saveFile, "f.json");
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {"--seconds"}, {"--seconds", "x"}, {"--window", "big"}, {"--bogus"}, {"save", "eat", "f"}, {"--seed", "-1"}}) {
    EXPECT_FALSE(Options::Parse(bad, error)) << bad[0];
  }
}

}  // namespace
}  // namespace pelvora
