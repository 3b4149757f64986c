#pragma once

#include <string>

#include "platform/Math.h"

namespace pelvora {

// Number formatting and angle helpers.
class MathUtil {
 public:
  // The short form of an amount: the largest scale the amount reaches (K, M, B, T, aa .. hh)
  // with exactly two decimals, e.g. 1234567 gives 1.23M. Below 1000 (and for every negative
  // amount) the whole number with group separators, e.g. -5000 gives -5,000. The culture is
  // fixed: "." decimal point and "," grouping on every device.
  static std::string ReadLongNumber(float number);

  // Signed smallest angle in degrees (-180..180) from the direction of vec1 to that of vec2,
  // both taken in the x-y plane.
  static float CalculateAngleBetweenTwoVectors(Vec3 vec1, Vec3 vec2);
};

}  // namespace pelvora
