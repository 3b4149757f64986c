#pragma once

#include <string>
#include <string_view>

#include "core/ScreenShape.h"
#include "platform/Math.h"

namespace pelvora {

class GameObject;
class Transform;

// A rotation as a quaternion (x, y, z, w).
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
};

// Small scene and file helpers of the services layer. None throws: failures are logged and
// give nothing or false.
class UFLumenTools {
 public:
  // The screen shape operations read the running screen anew on every call; the arithmetic is
  // core's ScreenShape, which the screens use as well.
  static IPhoneDeviceType GetDeviceType() { return ScreenShape::Current(); }
  static float GetScreenCorrectValue(float min, float max) { return ScreenShape::CurrentCorrectValue(min, max); }
  static float GetScreenCorrectValue(float min, float max, float startAspect, float endAspect) {
    return ScreenShape::CurrentCorrectValue(min, max, startAspect, endAspect);
  }
  // The active object at `explicitPath` ("Root/Child"), then its descendant at `hiddenPath`,
  // which may be hidden; nothing when either is missing.
  static GameObject* FindHiddenObject(std::string_view explicitPath, std::string_view hiddenPath);
  static Transform* FindHiddenTransform(std::string_view explicitPath, std::string_view hiddenPath);
  // Re-parents `currentTran` under `parentTran` with local position 0 and local scale 1.
  static void SetParent(Transform* currentTran, Transform* parentTran);
  // Removes every child; without a parent, logs "Transform为空".
  static void DestroyAllChildObject(Transform* parent);
  // Shows or hides every child; without a parent, the same line.
  static void SetChildObjectState(Transform* parent, bool state);
  // `angle` degrees about `axis`: (axis × sin(h), cos(h)), h = angle / 2 in radians; the axis
  // is taken as it is, not normalised.
  static Quaternion GetQuaternionByAxisAndAngle(Vec3 axis, float angle);
  // Logs `content` and writes it to folder + "/" + file name: the data folder's "TextFiles"
  // when `fileSavePath` is empty, "text.txt" when `fileName` is. With `autoOpen` the file is
  // opened with the system's handler. False when it cannot be written.
  static bool GenerateTextFile(const std::string& content, const std::string& fileSavePath,
                               const std::string& fileName, bool autoOpen);
  // Creates the folder `filePath` when nothing of that name exists; false when it cannot.
  static bool CheckPath(const std::string& filePath);
  // The address of the packaged assets: "jar:file://" + the resources folder + "!/assets".
  static std::string GetStreamingDataPath();
};

}  // namespace pelvora
