#pragma once

#include <string>
#include <string_view>

#include "core/StoreKeys.h"

namespace pelvora {

// Addresses of the parameter server and of the publisher backend: the hosts come from the
// services settings, the paths are fixed.
class ParamsDefine {
 public:
  static constexpr std::string_view kParamsPath = "/gameserver/app/v1/gameParam/";
  static constexpr std::string_view TAVIPARAMS_SAVE_STRING = StoreKeys::kTaviParams;

  // The parameter address ends in the publisher app key.
  static std::string TAVIPARAMS_URL();
  static std::string TAVISERVERTIME_URL();
  static std::string TAVISERVER_URL_REGISTER();
  static std::string TAVISERVER_URL_LOGIN();
  static std::string TAVISERVER_URL_UPLOADRANK();
  static std::string TAVISERVER_URL_TOTALRANK();
  static std::string TAVISERVER_URL_TODAYRANK();
  static std::string TAVISERVER_URL_CRASHREPORT();
};

}  // namespace pelvora
