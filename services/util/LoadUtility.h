#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/ImageCodec.h"
#include "platform/Log.h"
#include "services/util/InsertionOrderedMap.h"
#include "services/util/Serialization.h"
#include "services/util/XmlDocument.h"

namespace pelvora {

// A picture read from a file, as a sprite covering all of it with its pivot at the centre.
struct LoadedSprite {
  DecodedImage texture;
  float x = 0, y = 0, width = 0, height = 0;
  float pivotX = 0.5f, pivotY = 0.5f;
};

// Files and JSON records in the app's storage: the services' data folder and the packaged
// resources. Records are written with nlohmann's serialiser (a type provides to_json and
// from_json). Nothing here throws: a failure is logged and gives false, an empty text or
// nothing; a missing file reads as nothing without a line.
class LoadUtility {
 public:
  // The services' data folder.
  static std::string PersistentDataPath();

  template <class T>
  static bool WriteJson(const T& data, const std::string& path) {
    std::string text;
    try {
      text = nlohmann::json(data).dump();
    } catch (const std::exception& e) {
      Log::Error("LoadUtility: cannot serialise for " + path + ": " + e.what());
      return false;
    }
    return WriteText(path, text);
  }
  // To the data folder + "/" + the type's name + ".Json".
  template <class T>
  static bool WriteJson(const T& data) {
    return WriteJson(data, DefaultPath<T>());
  }
  // A wrapped dictionary; answers the JSON text, empty when it was not written.
  template <class K, class V>
  static std::string WriteJson(Serialization<K, V>& data, const std::string& path) {
    std::string text;
    try {
      text = data.ToJson().dump();
    } catch (const std::exception& e) {
      Log::Error("LoadUtility: cannot serialise for " + path + ": " + e.what());
      return {};
    }
    return WriteText(path, text) ? text : std::string();
  }

  template <class T>
  static std::optional<T> ReadJson() {
    return ReadJson<T>(DefaultPath<T>());
  }
  template <class T>
  static std::optional<T> ReadJson(const std::string& path) {
    auto j = ReadParsed<nlohmann::json>(path);
    if (!j) return std::nullopt;
    try {
      return j->template get<T>();
    } catch (const std::exception& e) {
      Log::Error("LoadUtility: " + path + " does not hold the record: " + e.what());
      return std::nullopt;
    }
  }
  // A wrapped dictionary; nothing for a missing file or one with a repeated key.
  template <class K, class V>
  static std::optional<InsertionOrderedMap<K, V>> ReadJson(const std::string& path) {
    auto j = ReadParsed<nlohmann::ordered_json>(path);
    if (!j) return std::nullopt;
    std::string error;
    auto s = Serialization<K, V>::FromJson(*j, error);
    if (!s) {
      Log::Error("LoadUtility: " + path + ": " + error);
      return std::nullopt;
    }
    return s->ToDictionary();
  }

  // Deletes the file; false (logged) when it exists and cannot be deleted.
  static bool DirectorJson(const std::string& path);
  // Joins the two texts as they are (no separator added), creates that folder when missing and
  // answers the joined path; empty when it cannot be made.
  static std::string CreateFolder(const std::string& path, const std::string& FolderName);
  // Nothing when the data folder's "CusPNG" holds no PNG file; otherwise the picture at `path`.
  static std::optional<LoadedSprite> ReadSprite(const std::string& path);
  // Parses the packaged resource file `name` (a relative path under the resources folder) as XML.
  static std::optional<XmlDocument> GetXMLInStreaming(const std::string& name);

  // The class name without namespace, as the default file names use it.
  template <class T>
  static std::string TypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                             std::free);
    std::string name = status == 0 && d ? d.get() : typeid(T).name();
    size_t pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
  }

 private:
  template <class T>
  static std::string DefaultPath() {
    return PersistentDataPath() + "/" + TypeName<T>() + ".Json";
  }
  static bool WriteText(const std::string& path, const std::string& text);
  // Nothing (silently) for a missing file; nothing, logged, for one that cannot be read or is
  // nested too deep.
  static std::optional<std::string> ReadText(const std::string& path);
  // The same, parsed; nothing, logged, for text that is not JSON.
  template <class J>
  static std::optional<J> ReadParsed(const std::string& path) {
    auto text = ReadText(path);
    if (!text) return std::nullopt;
    J j = J::parse(*text, nullptr, false);
    if (j.is_discarded()) {
      Log::Error("LoadUtility: " + path + " is not JSON");
      return std::nullopt;
    }
    return j;
  }
};

}  // namespace pelvora
