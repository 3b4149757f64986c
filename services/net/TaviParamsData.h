#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/net/TaviParamUnit.h"

namespace pelvora {

// The parameter server's reply, and the cached copy of the last good one.
struct TaviParamsData {
  int32_t code = 0;
  int32_t dataCount = 0;
  std::string message;
  std::vector<TaviParamUnit> dataList;
  // Whether the text held "code" and "dataList" at all (a reply without them is no list).
  bool hasCode = false;
  bool hasList = false;

  // Nothing for a text that is not JSON, is JSON null or not an object, or holds a value of the
  // wrong type (a number where a text belongs makes the whole reply unreadable); `error` says
  // why. Missing keys leave the member empty; unknown keys are ignored.
  static std::optional<TaviParamsData> Parse(std::string_view text, std::string& error);
  // The JSON text with the keys "code", "dataCount", "message", "dataList" in that order.
  std::string ToJson() const;
};

}  // namespace pelvora
