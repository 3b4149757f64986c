/*
 * Converts between encoded pictures and tightly packed four-byte pixels, in memory both ways.
 * Decode lets SDL_image read the bytes, converts the surface to one fixed format and copies it row
 * by row. EncodePng wraps the caller's pixels in a surface and writes it through a custom SDL
 * stream whose callbacks append to a Sink. Failures give an empty result with the reason in error.
 */
#include "platform/sdl/SdlImageCodec.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <limits>

namespace pelvora {
namespace {

// Collects what SDL writes into a growing buffer.
struct Sink {
  std::string bytes;
};

size_t SinkWrite(SDL_RWops* ops, const void* data, size_t size, size_t count) {
  auto* sink = static_cast<Sink*>(ops->hidden.unknown.data1);
  // SDL passes an element size and a count; the answer is in elements, and anything below count
  // would mean a failed write.
  sink->bytes.append(static_cast<const char*>(data), size * count);
  return count;
}
Sint64 SinkSize(SDL_RWops* ops) { return static_cast<Sint64>(static_cast<Sink*>(ops->hidden.unknown.data1)->bytes.size()); }
// Nothing moves: the answer is the end of the buffer, which is also where the next write lands.
Sint64 SinkSeek(SDL_RWops* ops, Sint64, int) { return SinkSize(ops); }
size_t SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int SinkClose(SDL_RWops* ops) {
  SDL_FreeRW(ops);
  return 0;
}

}  // namespace

std::optional<DecodedImage> SdlImageCodec::Decode(std::string_view bytes, std::string& error) const {
  if (bytes.empty()) {
    error = "no bytes";
    return std::nullopt;
  }
  // SDL's memory stream takes its length as an int, so a larger size would not survive the cast.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    error = "too large";
    return std::nullopt;
  }
  SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 closes the stream whether or not loading succeeds.
  SDL_Surface* loaded = in ? IMG_Load_RW(in, 1) : nullptr;
  if (!loaded) {
    error = std::string("not a picture (") + IMG_GetError() + ")";
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    error = std::string("cannot convert the picture (") + SDL_GetError() + ")";
    return std::nullopt;
  }
  DecodedImage image;
  image.width = rgba->w;
  image.height = rgba->h;
  image.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // Surface rows may be padded, so each is copied alone: a picture 3 pixels wide gives 12 bytes
    // per row, whatever the pitch.
    std::memcpy(image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                static_cast<size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  if (image.rgba.empty()) {
    error = "the picture holds no pixel";
    return std::nullopt;
  }
  return image;
}

std::optional<std::string> SdlImageCodec::EncodePng(const DecodedImage& image, std::string& error) const {
  // SDL trusts the sizes it is given, so a mismatch would make it read past the buffer. A 2 by 3
  // picture must bring exactly 24 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    error = "the picture holds no pixel";
    return std::nullopt;
  }
  // The surface borrows the pixels without copying them, so it is freed before returning and image
  // stays the owner.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32,
                                         image.width * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!surface) {
    error = SDL_GetError();
    return std::nullopt;
  }
  Sink sink;
  SDL_RWops* out = SDL_AllocRW();
  if (!out) {
    SDL_FreeSurface(surface);
    error = SDL_GetError();
    return std::nullopt;
  }
  out->size = SinkSize;
  out->seek = SinkSeek;
  out->read = SinkRead;
  out->write = SinkWrite;
  out->close = SinkClose;
  out->type = SDL_RWOPS_UNKNOWN;
  out->hidden.unknown.data1 = &sink;
  // The 1 closes the stream through SinkClose, which frees the SDL_RWops but leaves sink, so the
  // bytes can still be moved out.
  int rc = IMG_SavePNG_RW(surface, out, 1);
  SDL_FreeSurface(surface);
  if (rc != 0) {
    error = IMG_GetError();
    return std::nullopt;
  }
  return std::move(sink.bytes);
}

}  // namespace pelvora
