#pragma once

#include <string>

#include "platform/Math.h"

namespace pelvora {

// One placement of the tutorial's pointer and description box (designer data).
struct TutorialVectorPos {
  // The pointer's parent, in canvas units from the point it shows (the step's target).
  Vec3 ClickPos;
  // The description box on phones, tall phones and tablets, in canvas units from the layer's centre.
  Vec3 desPos, IphoneXDesPos, IpadDesPos;
  // The pointer picture inside its parent.
  Vec3 imagePos;
  // The pointer parent's turn, Euler angles in degrees (the picture plane turns by z).
  Vec3 ClickRotate;
  // Text-table keys: the box's text, and the notice shown when the step hides (empty: none).
  std::string description;
  std::string ClickEnd;
};

}  // namespace pelvora
