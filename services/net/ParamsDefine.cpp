/*
 * Joins the hosts held in the services settings with fixed paths; the settings are asked again at
 * each call and no address is kept here.
 */
#include "services/net/ParamsDefine.h"

#include "services/config/SDKData.h"

namespace pelvora {
namespace {

// Plain joining: the path brings the slash between the two, so the backend setting is expected to
// end without one.
std::string Backend(std::string_view path) { return SDKData::Settings()->backend + std::string(path); }

}  // namespace

std::string ParamsDefine::TAVIPARAMS_URL() {
  auto s = SDKData::Settings();
  return s->parameterServer + std::string(kParamsPath) + s->taviKey;
}
std::string ParamsDefine::TAVISERVERTIME_URL() { return Backend("/app/v1/game/gettime"); }
std::string ParamsDefine::TAVISERVER_URL_REGISTER() { return Backend("/app/v1/mobile/register"); }
// Guest and platform logins both post here; their platformType field tells them apart.
std::string ParamsDefine::TAVISERVER_URL_LOGIN() { return Backend("/app/v1/member/register"); }
std::string ParamsDefine::TAVISERVER_URL_UPLOADRANK() { return Backend("/app/v1/rank/upload"); }
std::string ParamsDefine::TAVISERVER_URL_TOTALRANK() { return Backend("/app/v1/rank/total"); }
std::string ParamsDefine::TAVISERVER_URL_TODAYRANK() { return Backend("/app/v1/rank/today"); }
std::string ParamsDefine::TAVISERVER_URL_CRASHREPORT() { return Backend("/app/v1/crash/report"); }

}  // namespace pelvora
