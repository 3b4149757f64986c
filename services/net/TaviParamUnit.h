#pragma once

#include <string>

namespace pelvora {

// One online parameter: its name, its value as text and the publisher's remark.
struct TaviParamUnit {
  std::string name;
  std::string value;
  std::string remark;

  TaviParamUnit() = default;
  TaviParamUnit(std::string n, std::string v, std::string r)
      : name(std::move(n)), value(std::move(v)), remark(std::move(r)) {}
  bool operator==(const TaviParamUnit&) const = default;
};

}  // namespace pelvora
