#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelvora {

// A decoded picture: rows from the top, four bytes (red, green, blue, alpha) per pixel.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Decodes pictures (PNG, JPEG, ...) and encodes PNG. The window build installs the one of its
// image loader; without it every call fails with a reason.
class ImageCodec {
 public:
  virtual ~ImageCodec() = default;
  // Nothing, with the reason, for bytes that are no picture or hold no pixel.
  virtual std::optional<DecodedImage> Decode(std::string_view bytes, std::string& error) const = 0;
  virtual std::optional<std::string> EncodePng(const DecodedImage& image, std::string& error) const = 0;

  // Null removes the codec.
  static void Set(std::shared_ptr<const ImageCodec> codec);
  static std::shared_ptr<const ImageCodec> Current();
  // Through the current codec; a clear reason when there is none.
  static std::optional<DecodedImage> DecodeBytes(std::string_view bytes, std::string& error);
  static std::optional<std::string> EncodeAsPng(const DecodedImage& image, std::string& error);
};

}  // namespace pelvora
