#pragma once

#include "platform/ImageCodec.h"

namespace pelvora {

// Pictures through SDL_image: every format it reads, PNG written.
class SdlImageCodec : public ImageCodec {
 public:
  std::optional<DecodedImage> Decode(std::string_view bytes, std::string& error) const override;
  std::optional<std::string> EncodePng(const DecodedImage& image, std::string& error) const override;
};

}  // namespace pelvora
