/*
 * Adds ten degrees each frame and wraps at 360, so 355 becomes 5.
 */
#include "screens/RotateImage.h"

#include <cmath>

#include "platform/Transform.h"

namespace pelvora {

void RotateImage::Update() {
  float z = std::fmod(transform().localRotationZ() + kDegreesPerFrame, 360.0f);
  transform().SetLocalRotationZ(z);
}

}  // namespace pelvora
