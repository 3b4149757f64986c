#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Math.h"

namespace pelvora {

// The shop floor's layout as designers tune it (resources/scenes/Game.json): where everything
// stands, how big it is drawn, which picture it shows and in which colour its texts are. Reading
// checks every field (type, shape, range, that each named picture exists under resources/art
// and each named colour in "colors") and refuses unknown fields, so the builder never meets a
// value it cannot use.
struct SceneLayout {
  // A picture: name under resources/art, offset from its parent, size in world units.
  struct Sprite {
    std::string sprite;
    Vec3 offset;
    Vec2 size{1, 1};
  };
  // A tappable picture with a second picture for when its action is affordable.
  struct Button : Sprite {
    std::string ready;
    Vec2 tap;  // the tap area; the picture's size when not given
  };
  // One picture per counter stage.
  struct Staged {
    std::array<std::string, 3> sprites;
    Vec3 offset;
    Vec2 size;
  };
  // A row of equal pictures (coin piles, the manager's bag, level pips).
  struct Row {
    std::string sprite;
    Vec3 offset;
    int count = 0;
    Vec3 step;
    Vec2 size;
  };
  struct Area {
    Vec3 offset;
    Vec2 size;
  };
  struct Label {
    Vec3 offset;
    float size = 0.36f;
    Color color;
  };
  // The two upgrade hints every facility shows, drawn alike; each owner gives where they start.
  struct HintStyle {
    std::array<std::string, 2> sprites;
    Vec3 step;
    Vec2 size;
  };
  struct Burst {
    std::string sprite;
    int count = 0;
    Vec2 size;
    float radius = 0;
  };

  struct Counter {
    int id = 0;
    Vec3 position;
  };
  struct CounterParts {
    Area area;
    Staged back, front;
    Sprite table, staff, carpet, locked, doubleEffect, bossEffect;
    Sprite sign;
    std::string signIcon;
    float signIconScale = 1;
    Button upgrade;
    Sprite upgradeSpark;
    Vec3 hints;
    Button unlock;
    Label unlockPrice;
    Label levelText, moneyText;
    Vec3 moneyPopup;
    Row pile;
    Sprite iceCream;
    float iceCreamShowTime = 0;
  };
  struct Route {
    int id = 0;
    std::vector<Vec3> points;
  };
  struct Treasury {
    Sprite body;  // offset: the treasury's position
    Label moneyText, levelText;
    Vec3 hints;
    Sprite emptySign;  // offset: a position in the world
    Vec2 buttonSize;
  };
  struct Boss {
    Vec3 position;
    Sprite body;
    Row bag;
    Label moneyText;
  };
  struct Security {
    Sprite body;  // offset: the guard's position
    Label levelText;
    Vec3 hints;
    Vec3 countdown;
    Vec2 ringSize;  // in canvas units
    float ringUnitsPerPixel = 0.01f;
    Color ringColor;
    Label countdownText;
  };
  struct Courier {
    std::vector<Vec3> points;
    Vec3 create;
    Sprite truck;
    Vec2 body;
    Area sensor;
    Sprite money;
    Label loadText;
    Vec3 button;
    Vec2 buttonSize;
    Label levelText;
    Vec3 hints;
  };
  struct Conveyor {
    Sprite belt;  // offset: the belt's position
    float beltRotation = 0;
    Sprite piece;
    std::vector<std::pair<Vec3, float>> pieces;  // position, delay
  };
  struct KindItem {
    Sprite icon;
    Label name;
    Row pips;
    Button buy;
    Sprite buySpark;
    Label price;
    Label timer;
    Button unlock;
    Label unlockPrice;
  };
  struct GuestArt {
    std::string headFront, headBack, bodyFront, bodyBack, cloth, eye, hand;
  };
  struct Guest {
    Area body, sensor;
    GuestArt art;
    Area torso, head, hand;  // the right hand; the left one mirrors it
    Sprite iceCream, bubble, bubbleIcon;
  };
  struct Look {
    std::string name;
    Color skin, hair, shirt, trousers;
    float height = 1, width = 1;
    GuestArt art;  // the guest's art with the look's own pictures over it
  };
  struct Pig {
    Vec3 position;
    Vec2 body;
    Sprite sprite;
  };
  // The first view and the drag, per screen shape class (tablet, phone, tall phone).
  struct CameraView {
    float minSize = 8;  // the least orthographic size
    std::array<Vec3, 3> positions;
    Rect show;  // what the first view shows from its start position
    Vec2 dragCentre;
    std::array<Vec2, 3> drag;  // the drag bounds' width and height
  };
  // The notice box of the tutorial layer, in canvas units of a 1280 x 720 screen.
  struct Notice {
    Sprite box, close;  // the close control's offset is from the box's centre
    Label text;
    Label title;
    std::string titleKey, closeKey;
    Color titleTop, titleBottom;  // the title's gradient
    float closeRadius = 0;  // the close control answers taps inside this circle
  };
  // A decorative object: a picture, an optional label that follows the language, and the
  // movers PathMoverData reads ("path", "bob").
  struct Decor {
    std::string name;
    Sprite sprite;  // offset: the position in the world
    int order = 0;
    std::string labelKey;
    Label label;
    nlohmann::json move;
  };
  struct Effects {
    Label moneyPopup;
    Burst moneyBurst, goldBurst;
    Sprite spark;
    Sprite doubleAura;  // lies on the floor, at its position
    Color doubleAuraColor;
    Sprite tapRing;  // the tap look of buttons without a picture of their own
  };

  Color textOutline;
  HintStyle hints;
  CameraView camera;
  Sprite floor;  // offset: the floor's position
  Sprite backdrop;  // behind the floor, where a view reaches past it; offset: its position
  float queueFront = 0, queueSpacing = 0;
  std::vector<Counter> counters;
  CounterParts counterParts;
  std::vector<Route> routes;
  std::vector<Vec3> bossStops;
  Boss boss;
  Treasury treasury;
  Security security;
  Courier courier;
  Vec3 entrance, fill, door;
  Vec2 doorSize;
  Conveyor conveyor;
  std::vector<Vec3> kindBoard;
  KindItem kindItem;
  Guest guest;
  std::vector<Look> looks;
  Pig pig;
  Effects effects;
  Notice notice;
  std::vector<Decor> decor;

  // Every picture the layout names, each once, in reading order (each found under resources/art).
  std::vector<std::string> pictures;

  static constexpr std::string_view kResource = "scenes/Game";
  static constexpr std::string_view kFileName = "resources/scenes/Game.json";

  // The shipped layout; nothing, with `error` as "<file>: <field>: <problem>", when it is
  // missing or broken.
  static std::optional<SceneLayout> Load(std::string& error);
  // The same, parsed once while the file and the resource folder stay the same: the start's data
  // check, the templates and the scene share one copy.
  static std::shared_ptr<const SceneLayout> Shared(std::string& error);
  static std::optional<SceneLayout> Parse(std::string_view text, std::string_view fileName, std::string& error);
  // Whether resources/art/<name>.svg exists.
  static bool HasPicture(const std::string& name);
};

}  // namespace pelvora
