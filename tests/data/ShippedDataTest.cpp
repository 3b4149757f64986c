/*
 * Checks the resources as shipped: they load through the game's own loaders, the pictures they
 * name exist, and the start check accepts them. The last test turns this round by breaking files
 * one at a time in a private copy and expecting the start check to name each. The text table is
 * static state, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "DataTestSupport.h"
#include "app/GameDataCheck.h"
#include "app/SceneLayout.h"
#include "core/AchievementInfo.h"
#include "core/IceCreamInfo.h"
#include "core/NumberManager.h"
#include "core/XLocalization.h"
#include "platform/AnimationClip.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/Synth.h"

namespace pelvora {
namespace {

namespace fs = std::filesystem;

// Files of a shipped folder with an extension, by name without it.
std::vector<std::string> Names(const std::string& folder, const std::string& extension) {
  // Looks in the folder itself and not below it, and drops only the last extension from each name.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(Resources::Root()) / folder)) {
    if (entry.path().extension() == extension) names.push_back(entry.path().stem().string());
  }
  return names;
}

class ShippedData : public ::testing::Test {
 protected:
  void TearDown() override { XLocalization::Reset(); }
};

TEST_F(ShippedData, EveryFileLoadsThroughTheGameLoaders) {
  std::string error;
  {
    // The number tables are a component and need an engine to live in; the block destroys it
    // before the other loaders run.
    Engine scratch;
    auto* tables = scratch.CreateObject("NumberManager")->AddComponent<NumberManager>();
    EXPECT_TRUE(tables->loaded()) << tables->loadError();
  }
  std::map<std::string, std::set<std::string>> keys;
  for (const auto& language : Names("Localization", ".txt")) {
    // Choosing a language loads its table, replacing the entries read in the previous round.
    XLocalization::language(language);
    ASSERT_TRUE(XLocalization::localizationLoaded) << language;
    for (const auto& [key, value] : XLocalization::Entries()) {
      EXPECT_EQ(value.find('\r'), std::string::npos) << language << ": \"" << key << "\" keeps a carriage return";
      keys[language].insert(key);
    }
  }
  // Has to come before the comparison: indexing a map adds an empty set for a missing language,
  // and two empty sets would compare equal.
  ASSERT_TRUE(keys.count("Chinese") && keys.count("English"));
  EXPECT_EQ(keys["Chinese"], keys["English"]) << "every language has the same texts";
  EXPECT_TRUE(IceCreamInfo::Load(error)) << error;
  EXPECT_TRUE(AchievementInfo::Load(error)) << error;
  for (const auto& clip : Names("animation", ".json")) EXPECT_TRUE(AnimationLibrary::Load(clip, error)) << error;
  EXPECT_TRUE(SceneLayout::Load(error)) << error;
  auto recipes = Resources::LoadText("audio/clips.json");
  ASSERT_TRUE(recipes);
  SynthBook book = Synth::Parse(*recipes);
  EXPECT_TRUE(book.errors.empty()) << (book.errors.empty() ? "" : book.errors.front());
  EXPECT_FALSE(book.clips.empty());
}

TEST_F(ShippedData, EveryPictureTheDataNamesIsAnSvgUnderArt) {
  std::string error;
  std::map<std::string, std::string> named;  // picture, where it is named
  auto layout = SceneLayout::Load(error);
  ASSERT_TRUE(layout) << error;
  for (const auto& p : layout->pictures) named.emplace(p, "scenes/Game.json");
  for (const auto& name : Names("animation", ".json")) {
    // The file has to load before its keys can be searched for pictures, so a failure stops the
    // test here.
    auto ctrl = AnimationLibrary::Load(name, error);
    ASSERT_TRUE(ctrl) << error;
    for (const auto& [clipName, clip] : ctrl->clips) {
      for (const auto& key : clip.keys) {
        // A key may leave the picture out. When several places name the same picture, emplace
        // keeps the first, and that is the place a failure reports.
        if (key.sprite) named.emplace(*key.sprite, "animation/" + name + ".json, clip " + clipName);
      }
    }
  }
  auto kinds = IceCreamInfo::Load(error);
  ASSERT_TRUE(kinds) << error;
  for (const auto& k : kinds->item) {
    for (const auto* p : {&k.Icon, &k.CommodityIcon, &k.CounterIcon, &k.UISelectIcon}) named.emplace(*p, "designer/IceCreams.json");
  }
  // The guests are drawn from the parts their looks name.
  for (const auto& look : layout->looks) {
    for (const auto* p : {&look.art.headFront, &look.art.headBack, &look.art.bodyFront, &look.art.bodyBack, &look.art.cloth,
                          &look.art.eye, &look.art.hand}) {
      named.emplace(*p, "scenes/Game.json, look " + look.name);
    }
  }
  // Without this an empty list would let the loop below pass having checked nothing.
  ASSERT_FALSE(named.empty());
  for (const auto& [picture, where] : named) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(Resources::Root()) / "art" / (picture + ".svg")))
        << where << " names " << picture << ", which is not an SVG under resources/art";
  }
}

TEST_F(ShippedData, TheStartCheckPassesAndLeavesTheTextTableAsItFoundIt) {
  // Starts with a leftover text to show that a passing check clears the error.
  std::string error = "stale";
  XLocalization::language("English");
  // Taken before the check, which reads the language files itself and must put back both the
  // language and its texts.
  std::string before = XLocalization::Get("升级后");
  EXPECT_TRUE(GameDataCheck::Run(error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(XLocalization::language(), "English");
  EXPECT_EQ(XLocalization::Get("升级后"), before);
}

// A shipped file that no check reads, or reads without checking, would slip into a release:
// breaking any one of them must refuse the start with its name. Documentation (*.md) is read by
// people; pictures are checked where the data names them.
TEST_F(ShippedData, BreakingAnyShippedFileRefusesTheStartNamingIt) {
  test::ShippedCopy copy;
  std::string error;
  // The untouched copy has to pass first, or the refusals below could come from something else.
  ASSERT_TRUE(GameDataCheck::Run(error)) << error;
  int broken = 0;
  for (const auto& file : test::ShippedFiles()) {
    fs::path path(file);
    if (path.extension() == ".md" || file.starts_with("art/")) continue;
    std::string original = copy.Read(file);
    // A lone brace is incomplete JSON and no usable table or text file either.
    copy.Write(file, "{");
    EXPECT_FALSE(GameDataCheck::Run(error)) << file << " is not checked at the start";
    // The extension is left off because messages about tables omit it: data/TreasuryData.csv is
    // looked for as data/TreasuryData.
    std::string name = (path.parent_path() / path.stem()).generic_string();
    EXPECT_NE(error.find(name), std::string::npos) << "breaking " << file << " gave: " << error;
    // Put back before the next round, so that one file at most is broken and the name found
    // belongs to it.
    copy.Write(file, original);
    ++broken;
  }
  // An empty file listing would otherwise pass unnoticed.
  EXPECT_GT(broken, 0);
  EXPECT_TRUE(GameDataCheck::Run(error)) << error;
}

}  // namespace
}  // namespace pelvora
