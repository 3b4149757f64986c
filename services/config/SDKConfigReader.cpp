/*
 * Builds the services configuration from a JSON resource, with a full set of disabled entries as
 * the fallback. ReadConfigData loads the text and gives it to Parse, which fills one SDKConfigData
 * through typed readers, checks its invariant and then logs entries whose stored name disagrees
 * with their type. A reader that fails puts its reason in the shared error string and ends the
 * chain, so a configuration is taken whole or not at all. The package lookup by name stands apart
 * from this path.
 */
#include "services/config/SDKConfigReader.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "services/config/SDKDefine.h"
#include "services/util/EnumText.h"

namespace pelvora {
namespace {

using Json = nlohmann::json;

// Each reader returns false with the reason in `error`; a missing key leaves the member as
// constructed, a key that names no member is ignored.
template <class E>
bool ReadTypes(const Json& root, const char* key, std::vector<E>& out, std::string& error) {
  auto it = root.find(key);
  if (it == root.end()) return true;
  if (!it->is_array()) {
    error = std::string("\"") + key + "\" must be an array of integers";
    return false;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& v = (*it)[i];
    if (!v.is_number_integer()) {
      error = std::string("\"") + key + "\"[" + std::to_string(i) + "] must be an integer, not " + v.dump();
      return false;
    }
    // An integer without an enumerator gives an empty result: 3 in "allAnalystic", whose values
    // end at 2, refuses the whole file.
    auto e = EnumText::FromInt<E>(v.get<long long>());
    if (!e) {
      error = std::string("\"") + key + "\"[" + std::to_string(i) + "]: " + v.dump() + " names no service type";
      return false;
    }
    out.push_back(*e);
  }
  return true;
}

// `where` goes in front of the message to locate the object, for example "iapState"[1].sdkInfo. A
// JSON null is not a string, so it is refused, while a missing key leaves `out` alone.
bool ReadText(const Json& obj, const char* key, std::string& out, const std::string& where, std::string& error) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_string()) {
    error = where + ": \"" + key + "\" must be a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool ReadStates(const Json& root, const char* key, std::vector<SDKUnitState>& out, std::string& error) {
  auto it = root.find(key);
  if (it == root.end()) return true;
  if (!it->is_array()) {
    error = std::string("\"") + key + "\" must be an array of objects";
    return false;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& v = (*it)[i];
    std::string where = std::string("\"") + key + "\"[" + std::to_string(i) + "]";
    if (!v.is_object()) {
      error = where + " must be an object";
      return false;
    }
    // An empty object {} is accepted and still adds a default-constructed state, which keeps the
    // later states at the same index as their types.
    SDKUnitState state;
    if (auto info = v.find("sdkInfo"); info != v.end()) {
      if (!info->is_object()) {
        error = where + ": \"sdkInfo\" must be an object";
        return false;
      }
      if (!ReadText(*info, "version", state.sdkInfo.version, where + ".sdkInfo", error)) return false;
    }
    if (!ReadText(v, "sdkType", state.sdkType, where, error)) return false;
    if (auto sel = v.find("selected"); sel != v.end()) {
      if (!sel->is_boolean()) {
        error = where + ": \"selected\" must be true or false";
        return false;
      }
      state.SetSelected(sel->get<bool>());
    }
    out.push_back(std::move(state));
  }
  return true;
}

bool ReadItems(const Json& root, std::vector<ItemUnit>& out, std::string& error) {
  auto it = root.find("itemsDataList");
  if (it == root.end()) return true;
  if (!it->is_array()) {
    error = "\"itemsDataList\" must be an array of objects";
    return false;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    const Json& v = (*it)[i];
    std::string where = "\"itemsDataList\"[" + std::to_string(i) + "]";
    if (!v.is_object()) {
      error = where + " must be an object";
      return false;
    }
    ItemUnit item;
    if (!ReadText(v, "displayName", item.displayName, where, error) ||
        !ReadText(v, "itemID", item.itemID, where, error) ||
        !ReadText(v, "description", item.description, where, error)) {
      return false;
    }
    if (auto c = v.find("currencyNumber"); c != v.end()) {
      // The range is tested on the wide value, before the cast below: 2147483648 is one above the
      // 32-bit limit and is refused. A value written as 5.0 fails the integer test.
      if (!c->is_number_integer() || c->get<long long>() < std::numeric_limits<int32_t>::min() ||
          c->get<long long>() > std::numeric_limits<int32_t>::max()) {
        error = where + ": \"currencyNumber\" must be a 32-bit integer";
        return false;
      }
      item.currencyNumber = static_cast<int32_t>(c->get<long long>());
    }
    if (auto p = v.find("price"); p != v.end()) {
      // Whole numbers pass as well as fractions, so both 5 and 4.99 are valid prices.
      if (!p->is_number()) {
        error = where + ": \"price\" must be a number";
        return false;
      }
      item.price = p->get<double>();
    }
    out.push_back(std::move(item));
  }
  return true;
}

// A mismatch is logged and nothing else: the entry stays, and the type from the integer list
// remains the one in force.
template <class E>
void WarnOnNames(const char* category, const std::vector<E>& types, const std::vector<SDKUnitState>& states) {
  for (size_t i = 0; i < types.size() && i < states.size(); ++i) {
    std::string name = EnumText::Name(types[i]);
    if (states[i].sdkType != name) {
      Log::Warning(std::string("SDK config: ") + category + " entry " + std::to_string(i) + " is type " + name +
                   " but names itself \"" + states[i].sdkType + "\"");
    }
  }
}

// Appends to both lists in the same step, so they come out equally long with each type once, as
// the invariant of SDKConfigData asks. For AnalysticSDKType that gives Umeng, FaceBookAnalystic
// and Adjust at indexes 0 to 2.
template <class E>
void AddDefaults(std::vector<E>& types, std::vector<SDKUnitState>& states) {
  EnumText::ForEach<E>([&](E e) {
    types.push_back(e);
    states.emplace_back(EnumText::Name(e));
  });
}

}  // namespace

std::optional<SDKConfigData> SDKConfigReader::Parse(std::string_view text, std::string& error) {
  // The last argument turns exceptions off: malformed text comes back as a discarded value, which
  // the next line tests, instead of a throw.
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  if (!root.is_object()) {
    error = "the file must hold one JSON object";
    return std::nullopt;
  }
  SDKConfigData d;
  // The && chain stops at the first failure, so `error` keeps that reason and no later reader
  // overwrites it. `d` may be half filled at that point and is dropped.
  bool ok = ReadTypes(root, "allIAP", d.allIAP, error) && ReadStates(root, "iapState", d.iapState, error) &&
            ReadTypes(root, "allShare", d.allShare, error) && ReadStates(root, "shareState", d.shareState, error) &&
            ReadTypes(root, "allBannerAds", d.allBannerAds, error) &&
            ReadStates(root, "bannerAdsState", d.bannerAdsState, error) &&
            ReadTypes(root, "allInterAds", d.allInterAds, error) &&
            ReadStates(root, "interAdsState", d.interAdsState, error) &&
            ReadTypes(root, "allVideoAds", d.allVideoAds, error) &&
            ReadStates(root, "videoAdsState", d.videoAdsState, error) &&
            ReadTypes(root, "allAnalystic", d.allAnalystic, error) &&
            ReadStates(root, "analysticState", d.analysticState, error) &&
            ReadTypes(root, "allFeedback", d.allFeedback, error) &&
            ReadStates(root, "feedbackState", d.feedbackState, error) &&
            ReadTypes(root, "allGameCenter", d.allGameCenter, error) &&
            ReadStates(root, "gameCenterState", d.gameCenterState, error) && ReadItems(root, d.itemsDataList, error);
  if (!ok) return std::nullopt;
  // Types and states sit under separate keys, so this check has to wait until both are read. A
  // file with a filled "allIAP" but no "iapState" passes the readers and is refused here.
  if (auto broken = d.InvariantError()) {
    error = *broken;
    return std::nullopt;
  }
  WarnOnNames("IAP", d.allIAP, d.iapState);
  WarnOnNames("Share", d.allShare, d.shareState);
  WarnOnNames("BannerAds", d.allBannerAds, d.bannerAdsState);
  WarnOnNames("InterAds", d.allInterAds, d.interAdsState);
  WarnOnNames("VideoAds", d.allVideoAds, d.videoAdsState);
  WarnOnNames("Analystic", d.allAnalystic, d.analysticState);
  WarnOnNames("Feedback", d.allFeedback, d.feedbackState);
  WarnOnNames("GameCenter", d.allGameCenter, d.gameCenterState);
  return d;
}

SDKConfigData SDKConfigReader::ReadConfigData() {
  std::string fileName(SDKDefine::SDK_CONFIG_FILE_NAME);
  // The resource is loaded by a name without its extension; 5 is the length of ".json", so
  // "SDKConfig.json" becomes "SDKConfig". A name with another ending is left as it is.
  if (fileName.ends_with(".json")) fileName.resize(fileName.size() - 5);
  std::string resource = std::string(SDKDefine::SDK_CONFIG_FILE_PATH) + "/" + fileName;
  auto text = Resources::LoadText(resource);
  if (!text) {
    Log::Error(kMissingMessage);
    return GetInitConfigData();
  }
  std::string error;
  auto parsed = Parse(*text, error);
  if (!parsed) {
    Log::Error("SDK config " + resource + ".json refused (" + error + "): every service stays off");
    return GetInitConfigData();
  }
  // Moves the value out of the optional; returning *parsed as it stands would copy all the lists.
  return std::move(*parsed);
}

SDKConfigData SDKConfigReader::GetInitConfigData() {
  SDKConfigData d;
  AddDefaults(d.allIAP, d.iapState);
  AddDefaults(d.allShare, d.shareState);
  AddDefaults(d.allBannerAds, d.bannerAdsState);
  AddDefaults(d.allInterAds, d.interAdsState);
  AddDefaults(d.allVideoAds, d.videoAdsState);
  AddDefaults(d.allAnalystic, d.analysticState);
  AddDefaults(d.allFeedback, d.feedbackState);
  AddDefaults(d.allGameCenter, d.gameCenterState);
  return d;
}

SDKPackageType SDKConfigReader::GetSDKPackageType(std::string_view sdkType) {
  for (int i = 0; i < EnumText::Count<SDKPackageType>(); ++i) {
    auto type = static_cast<SDKPackageType>(i);
    // Unidentify is the answer for no match, so its own name is not searched for, and the loop
    // ends when it gets there.
    if (type == SDKPackageType::Unidentify) break;
    // The match is case-sensitive and may lie anywhere in the text, so a package name with other
    // words around it still counts.
    if (sdkType.find(EnumNames<SDKPackageType>::kNames[static_cast<size_t>(i)]) != std::string_view::npos) return type;
  }
  return SDKPackageType::Unidentify;
}

}  // namespace pelvora
