#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "services/net/TaviParamsData.h"
#include "services/net/TaviParamsType.h"

namespace pelvora {

// Online parameters: fetched once when created, handled on the main thread, cached in the
// store under "TaviParams" and read by name with the caller's default. Until the reply has been
// handled every query answers its default, even when a cached list exists.
class TaviParamManager : public Singleton<TaviParamManager> {
 public:
  // Absent until the reply (or its failure) has been handled.
  std::optional<TaviParamsData> paramsData;

  void Awake() override;

  std::string GetParam(std::string_view pType, std::string_view defaultVal) const;
  int GetParam_Int(std::string_view pType, int defaultVal) const;
  std::string GetParam(TaviParamsType pType, std::string_view defaultVal) const;
  int GetParam_Int(TaviParamsType pType, int defaultVal) const;

  // Takes the server's reply (the empty text for a failed request). Only a readable reply with
  // "code" 0 and a list replaces the cache; anything else falls back to the cache.
  void HandleReply(const std::string& reply);
  bool replyHandled() const { return replyHandled_; }

  // A decimal 32-bit integer with optional surrounding white space and sign; nothing otherwise.
  static std::optional<int> ParseInt(std::string_view text);

 private:
  const TaviParamUnit* Find(std::string_view pType) const;
  void ReadCache();
  bool replyHandled_ = false;
};

}  // namespace pelvora
