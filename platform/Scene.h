/*
 * Keeps a scene's name and owns its root objects, which are destroyed with it. The engine is held
 * by reference only, so it must outlive any use of it. Engine and GameObject, as friends, can
 * reach the root list directly.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pelvora {

class Engine;
class GameObject;

// A loaded scene: a name and its root objects.
class Scene {
 public:
  Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  size_t rootCount() const { return roots_.size(); }
  GameObject* root(size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }
  Engine& engine() const { return engine_; }

 private:
  friend class Engine;
  friend class GameObject;
  Engine& engine_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace pelvora
