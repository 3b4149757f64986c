/*
 * Finds, re-parents, clears and toggles scene objects, builds rotations and writes text files,
 * holding no state between calls. The helpers that change a transform log and return when it is
 * null, while the lookups answer null without a log. GenerateTextFile settles the folder and
 * checks the name before CheckPath makes the folder, so a refused name leaves no new folder
 * behind.
 */
#include "services/util/UFLumenTools.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Transform.h"
#include "platform/UrlOpener.h"
#include "services/config/SDKData.h"
#include "services/util/SafePath.h"

namespace pelvora {

namespace fs = std::filesystem;

GameObject* UFLumenTools::FindHiddenObject(std::string_view explicitPath, std::string_view hiddenPath) {
  Engine* engine = Engine::Current();
  if (!engine || explicitPath.empty()) return nullptr;
  // Without a slash this is npos, so substr(0, npos) is the whole path and the second lookup is
  // skipped; "Root/A/B" splits into "Root" and "A/B".
  size_t slash = explicitPath.find('/');
  GameObject* found = engine->Find(explicitPath.substr(0, slash));
  if (found && slash != std::string_view::npos) found = found->Find(explicitPath.substr(slash + 1));
  if (!found || !found->activeInHierarchy()) return nullptr;
  return hiddenPath.empty() ? nullptr : found->Find(hiddenPath);
}

Transform* UFLumenTools::FindHiddenTransform(std::string_view explicitPath, std::string_view hiddenPath) {
  GameObject* found = FindHiddenObject(explicitPath, hiddenPath);
  return found ? &found->transform() : nullptr;
}

void UFLumenTools::SetParent(Transform* currentTran, Transform* parentTran) {
  if (!currentTran) {
    Log::Error("Transform为空");
    return;
  }
  // A null parent is passed on as null. Position and scale are set after the move, so they hold
  // whatever the move did to them.
  currentTran->gameObject().SetParent(parentTran ? &parentTran->gameObject() : nullptr);
  currentTran->SetLocalPosition({0, 0, 0});
  currentTran->SetLocalScale({1, 1, 1});
}

void UFLumenTools::DestroyAllChildObject(Transform* parent) {
  if (!parent) {
    Log::Error("Transform为空");
    return;
  }
  GameObject& p = parent->gameObject();
  // The pointers are gathered first, so the destroying loop does not depend on when Destroy
  // changes the child list.
  std::vector<GameObject*> children;
  for (size_t i = 0; i < p.childCount(); ++i) children.push_back(p.child(i));
  for (GameObject* c : children) p.engine().Destroy(c);
}

void UFLumenTools::SetChildObjectState(Transform* parent, bool state) {
  if (!parent) {
    Log::Error("Transform为空");
    return;
  }
  GameObject& p = parent->gameObject();
  for (size_t i = 0; i < p.childCount(); ++i) p.child(i)->SetActive(state);
}

Quaternion UFLumenTools::GetQuaternionByAxisAndAngle(Vec3 axis, float angle) {
  // For 90 degrees about (0, 1, 0), h is 0.785 and the result (0, 0.707, 0, 0.707).
  float h = angle * 0.5f * std::numbers::pi_v<float> / 180.0f;
  float s = std::sin(h);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

bool UFLumenTools::GenerateTextFile(const std::string& content, const std::string& fileSavePath,
                                    const std::string& fileName, bool autoOpen) {
  Log::Info(content);
  std::string folder = fileSavePath;
  if (folder.empty()) {
    std::string data = SDKData::Settings()->dataFolder;
    if (data.empty()) {
      Log::Error("UFLumenTools: no folder given and the services have no data folder");
      return false;
    }
    folder = data + "/TextFiles";
  }
  std::string file = fileName.empty() ? "text.txt" : fileName;
  std::string why;
  if (!SafePath::CheckFileName(file, why)) {
    Log::Error("UFLumenTools: the file name \"" + SafePath::Printable(file) + "\" is refused: " + why);
    return false;
  }
  if (!CheckPath(folder)) return false;
  std::string target = folder + "/" + file;
  if (!SafePath::WriteReplacing(target, content, why)) {
    Log::Error("UFLumenTools: " + why);
    return false;
  }
  if (autoOpen) {
    std::error_code ec;
    fs::path absolute = fs::absolute(target, ec);
    // The file is already written, so the result stays true whatever becomes of the opening.
    UrlOpener::OpenUrl("file://" + SafePath::UrlEncodePath((ec ? fs::path(target) : absolute).string()));
  }
  return true;
}

bool UFLumenTools::CheckPath(const std::string& filePath) {
  std::error_code ec;
  if (fs::exists(filePath, ec)) return true;
  // An error from exists counts as "not there"; this call sets ec anew, so only its own failure is
  // reported.
  fs::create_directories(filePath, ec);
  if (ec) {
    Log::Error("UFLumenTools: the folder " + filePath + " cannot be made: " + ec.message());
    return false;
  }
  return true;
}

std::string UFLumenTools::GetStreamingDataPath() { return "jar:file://" + Resources::Root() + "!/assets"; }

}  // namespace pelvora
