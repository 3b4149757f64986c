#pragma once

#include "platform/UrlOpener.h"

namespace pelvora {

// Hands addresses to the system's handler through SDL_OpenURL (the browser for web pages).
class SdlUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url, std::string& error) override;
};

}  // namespace pelvora
