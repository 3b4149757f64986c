/*
 * Keeps one codec for the process behind a mutex and routes decoding and encoding through it. Each
 * call works on its own shared_ptr copy, so the codec outlives the call even if another thread
 * replaces it, and the lock is not held during the work.
 */
#include "platform/ImageCodec.h"

#include <mutex>

namespace pelvora {
namespace {

std::mutex gMutex;
std::shared_ptr<const ImageCodec> gCodec;

}  // namespace

void ImageCodec::Set(std::shared_ptr<const ImageCodec> codec) {
  std::lock_guard lock(gMutex);
  gCodec = std::move(codec);
}

std::shared_ptr<const ImageCodec> ImageCodec::Current() {
  std::lock_guard lock(gMutex);
  return gCodec;
}

std::optional<DecodedImage> ImageCodec::DecodeBytes(std::string_view bytes, std::string& error) {
  auto codec = Current();
  if (!codec) {
    error = "this build has no image decoder";
    return std::nullopt;
  }
  auto image = codec->Decode(bytes, error);
  // Callers can index rgba by width and height: a 2 by 3 picture must bring 2 * 3 * 4 = 24 bytes.
  if (image && (image->width <= 0 || image->height <= 0 ||
                image->rgba.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4)) {
    error = "the picture holds no pixel";
    return std::nullopt;
  }
  return image;
}

std::optional<std::string> ImageCodec::EncodeAsPng(const DecodedImage& image, std::string& error) {
  auto codec = Current();
  if (!codec) {
    error = "this build has no image encoder";
    return std::nullopt;
  }
  return codec->EncodePng(image, error);
}

}  // namespace pelvora
