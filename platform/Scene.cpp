/*
 * Defines Scene's destructor where GameObject is complete, as deleting the roots needs.
 */
#include "platform/Scene.h"

#include "platform/GameObject.h"

namespace pelvora {

Scene::~Scene() = default;

}  // namespace pelvora
