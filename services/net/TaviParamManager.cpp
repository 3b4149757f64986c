/*
 * Requests the parameter list once and answers lookups from the list held in memory. Awake starts
 * the request, and its reply reaches HandleReply through the main-thread queue. HandleReply either
 * takes the new list and stores it, or loads the stored one; both paths end in paramsData, which
 * the getters search. The enum overloads only turn their argument into a name and call the text
 * ones.
 */
#include "services/net/TaviParamManager.h"

#include <charconv>

#include "platform/Log.h"
#include "services/net/HttpUtils.h"
#include "services/net/ParamsDefine.h"
#include "services/net/UFThreadLoom.h"
#include "services/util/EnumText.h"
#include "services/util/SecretMask.h"

namespace pelvora {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

void TaviParamManager::Awake() {
  // The reply reaches this object through the main-thread queue, which must exist by then.
  UFThreadLoom::Current();
  std::weak_ptr<LifeToken> life = Life();
  HttpUtils::AsyncHttpGet(ParamsDefine::TAVIPARAMS_URL(), {}, [this, life](const std::string& reply) {
    UFThreadLoom::QueueOnMainThread(UFThreadLoom::WhileAlive(life.lock(), [this, reply] { HandleReply(reply); }));
  });
}

void TaviParamManager::HandleReply(const std::string& reply) {
  replyHandled_ = true;
  if (reply.empty()) {
    // An empty reply stands for a failed request, so the last good list is used.
    ReadCache();
  } else {
    std::string error;
    auto parsed = TaviParamsData::Parse(reply, error);
    if (!parsed) {
      Log::Warning(SecretMask::Apply("转换Json格式失败:" + reply));
      ReadCache();
    } else if (!parsed->hasCode || parsed->code != 0 || !parsed->hasList) {
      // A reply without "code" leaves the number at 0, which would pass for success; hasCode is
      // what keeps it out.
      Log::Warning(SecretMask::Apply("Online parameters refused (code " + std::to_string(parsed->code) +
                                     (parsed->hasList ? "" : ", no list") + "): " + parsed->message));
      ReadCache();
    } else {
      paramsData = std::move(*parsed);
      // Saves the list written anew from the parsed members, so keys that Parse ignores do not
      // reach the store.
      engine().store().SetString(ParamsDefine::TAVIPARAMS_SAVE_STRING, paramsData->ToJson());
      engine().store().Flush();
    }
  }
  if (!paramsData) return;
  std::string line = "获取在线参数:";
  for (const auto& u : paramsData->dataList) line += " || " + u.name + " : " + u.value;
  Log::Info(SecretMask::Apply(line));
}

void TaviParamManager::ReadCache() {
  std::string cached = engine().store().GetString(ParamsDefine::TAVIPARAMS_SAVE_STRING, "");
  // Dropped first, so an empty or unreadable cache leaves no list at all rather than an older one.
  paramsData.reset();
  if (cached.empty()) return;
  std::string error;
  auto parsed = TaviParamsData::Parse(cached, error);
  // The code is not tested again, because HandleReply stores only replies with code 0.
  if (parsed && parsed->hasList) {
    paramsData = std::move(*parsed);
  } else {
    Log::Warning("Online parameters: the cached list is unreadable (" + error + ")");
  }
}

// The first of several equal names wins. The pointer leads into paramsData and is void once that
// is replaced.
const TaviParamUnit* TaviParamManager::Find(std::string_view pType) const {
  if (!paramsData) return nullptr;
  for (const auto& u : paramsData->dataList) {
    if (u.name == pType) return &u;
  }
  return nullptr;
}

std::string TaviParamManager::GetParam(std::string_view pType, std::string_view defaultVal) const {
  if (const TaviParamUnit* u = Find(pType)) return u->value;
  Log::Info("在线参数列表中无该值=>" + std::string(pType) + " 使用默认值:" + std::string(defaultVal));
  return std::string(defaultVal);
}

int TaviParamManager::GetParam_Int(std::string_view pType, int defaultVal) const {
  const TaviParamUnit* u = Find(pType);
  if (!u) {
    Log::Info("在线参数列表中无该值=>" + std::string(pType) + " 使用默认值:" + std::to_string(defaultVal));
    return defaultVal;
  }
  if (auto v = ParseInt(u->value)) return *v;
  Log::Warning("在线参数格式错误=>" + std::string(pType) + ":" + u->value +
               " 使用默认值:" + std::to_string(defaultVal));
  return defaultVal;
}

std::string TaviParamManager::GetParam(TaviParamsType pType, std::string_view defaultVal) const {
  return GetParam(EnumText::Name(pType), defaultVal);
}

int TaviParamManager::GetParam_Int(TaviParamsType pType, int defaultVal) const {
  return GetParam_Int(EnumText::Name(pType), defaultVal);
}

// " -42 " is trimmed, loses its sign, is read as 42 and negated. "12a" and "3.5" give nothing, as
// characters remain.
std::optional<int> TaviParamManager::ParseInt(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars accepts a minus itself, so "+-5" would pass without this check.
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // The wider type lets "-2147483648" through: its magnitude, 2147483648, does not fit a 32-bit
  // integer before the sign is applied.
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace pelvora
