#include "app/GameDataCheck.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/AdOverlay.h"
#include "app/FloorBuilder.h"
#include "app/SceneLayout.h"
#include "core/AchievementInfo.h"
#include "core/IceCreamInfo.h"
#include "core/NumberManager.h"
#include "core/XLocalization.h"
#include "platform/AnimationClip.h"
#include "platform/BackgroundThreads.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/Synth.h"
#include "screens/ScreenBuilder.h"
#include "screens/TutorialData.h"
#include "screens/UiLayout.h"
#include "screens/UserProtocol.h"
#include "services/config/SDKConfigReader.h"
#include "services/config/ServicesSettings.h"
#include "services/iap/SandboxStore.h"

namespace pelvora {
namespace {

namespace fs = std::filesystem;

// The names (without extension) of a resources folder's files that end in `extension`, sorted.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(Resources::Root()) / folder, ec)) {
    if (entry.is_regular_file(ec) && entry.path().extension() == extension) names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

std::string NoPicture(const std::string& name) {
  return "\"" + name + "\" has no picture resources/art/" + name + ".svg";
}

// The balance tables, read by the balance manager on a scratch engine: its store lives in
// memory, so nothing of the player's progress is touched. The layout's counters must each have
// their table row.
bool Tables(const SceneLayout* layout, std::string& error) {
  Engine scratch;
  auto* numbers = scratch.CreateObject("NumberManager")->AddComponent<NumberManager>();
  if (!numbers->loaded()) return Fail(error, numbers->loadError());
  for (size_t i = 0; layout && i < layout->counters.size(); ++i) {
    int id = layout->counters[i].id;
    if (!numbers->WorkenchData.count(id)) {
      return Fail(error, std::string(SceneLayout::kFileName) + ": counters[" + std::to_string(i) + "].id: counter " +
                             std::to_string(id) + " has no rows in the balance table data/WorkbenchData");
    }
  }
  return true;
}

// Every language's text table: present, free of carriage returns (a file saved with CRLF line
// ends), and holding the same keys as the others, so no language falls back to raw keys.
bool Localization(std::string& error) {
  std::string problem;
  // The languages the game can pick, and any other table shipped.
  std::set<std::string> languages = {NumberManager::InterfaceLanguage("Chinese"),
                                     NumberManager::InterfaceLanguage("English")};
  for (const auto& name : FilesIn("Localization", ".txt")) languages.insert(name);
  const std::string before = XLocalization::currentLanguage;
  const bool wasLoaded = XLocalization::localizationLoaded;
  std::map<std::string, std::set<std::string>> keys;
  for (const auto& language : languages) {
    std::string file = "resources/" + XLocalization::filePath + language + ".txt";
    XLocalization::language(language);
    if (!XLocalization::localizationLoaded) {
      problem = file + ": missing file";
      break;
    }
    if (XLocalization::Entries().empty()) {
      problem = file + ": no texts (each line holds a key, \" = \" and its text)";
      break;
    }
    for (const auto& [key, value] : XLocalization::Entries()) {
      if (value.find('\r') != std::string::npos) {
        problem = file + ": \"" + key + "\": a carriage return in the text (save the file with LF line ends)";
        break;
      }
      keys[language].insert(key);
    }
    if (!problem.empty()) break;
  }
  for (auto a = keys.begin(); problem.empty() && a != keys.end(); ++a) {
    for (const auto& [other, otherKeys] : keys) {
      auto missing =
          std::find_if(otherKeys.begin(), otherKeys.end(), [&](const std::string& k) { return !a->second.count(k); });
      if (missing == otherKeys.end()) continue;
      problem = "resources/" + XLocalization::filePath + a->first + ".txt: \"" + *missing + "\": missing (" + other +
                ".txt has it)";
      break;
    }
  }
  // Back to the table the game had, or to none.
  if (wasLoaded) {
    XLocalization::language(before);
  } else {
    XLocalization::currentLanguage = before;
    XLocalization::localizationLoaded = false;
  }
  return problem.empty() || Fail(error, problem);
}

// The designer lists, with the pictures the kinds name.
bool DesignerLists(std::string& error) {
  auto kinds = IceCreamInfo::Load(error);
  if (!kinds) return Fail(error, "resources/" + error);
  for (size_t i = 0; i < kinds->item.size(); ++i) {
    const IceCream& k = kinds->item[i];
    std::pair<const char*, const std::string*> pictures[] = {
        {"Icon", &k.Icon},
        {"CommodityIcon", &k.CommodityIcon},
        {"CounterIcon", &k.CounterIcon},
        {"UISelectIcon", &k.UISelectIcon}};
    for (const auto& [field, picture] : pictures) {
      if (SceneLayout::HasPicture(*picture)) continue;
      return Fail(error, "resources/" + std::string(IceCreamInfo::kResource) + ".json: entry " + std::to_string(i) +
                             ": \"" + field + "\": " + NoPicture(*picture));
    }
  }
  if (!AchievementInfo::Load(error)) return Fail(error, "resources/" + error);
  return true;
}

// The first-run guide: its placements (as many as the steps show), texts every table has, and
// the layout's elements the guide and the highlight overlay work with.
bool TutorialFiles(std::string& error) {
  auto data = TutorialData::Load(error);
  if (!data) return Fail(error, "resources/" + error);
  const std::string file = "resources/" + std::string(TutorialData::kResource) + ".json";
  const std::string before = XLocalization::currentLanguage;
  const bool wasLoaded = XLocalization::localizationLoaded;
  XLocalization::language(NumberManager::InterfaceLanguage("Chinese"));
  std::set<std::string> keys;
  for (const auto& [key, value] : XLocalization::Entries()) keys.insert(key);
  if (wasLoaded) {
    XLocalization::language(before);
  } else {
    XLocalization::currentLanguage = before;
    XLocalization::localizationLoaded = false;
  }
  for (size_t i = 0; i < data->tutorial.size(); ++i) {
    const TutorialVectorPos& p = data->tutorial[i];
    for (const auto& [field, key] : {std::pair<const char*, const std::string*>{"description", &p.description},
                                     std::pair<const char*, const std::string*>{"ClickEnd", &p.ClickEnd}}) {
      if (key->empty() || keys.count(*key)) continue;
      return Fail(error, file + ": tutorial[" + std::to_string(i) + "]." + field + ": \"" + *key +
                             "\" is no key of the text tables (resources/Localization)");
    }
  }
  const std::string layoutFile = "resources/ui/Tutorial.json";
  std::string problem;
  const UiLayout* layout = UiLayout::Reload("Tutorial", problem);
  if (!layout) return Fail(error, problem);
  const std::pair<const char*, std::vector<std::string>> parts[] = {
      {"guide", {"desGround", "desGround/des", "anchor", "anchor/ClickParent", "anchor/ClickParent/Click"}},
      {"highlight", {"hightLightArea", "info"}}};
  for (const auto& [tree, paths] : parts) {
    const UiNode* root = layout->Node(tree);
    if (!root) return Fail(error, layoutFile + ": nodes." + tree + ": missing");
    for (const std::string& path : paths) {
      const UiNode* at = root;
      for (size_t from = 0; at && from <= path.size();) {
        size_t slash = path.find('/', from);
        std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        const UiNode* next = nullptr;
        for (const UiNode& c : at->children) {
          if (c.name == name) next = &c;
        }
        at = next;
        if (slash == std::string::npos) break;
        from = slash + 1;
      }
      if (!at) return Fail(error, layoutFile + ": nodes." + tree + ": needs an element " + path);
    }
  }
  for (const char* picture : {"ChineseClickSprite", "EnghlishClickSprite", "cubeSprite", "cubesSprite"}) {
    if (layout->Picture(picture).empty()) return Fail(error, layoutFile + ": pictures." + picture + ": missing");
  }
  return true;
}

// Every animation controller, with the pictures its keys switch to; those the floor plays must
// be there (the staff's clips drive the sales). The operations their events name are those the
// floor's receivers register, which come with the builder.
bool Animations(std::string& error) {
  std::vector<std::string> names = FilesIn("animation", ".json");
  for (const auto& played : FloorBuilder::Controllers()) {
    if (!std::binary_search(names.begin(), names.end(), played)) {
      return Fail(error, AnimationLibrary::FileName(played) + ": missing file (the shop floor plays it)");
    }
  }
  for (const auto& name : names) {
    auto ctrl = AnimationLibrary::Load(name, error);
    if (!ctrl) return false;
    for (const auto& [clipName, clip] : ctrl->clips) {
      for (const auto& key : clip.keys) {
        if (!key.sprite || SceneLayout::HasPicture(*key.sprite)) continue;
        return Fail(error, AnimationLibrary::FileName(name) + ": clips." + clipName + ".keys: " + NoPicture(*key.sprite));
      }
    }
  }
  return true;
}

bool SoundRecipes(std::string& error) {
  const std::string file = "resources/audio/clips.json";
  auto text = Resources::LoadText("audio/clips.json");
  if (!text) return Fail(error, file + ": missing file");
  SynthBook book = Synth::Parse(*text);
  if (!book.errors.empty()) return Fail(error, file + ": " + book.errors.front());
  if (book.clips.empty()) return Fail(error, file + ": clips: no sound recipes");
  return true;
}

// The services' two files. At run time a broken one falls back to defaults (an updated copy
// from the network may be broken); the shipped ones must read cleanly.
bool ServicesFiles(std::string& error) {
  for (std::string_view name : {std::string_view("Configs/SDKConfig"), std::string_view("Configs/Services"),
                                SandboxStore::kSettingsResource}) {
    const std::string file = "resources/" + std::string(name) + ".json";
    auto text = Resources::LoadText(name);
    if (!text) return Fail(error, file + ": missing file");
    std::string problem;
    bool ok = name == "Configs/SDKConfig" ? SDKConfigReader::Parse(*text, problem).has_value()
              : name == "Configs/Services" ? ServicesSettings::Parse(*text, problem).has_value()
                                           : SandboxStore::ParseSettings(*text, problem).has_value();
    if (!ok) return Fail(error, file + ": " + problem);
  }
  return true;
}

}  // namespace

bool GameDataCheck::Run(std::string& error) {
  error.clear();
  // The screens' layouts are the larger half of the work and depend on nothing else checked
  // here: they are read on a second thread meanwhile. The first fault is still the one the
  // order below names.
  std::string screensError;
  (void)Resources::Root();  // found once, before the threads read it
  auto screens = BackgroundThreads::Async([&screensError] {
    return ScreenBuilder::CheckLayouts(screensError) && AdOverlay::CheckLayout(screensError);
  });
  // So are the animations, sounds and services' files.
  std::string animationsError, filesError;
  auto animations = BackgroundThreads::Async([&animationsError] { return Animations(animationsError); });
  auto files = BackgroundThreads::Async([&filesError] { return SoundRecipes(filesError) && ServicesFiles(filesError); });
  std::string layoutError;
  std::shared_ptr<const SceneLayout> layout = SceneLayout::Shared(layoutError);
  // In the order the start reads them; the layout's fault comes after the tables' own.
  bool ok = Tables(layout.get(), error) && Localization(error) && DesignerLists(error) && TutorialFiles(error);
  const bool animationsOk = animations.get(), filesOk = files.get(), screensOk = screens.get();
  if (ok && !animationsOk) ok = Fail(error, animationsError);
  if (ok && !layout) ok = Fail(error, layoutError);
  if (ok && !filesOk) ok = Fail(error, filesError);
  if (ok && !screensOk) ok = Fail(error, screensError);
  return ok && UserProtocol::CheckAgreements(error);
}

}  // namespace pelvora
