#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Ref.h"

namespace pelvora {

class GameObject;

// The game's one text table: texts by key for the current language. The keys are mostly the
// Chinese texts themselves, so a missing entry still reads. Lookups never fail: a missing table
// or key gives the key back. Main thread only.
class XLocalization {
 public:
  // Folder of the table resources; a table is the resource filePath + language name.
  static inline std::string filePath = "Localization/";
  static inline std::string currentLanguage = "Example";
  static inline bool localizationLoaded = false;

  static const std::string& language() { return currentLanguage; }
  // Switches the table and refreshes every registered object that still exists.
  static void language(std::string value);

  // Reads the table unless it is already loaded.
  static void Load();
  static void LoadLocalization() { Load(); }

  static std::string Get(const std::string& key);
  // The same lookup; the object is remembered so that a language switch refreshes it.
  static std::string Get(GameObject* currentObject, const std::string& key);
  // Sets a text in memory (loading the table first); new keys go at the end.
  static void Set(const std::string& key, const std::string& value);

  // The loaded entries in table order.
  static const std::vector<std::pair<std::string, std::string>>& Entries() { return dictionary; }
  // Back to the state at process start (tests).
  static void Reset();
  // Adds the entries of a table's text (tests and tools; Load reads the resource).
  static void ParseText(std::string_view text) { Parse(text); }

 private:
  static void Parse(std::string_view text);
  static void Add(std::string key, std::string value);

  // dictionary: entries in order, with an index by key.
  static inline std::vector<std::pair<std::string, std::string>> dictionary;
  static inline std::unordered_map<std::string, size_t> index;
  static inline std::vector<Ref<GameObject>> localizeObjects;
};

}  // namespace pelvora
