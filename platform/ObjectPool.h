#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class GameObject;

// Recurring objects by name: a free object filed under the name is shown again, or a new copy
// of the template at `templatePath` is made and named after it. Handing out shows the object,
// so its enabling runs before the caller places it; recycling hides it and files it.
class ObjectPool : public Component {
 public:
  // The scene's pool, made on first use.
  static ObjectPool* Instance();

  GameObject* GetObject(const std::string& name, const std::string& templatePath);
  void Recycle(GameObject* object);
  size_t FreeCount(const std::string& name) const;
  size_t CreatedCount() const { return created_; }

 private:
  std::map<std::string, std::vector<Ref<GameObject>>> free_;
  size_t created_ = 0;
};

}  // namespace pelvora
