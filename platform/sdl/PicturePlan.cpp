/*
 * Works out, for one screen size, which pictures and labels the layouts draw and at what pixel
 * scale, so that they can be made ahead. ForScreen reads the text tables and art names, then feeds
 * the scene layouts and after them the screen layouts to a Builder, which walks their JSON,
 * carries a map from layout units to pixels down through nested elements and records each distinct
 * look once. Finish then orders the records. Art that gave no record is listed separately, by name
 * and size.
 */
#include "platform/sdl/PicturePlan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/Resources.h"
#include "platform/sdl/SpriteCache.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A missing folder sets ec and gives an empty list. Sorting matters because directory order is
// unspecified and the order of the plan follows from it.
std::vector<fs::path> Files(const char* folder, const char* extension) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(fs::path(Resources::Root()) / folder, ec)) {
    if (f.path().extension() == extension) out.push_back(f.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Takes exactly two numbers; anything else, such as the null that callers pass for an absent key,
// gives nothing, so their defaults stay.
std::optional<Vec2> Pair(const Json& v) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
  return Vec2{v[0].get<float>(), v[1].get<float>()};
}

// A value of another type counts as absent, which lets Scene tell "size": 0.5 (a label) from
// "size": [2, 1] (a picture).
std::optional<float> Number(const Json& v, const char* key) {
  if (!v.is_object() || !v.contains(key) || !v[key].is_number()) return std::nullopt;
  return v[key].get<float>();
}

std::string String(const Json& v, const char* key) {
  if (!v.is_object() || !v.contains(key) || !v[key].is_string()) return {};
  return v[key].get<std::string>();
}

bool Flag(const Json& v, const char* key, bool fallback) {
  if (!v.is_object() || !v.contains(key) || !v[key].is_boolean()) return fallback;
  return v[key].get<bool>();
}

using Palette = std::map<std::string, Color, std::less<>>;

// Three numbers make an opaque colour and four carry their own alpha, so [1, 0, 0] becomes 1, 0,
// 0, 1. Malformed entries are skipped, and looking them up gives the fallback.
Palette PaletteOf(const Json& layout) {
  Palette out;
  if (!layout.contains("colors") || !layout["colors"].is_object()) return out;
  for (const auto& [name, c] : layout["colors"].items()) {
    if (!c.is_array() || (c.size() != 3 && c.size() != 4)) continue;
    bool numbers = std::all_of(c.begin(), c.end(), [](const Json& x) { return x.is_number(); });
    if (!numbers) continue;
    out[name] = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c.size() == 4 ? c[3].get<float>() : 1.0f};
  }
  return out;
}

Color ColourOf(const Palette& palette, const std::string& name, Color fallback) {
  auto it = palette.find(name);
  return it == palette.end() ? fallback : it->second;
}

// A text table (resources/Localization/<language>.txt): "key = text" per line, "\n" for a line
// break; lines without the separator are not read, and the first of two equal keys counts.
using Table = std::unordered_map<std::string, std::string>;

Table ParseTable(std::string_view text) {
  constexpr std::string_view kSeparator = " = ", kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  Table table;
  size_t start = 0;
  // Text ending in a line break yields one last empty line, which has no separator and is skipped.
  // After the final line start is size() + 1, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> pieces;
    for (size_t at = 0;;) {
      size_t next = line.find(kSeparator, at);
      pieces.emplace_back(line.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
      if (next == std::string_view::npos) break;
      at = next + kSeparator.size();
    }
    if (pieces.size() < 2) continue;
    std::string value = pieces[1];
    // Later separators belong to the text, except where a piece repeats the key or the value so
    // far: "a = b = c" gives "b = c", but "a = b = b" and "a = b = a" give "b".
    for (size_t i = 2; i < pieces.size(); ++i) {
      if (pieces[i] != pieces[0] && pieces[i] != value) value += std::string(kSeparator) + pieces[i];
    }
    for (size_t at = 0; (at = value.find("\\n", at)) != std::string::npos;) value.replace(at, 2, "\n");
    table.emplace(pieces[0], std::move(value));
  }
  return table;
}

// Screens whose longer side is less than this many times the shorter are tablets, and below the
// second phones; longer ones are tall phones (as the layouts' "tablet", "phone", "tall").
constexpr float kTabletBelow = 1.34f, kPhoneBelow = 2.1f;
constexpr float kLargest = 4096;

// Turning the screen does not change its shape, as the longer side is divided by the shorter: 1024
// x 768 gives 1.33 (tablet), 1280 x 720 gives 1.78 (phone), 2400 x 1080 gives 2.22 (tall).
const char* ShapeOf(int width, int height) {
  float r = static_cast<float>(std::max(width, height)) / static_cast<float>(std::max(1, std::min(width, height)));
  return r < kTabletBelow ? "tablet" : r < kPhoneBelow ? "phone" : "tall";
}

// The orthographic size a scene layout's camera opens with: from the start position of the
// screen's shape just wide enough to show the rectangle "show", never less than
// "orthographicSize" half-heights.
std::optional<float> FramedSize(const Json& camera, int width, int height) {
  auto least = Number(camera, "orthographicSize");
  // Without a positive size SceneLayout leaves out the whole scene, so it never divides by zero.
  if (!least || !(*least > 0)) return std::nullopt;
  float size = *least;
  const Json& show = camera.contains("show") ? camera["show"] : Json();
  auto from = Pair(show.is_object() && show.contains("from") ? show["from"] : Json());
  auto to = Pair(show.is_object() && show.contains("to") ? show["to"] : Json());
  if (!from || !to) return size;
  Vec2 at;
  if (camera.contains("positions") && camera["positions"].is_object()) {
    const Json& p = camera["positions"];
    if (const char* shape = ShapeOf(width, height); p.contains(shape) && p[shape].is_array() && p[shape].size() >= 2 &&
                                                    p[shape][0].is_number() && p[shape][1].is_number()) {
      at = {p[shape][0].get<float>(), p[shape][1].get<float>()};
    }
  }
  Rect r{from->x, from->y, to->x - from->x, to->y - from->y};
  // The view is centred on `at`, so the farther edge decides each half: a camera at x 0 showing -5
  // to 7 needs 7.
  float halfW = std::max(at.x - r.x, r.x + r.width - at.x);
  float halfH = std::max(at.y - r.y, r.y + r.height - at.y);
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  size = std::max(size, halfH);
  // A half-width of 7 on a 1280 x 720 screen needs a half-height of 7 / 1.78, about 3.94, which
  // wins over an orthographicSize of 3.6.
  if (aspect > 0) size = std::max(size, halfW / aspect);
  return size;
}

// Sections of a scene layout given in canvas units of a 1280 x 720 screen (the tutorial's notice
// box) rather than world units.
const char* const kCanvasSections[] = {"notice"};

// Every picture under resources/art by name ("counter/back0"), but those the tests draw.
std::vector<std::string> ArtNames() {
  std::vector<std::string> names;
  fs::path art = fs::path(Resources::Root()) / "art";
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(art, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() != ".svg") continue;
    std::string name = fs::relative(it->path(), art, ec).replace_extension().generic_string();
    if (!ec && name.rfind("test/", 0) != 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// "kinds/kind12" -> "kinds/kind"; empty when the name ends in no number.
std::string SeriesOf(const std::string& name) {
  size_t end = name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  return end == name.size() || end == 0 ? std::string() : name.substr(0, end);
}

// Collects draw items from layouts given one after another; looks, lists and names build up across
// them, while each layout it plans replaces the palette. Width and height must be positive, as
// scales divide by them or take their logarithm. Finish moves the items out, so it belongs after
// the last layout; Named still answers afterwards.
class Builder {
 public:
  Builder(int width, int height, std::vector<Table> tables, const std::vector<std::string>& art)
      : width_(width), height_(height), tables_(std::move(tables)) {
    for (const std::string& name : art) {
      std::string series = SeriesOf(name);
      // "counter/back0" and "counter/back1" both go under "counter/back", in the sorted order of
      // `art`.
      if (!series.empty()) series_[series].push_back(name);
      exists_.insert(name);
    }
  }

  void SceneLayout(const Json& layout) {
    auto size = FramedSize(layout["camera"], width_, height_);
    if (!size) return;
    palette_ = PaletteOf(layout);
    // The screen's height shows twice the orthographic size: 720 pixels over 2 * 3.6 units makes
    // 100 pixels a unit.
    float ppu = static_cast<float>(height_) / (2 * *size);
    // The camera's view; where it looks does not change how anything looks.
    Scene(layout, Affine2D{ppu, 0, 0, ppu, static_cast<float>(width_) / 2, static_cast<float>(height_) / 2});
  }

  void ScreenLayout(const Json& layout) {
    palette_ = PaletteOf(layout);
    if (!layout.contains("nodes") || !layout["nodes"].is_object()) return;
    // A screen canvas; tablets use the layout's tablet reference when it has one.
    Vec2 reference{1280, 720};
    if (std::string(ShapeOf(width_, height_)) == "tablet" && layout.contains("values") && layout["values"].is_object()) {
      if (auto tablet = Pair(layout["values"].value("tabletReference", Json())); tablet && tablet->x > 0 && tablet->y > 0) {
        reference = *tablet;
      }
    }
    float s = CanvasScale(reference);
    Vec2 canvas{static_cast<float>(width_) / s, static_cast<float>(height_) / s};
    Rect rect{-canvas.x / 2, -canvas.y / 2, canvas.x, canvas.y};
    // The canvas is centred on the origin, so the map first shifts its corner from -width / 2,
    // -height / 2 to 0, then scales to pixels.
    Affine2D toScreen = Affine2D::Scale({s, s}) * Affine2D::Translate({-rect.x, -rect.y});
    for (const auto& [name, node] : layout["nodes"].items()) Element(node, rect, toScreen, true);
  }

  // The world first, as it fills the screen, what shows at the start before what is hidden;
  // then the screens' pictures smallest first, so that the most are ready soonest (which
  // screens show at the start the code decides).
  void Finish(PicturePlan& plan) {
    for (auto* list : {&shown_, &hidden_}) {
      for (PicturePlan::Item& item : *list) plan.items.push_back(std::move(item));
    }
    auto area = [](const PicturePlan::Item& item) {
      Vec2 axis = item.draw.toScreen.AxisScale();
      return item.draw.rect.width * axis.x * item.draw.rect.height * axis.y;
    };
    // Labels have the kind Text, so those of screens stay in front with the world's items. Two
    // items that are not of the Image kind compare equal, and the stable sort keeps them in the
    // order of the lists above.
    std::stable_sort(plan.items.begin(), plan.items.end(), [&](const PicturePlan::Item& a, const PicturePlan::Item& b) {
      bool screenA = a.draw.kind == DrawItem::Kind::Image, screenB = b.draw.kind == DrawItem::Kind::Image;
      if (screenA != screenB) return screenB;
      return screenA && area(a) < area(b);
    });
  }
  // A picture whose uses OnePicture all dropped, for their size or a clear colour, is not named,
  // and ForScreen lists it with the rest.
  bool Named(const std::string& picture) const { return named_.count(picture) > 0; }

 private:
  // A scene layout's value: objects place pictures and labels, and what lies inside them turns
  // with them.
  void Scene(const Json& v, Affine2D m) {
    if (v.is_array()) {
      for (const Json& e : v) Scene(e, m);
      return;
    }
    if (!v.is_object()) return;
    // m is this call's own copy, so the turn reaches what lies inside this object but not its
    // siblings.
    if (auto turn = Number(v, "rotation")) m = m * Affine2D::Rotate(*turn);
    if (auto size = Pair(v.value("size", Json())); size && size->x > 0 && size->y > 0) {
      Rect rect{-size->x / 2, -size->y / 2, size->x, size->y};
      for (const char* key : {"sprite", "ready"}) Picture(String(v, key), DrawItem::Kind::Sprite, rect, m, v, true);
      if (v.contains("sprites") && v["sprites"].is_array()) {
        for (const Json& name : v["sprites"]) {
          if (name.is_string()) Picture(name.get<std::string>(), DrawItem::Kind::Sprite, rect, m, v, true);
        }
      }
      // A picture drawn at a share of this one's size ("icon" beside "iconScale").
      for (const auto& [key, member] : v.items()) {
        // The share scales about the rectangle's centre, which is the origin: "iconScale": 0.5
        // gives half the width and height.
        auto share = Number(v, (key + "Scale").c_str());
        if (!member.is_string() || !share || !(*share > 0)) continue;
        Picture(member.get<std::string>(), DrawItem::Kind::Sprite, rect, m * Affine2D::Scale({*share, *share}), v, true);
      }
    }
    if (auto letters = Number(v, "size"); letters && *letters > 0) {
      // A world label, outlined in the layout's outline colour; its text comes with the game.
      auto text = std::make_unique<Text>();
      text->fontSize = *letters;
      text->wrap = false;
      text->color = ColourOf(palette_, String(v, "color").empty() ? "text" : String(v, "color"), Color::White());
      text->outline = ColourOf(palette_, "outline", Color::Clear());
      Label(std::move(text), {}, m, true);
    }
    // Nested objects and arrays are walked whatever their key; number pairs such as "size" end at
    // the object test above. A canvas section starts from a fresh map, dropping this object's turn
    // and the world scale.
    for (const auto& [key, member] : v.items()) {
      if (!member.is_object() && !member.is_array()) continue;
      bool canvas = std::any_of(std::begin(kCanvasSections), std::end(kCanvasSections),
                                [&key](const char* section) { return key == section; });
      Scene(member, canvas ? CanvasUnits() : m);
    }
  }

  // Canvas units of a 1280 x 720 reference screen to the screen's pixels.
  Affine2D CanvasUnits() const {
    float s = CanvasScale({1280, 720});
    return Affine2D{s, 0, 0, s, static_cast<float>(width_) / 2, static_cast<float>(height_) / 2};
  }
  // A screen canvas's scale: the reference size to the screen, halfway between matching its
  // width and its height.
  float CanvasScale(Vec2 reference) const {
    float w = static_cast<float>(width_) / reference.x, h = static_cast<float>(height_) / reference.y;
    // Averaging the logarithms gives the geometric mean: a screen twice as wide as the reference
    // and equally high scales by 2 to the power 0.5, about 1.41.
    return std::pow(2.0f, std::log2(w) * 0.5f + std::log2(h) * 0.5f);
  }

  // A screen layout's element inside its parent's rectangle, as the element's placement says.
  void Element(const Json& v, const Rect& parent, const Affine2D& parentToScreen, bool shown) {
    if (!v.is_object()) return;
    // Without any keys an element is 100 x 100 at the middle of its parent. The order below
    // matters: "stretch" changes the defaults, "anchor" sets both ends, and the single-ended keys
    // and "size" then override them.
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, pos, size{100, 100};
    if (Flag(v, "stretch", false)) {
      anchorMin = {0, 0};
      anchorMax = {1, 1};
      size = {0, 0};
    }
    if (auto a = Pair(v.value("anchor", Json()))) anchorMin = anchorMax = *a;
    if (auto a = Pair(v.value("anchorMin", Json()))) anchorMin = *a;
    if (auto a = Pair(v.value("anchorMax", Json()))) anchorMax = *a;
    if (auto p = Pair(v.value("pivot", Json()))) pivot = *p;
    if (auto p = Pair(v.value("pos", Json()))) pos = *p;
    if (auto s = Pair(v.value("size", Json()))) size = *s;
    // Hiding passes down: an element under an inactive parent counts as hidden whatever its own
    // flag.
    shown = shown && Flag(v, "active", true);
    float minX = parent.x + parent.width * anchorMin.x, maxX = parent.x + parent.width * anchorMax.x;
    float minY = parent.y + parent.height * anchorMin.y, maxY = parent.y + parent.height * anchorMax.y;
    // The size is added to the span between the anchors: stretched over a parent 1280 wide, a size
    // of -40 gives 1240, while equal anchors leave just the size.
    float w = (maxX - minX) + size.x, h = (maxY - minY) + size.y;
    // The local origin is the pivot, so the turn and scale that follow act about it, and the
    // rectangle is laid out around it.
    Affine2D local = Affine2D::Translate({minX + (maxX - minX) * pivot.x + pos.x, minY + (maxY - minY) * pivot.y + pos.y});
    if (auto turn = Number(v, "rotation"); turn && *turn != 0) local = local * Affine2D::Rotate(*turn);
    float scale = Number(v, "scale").value_or(1);
    local = local * Affine2D::Scale({scale, scale});
    Rect rect{-w * pivot.x, -h * pivot.y, w, h};
    Affine2D toScreen = parentToScreen * local;

    if (v.contains("image") && v["image"].is_object()) {
      const Json& img = v["image"];
      std::vector<std::string> sprites{String(img, "sprite")};
      if (v.contains("button") && v["button"].is_object()) {
        // A button's other states share its rectangle, so their sprites are planned like the
        // normal one.
        for (const char* key : {"pressedSprite", "disabledSprite"}) sprites.push_back(String(v["button"], key));
      }
      for (const std::string& sprite : sprites) Picture(sprite, DrawItem::Kind::Image, rect, toScreen, img, shown);
    }
    if (v.contains("text") && v["text"].is_object()) {
      const Json& t = v["text"];
      auto make = [&] {
        auto text = std::make_unique<Text>();
        text->fontSize = Number(t, "size").value_or(28);
        text->color = ColourOf(palette_, String(t, "color"), Color::White());
        std::string align = String(t, "align");
        for (const auto& [name, anchor] : kTextAnchorNames) {
          if (align == name) text->alignment = anchor;
        }
        text->bold = Flag(t, "bold", false);
        text->wrap = Flag(t, "wrap", true);
        text->outline = ColourOf(palette_, String(t, "outline"), Color::Clear());
        text->outlineWidth = Number(t, "outlineWidth").value_or(0.08f);
        text->shadow = ColourOf(palette_, String(t, "shadow"), Color::Clear());
        text->lineSpacing = Number(t, "lineSpacing").value_or(1);
        return text;
      };
      std::string key = String(t, "key");
      if (key.empty() || tables_.empty()) {
        auto text = make();
        text->text = key.empty() ? String(t, "text") : key;
        Label(std::move(text), rect, toScreen, shown);
      } else {
        // One label per language table, with the key itself as text where a table lacks it.
        // Languages with the same wording end as one item, since Label drops repeated looks.
        for (const Table& table : tables_) {
          auto text = make();
          auto it = table.find(key);
          text->text = it == table.end() ? key : it->second;
          Label(std::move(text), rect, toScreen, shown);
        }
      }
    }
    if (v.contains("children") && v["children"].is_array()) {
      for (const Json& child : v["children"]) Element(child, rect, toScreen, shown);
    }
  }

  void Picture(const std::string& sprite, DrawItem::Kind kind, const Rect& rect, const Affine2D& toScreen,
               const Json& image, bool shown) {
    if (sprite.empty() || !exists_.count(sprite)) return;
    std::string series = SeriesOf(sprite);
    auto it = series_.find(series);
    if (series.empty() || it == series_.end()) {
      OnePicture(sprite, kind, rect, toScreen, image, shown);
      return;
    }
    // One numbered name plans its whole series in the same place, so "kinds/kind3" also brings in
    // "kinds/kind0" if that file exists, whether or not a layout names it.
    for (const std::string& member : it->second) OnePicture(member, kind, rect, toScreen, image, shown);
  }

  void OnePicture(const std::string& sprite, DrawItem::Kind kind, const Rect& rect, const Affine2D& toScreen,
                  const Json& image, bool shown) {
    // Beyond the largest raster the renderer makes: no picture of this screen (a size in other units).
    Vec2 axis = toScreen.AxisScale();
    if (rect.width * axis.x > kLargest || rect.height * axis.y > kLargest) return;
    PicturePlan::Item item;
    item.sprite = sprite;
    DrawItem& d = item.draw;
    d.kind = kind;
    d.rect = rect;
    d.toScreen = toScreen;
    if (kind == DrawItem::Kind::Image) {
      d.color = ColourOf(palette_, String(image, "color"), Color::White());
      if (d.color.a <= 0) return;
      if (image.contains("fill")) d.type = Image::Type::Filled;
      d.preserveAspect = Flag(image, "preserveAspect", false);
    }
    // The look: the map's scale and turn, the rectangle's size and the way it is drawn.
    auto r = [](float x) { return std::to_string(std::lround(x * 64)); };
    // Place and colour are left out, so one picture at two spots is one item. Values are rounded
    // to 1/64, so 100 becomes 6400 and tiny float differences do not make a second look.
    std::string look = sprite + ' ' + r(toScreen.a) + ' ' + r(toScreen.b) + ' ' + r(toScreen.c) + ' ' + r(toScreen.d) +
                       ' ' + r(rect.width) + ' ' + r(rect.height) + (d.preserveAspect ? " fit" : "") +
                       (d.type == Image::Type::Filled ? " filled" : "");
    // The first use decides whether the item lands in the shown or the hidden list; later equal
    // ones add nothing.
    if (!looks_.insert(look).second) return;
    named_.insert(sprite);
    (shown ? shown_ : hidden_).push_back(std::move(item));
  }

  void Label(std::unique_ptr<Text> text, const Rect& rect, const Affine2D& toScreen, bool shown) {
    float pixels = text->fontSize * toScreen.UniformScale();
    // Larger than the screen: no label of this screen (a size in other units).
    if (!(pixels >= 2) || pixels > static_cast<float>(height_)) return;
    auto r = [](float x) { return std::to_string(std::lround(x * 64)); };
    const Text& t = *text;
    // Unlike a picture's look, a label's includes its colours; the rectangle's width counts but
    // its height does not.
    std::string look = t.text + '\n' + r(pixels) + ' ' + r(rect.width * toScreen.AxisScale().x) + ' ' +
                       std::to_string(static_cast<int>(t.alignment)) + (t.bold ? " b" : "") + (t.wrap ? " w" : "") + ' ' +
                       r(t.lineSpacing) + ' ' + r(t.outlineWidth) + ' ' + r(t.outline.a) + ' ' + r(t.shadow.a) + ' ' +
                       r(t.color.r) + r(t.color.g) + r(t.color.b) + ' ' + r(t.outline.r) + r(t.outline.g) + r(t.outline.b);
    if (!looks_.insert(look).second) return;
    PicturePlan::Item item;
    DrawItem& d = item.draw;
    d.kind = DrawItem::Kind::Text;
    d.rect = rect;
    d.toScreen = toScreen;
    d.color = t.color;
    d.fontPixels = pixels;
    item.text = std::move(text);
    (shown ? shown_ : hidden_).push_back(std::move(item));
  }

  int width_, height_;
  std::vector<Table> tables_;
  Palette palette_;
  std::vector<PicturePlan::Item> shown_, hidden_;
  // Holds the keys of pictures and labels from all layouts, so a look that two of them share is
  // planned once.
  std::set<std::string> looks_;
  std::set<std::string> exists_, named_;
  std::map<std::string, std::vector<std::string>> series_;
};

}  // namespace

// Fills in the sprite and text on a copy at the time of the call. The text pointer is borrowed
// from this Item, which must outlive the use of the result.
DrawItem PicturePlan::Item::Draw() const {
  DrawItem d = draw;
  d.sprite = sprite;
  d.text = text.get();
  return d;
}

PicturePlan PicturePlan::ForScreen(int width, int height) {
  PicturePlan plan;
  // A screen without area gives an empty plan, which also keeps the Builder's divisions and
  // logarithms valid.
  if (width <= 0 || height <= 0) return plan;
  auto read = [&plan](const fs::path& p) -> Json {
    auto text = Resources::ReadFile(p.string());
    // Parsing with exceptions off gives a discarded value for bad JSON, which is no object, so a
    // missing file and a broken one end in the same warning and a null result that the loops below
    // pass over.
    Json json = text ? Json::parse(*text, nullptr, false) : Json();
    if (!json.is_object()) {
      plan.warnings.push_back(p.string() + " cannot be read as a layout; its pictures are made when first drawn.");
      return Json();
    }
    return json;
  };
  std::vector<Table> tables;
  for (const fs::path& p : Files("Localization", ".txt")) {
    if (auto text = Resources::ReadFile(p.string())) tables.push_back(ParseTable(*text));
  }
  std::vector<std::string> art = ArtNames();
  Builder builder(width, height, std::move(tables), art);
  for (const fs::path& p : Files("scenes", ".json")) {
    Json layout = read(p);
    if (layout.contains("camera")) builder.SceneLayout(layout);
  }
  for (const fs::path& p : Files("ui", ".json")) {
    Json layout = read(p);
    if (layout.is_object()) builder.ScreenLayout(layout);
  }
  builder.Finish(plan);
  const float screen = static_cast<float>(std::max(width, height));
  for (const std::string& name : art) {
    if (builder.Named(name)) continue;
    auto svg = Resources::ReadFile(Resources::Root() + "/art/" + name + ".svg");
    auto size = svg ? SpriteCache::DeclaredSize(*svg) : std::nullopt;
    // Without a declared size the rasteriser's own reading decides.
    if (!size || !(size->x > 0) || !(size->y > 0)) size = Vec2{};
    // Shrinks art larger than the screen and never enlarges: 2000 x 500 on a 1280 x 720 screen
    // takes k = 0.64 and becomes 1280 x 320.
    float k = size->x > 0 ? std::min(1.0f, screen / std::max(size->x, size->y)) : 1;
    plan.pictures.push_back({name, {size->x * k, size->y * k}});
  }
  return plan;
}

}  // namespace pelvora
