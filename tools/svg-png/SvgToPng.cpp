// Renders an SVG file to a square PNG of a given size with SDL_image: the build makes the
// icon's PNG sizes from its one SVG source.
//   svg-png IN.svg SIZE OUT.png
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <charconv>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: svg-png IN.svg SIZE OUT.png\n");
    return 2;
  }
  std::string_view sizeText = argv[2];
  int size = 0;
  auto parsed = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (parsed.ec != std::errc() || parsed.ptr != sizeText.data() + sizeText.size() || size < 1 || size > 4096) {
    std::fprintf(stderr, "svg-png: SIZE must be a whole number of pixels from 1 to 4096, not '%s'\n", argv[2]);
    return 2;
  }
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "svg-png: cannot read %s: %s\n", argv[1], SDL_GetError());
    return 1;
  }
  SDL_Surface* image = IMG_LoadSizedSVG_RW(in, size, size);
  SDL_RWclose(in);
  if (!image) {
    std::fprintf(stderr, "svg-png: %s is not an SVG picture SDL_image can draw: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  int result = 0;
  if (image->w != size || image->h != size) {
    std::fprintf(stderr, "svg-png: %s drew at %dx%d, not %dx%d; the picture must be square\n", argv[1], image->w,
                 image->h, size, size);
    result = 1;
  } else if (IMG_SavePNG(image, argv[3]) != 0) {
    std::fprintf(stderr, "svg-png: cannot write %s: %s\n", argv[3], IMG_GetError());
    result = 1;
  }
  SDL_FreeSurface(image);
  return result;
}
