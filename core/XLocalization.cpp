/*
 * Holds the loaded texts as a vector in table order plus a hash map from each key to its position
 * there. Parse fills both through Add, and Get reads them. While the loaded flag is up, Load does
 * nothing; while it is down, Get hands the key back. Objects register by passing themselves to
 * Get, and a language switch calls LoadKey on their targets.
 */
#include "core/XLocalization.h"

#include <algorithm>

#include "core/LocalizeTarget.h"
#include "core/StringSplit.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

constexpr std::string_view kSeparator = " = ";
constexpr std::string_view kLineBreak = "\n";

// Builds a new string rather than replacing in place (GCC 12 at -O3 warns falsely on that).
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  size_t start = 0;
  // The search resumes behind each match, so inserted text is not searched again. An empty `from`
  // would keep this loop from advancing.
  for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, start)) {
    out.append(s, start, pos - start);
    out.append(to);
    start = pos + from.size();
  }
  out.append(s, start, std::string::npos);
  s = std::move(out);
}

}  // namespace

void XLocalization::language(std::string value) {
  currentLanguage = std::move(value);
  // Load returns at once while this flag is up, so it has to drop first.
  localizationLoaded = false;
  Load();
  std::erase_if(localizeObjects, [](const Ref<GameObject>& o) { return !o; });
  // A refresh may register more objects; walk the list as it stood.
  std::vector<Ref<GameObject>> objects = localizeObjects;
  for (const auto& ref : objects) {
    GameObject* object = ref.Get();
    if (!object) continue;
    for (LocalizeTarget* target : object->GetComponents<LocalizeTarget>()) target->LoadKey();
  }
}

void XLocalization::Load() {
  if (localizationLoaded) return;
  // Emptied before the read, so a missing table leaves no texts of the previous language; the flag
  // then stays down and the next Load tries again.
  dictionary.clear();
  index.clear();
  auto text = Resources::LoadText(filePath + currentLanguage);
  if (!text) {
    Log::Warning("[Localization] Localization not found: " + filePath + currentLanguage);
    return;
  }
  Parse(*text);
  localizationLoaded = true;
}

void XLocalization::Parse(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());

  size_t start = 0;
  // A last line without a line break sets end to the text's size, and start then passes it and
  // ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::vector<std::string> pieces = StringSplit::Split(text.substr(start, end - start), kSeparator);
    start = end + 1;
    if (pieces.size() < 2) continue;

    const std::string& key = pieces[0];
    std::string value = pieces[1];
    // Later pieces rejoin the value unless they equal the key or the value so far: "a = b = c"
    // gives "b = c", while "a = b = a" gives "b".
    for (size_t i = 2; i < pieces.size(); ++i) {
      if (pieces[i] != key && pieces[i] != value) value += std::string(kSeparator) + pieces[i];
    }
    ReplaceAll(value, "\\n", kLineBreak);
    if (index.count(key)) {
      Log::Warning("[Localization] Identical keys (" + key + ") found while loading localization");
      continue;
    }
    Add(key, std::move(value));
  }
}

void XLocalization::Add(std::string key, std::string value) {
  // The size before the append is the new entry's position, and the key is copied here before the
  // next line moves it away.
  index.emplace(key, dictionary.size());
  dictionary.emplace_back(std::move(key), std::move(value));
}

std::string XLocalization::Get(const std::string& key) {
  if (!localizationLoaded) {
    Log::Warning("[Localization] Localization hasn't been loaded yet.");
    return key;
  }
  auto it = index.find(key);
  if (it != index.end()) return dictionary[it->second].second;
  Log::Warning("[Localization] Could not find the key " + key);
  return key;
}

std::string XLocalization::Get(GameObject* currentObject, const std::string& key) {
  if (currentObject) {
    bool known = std::any_of(localizeObjects.begin(), localizeObjects.end(),
                             [&](const Ref<GameObject>& o) { return o.Get() == currentObject; });
    if (!known) localizeObjects.emplace_back(currentObject);
  }
  return Get(key);
}

void XLocalization::Set(const std::string& key, const std::string& value) {
  // Loading later would clear the dictionary and lose the text set here.
  Load();
  auto it = index.find(key);
  if (it != index.end()) {
    dictionary[it->second].second = value;
  } else {
    Add(key, value);
  }
}

void XLocalization::Reset() {
  filePath = "Localization/";
  currentLanguage = "Example";
  localizationLoaded = false;
  dictionary.clear();
  index.clear();
  localizeObjects.clear();
}

}  // namespace pelvora
