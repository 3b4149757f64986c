#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/DrawList.h"
#include "platform/ui/Text.h"

namespace pelvora {

// What the scenes ahead will draw, worked out from the designer data they are built from before
// they exist, so that it can be made ready while an earlier scene (the loading screen) has time
// to spare. Each item is a draw item as the renderer will be given it, placed as the data says:
// - scene layouts (resources/scenes): every picture named beside a "size" (also its "ready" and
//   "sprites" variants, and a picture "x" beside a number "xScale" at that share of the size),
//   turned by a "rotation" (inherited by what lies inside), seen through the camera the
//   layout's "camera" frames for the screen; and every world label (a number "size"), whose
//   fonts are known though its text is not.
// - screen layouts (resources/ui): every element tree of "nodes" laid out on a screen canvas of
//   the layout's reference size as its elements' placement says: their images, button sprites
//   and labels, a label's key looked up in every text table of resources/Localization.
// A picture whose name ends in a number ("kinds/kind0") stands for its whole numbered series:
// the game picks one by number. The world's items come first and the screens' pictures last,
// smallest first; among the rest what shows at the start comes before what is hidden.
// `pictures` gives every picture no item names at its own size (within the screen), a raster
// near enough for the sizes the game chooses as it goes.
class PicturePlan {
 public:
  struct Picture {
    std::string name;
    Vec2 pixels;
  };
  struct Item {
    DrawItem draw;
    std::string sprite;
    std::unique_ptr<Text> text;
    // The draw item with its picture and label (empty text: not known ahead).
    DrawItem Draw() const;
  };
  std::vector<Item> items;
  std::vector<Picture> pictures;
  // Layout and table files that could not be read.
  std::vector<std::string> warnings;

  // Reads the resources; safe to run on a thread of its own.
  static PicturePlan ForScreen(int width, int height);
};

}  // namespace pelvora
