#include "app/GameDataCheck.h"

namespace pelvora {

bool GameDataCheck::Run(std::string& error) {
  error.clear();
  return true;
}

}  // namespace pelvora
