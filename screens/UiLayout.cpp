/*
 * Reads user-interface layouts from JSON and builds game objects from them. Get looks in the cache
 * and falls back to Reload, which loads the text and has Parse turn it into named values, pictures
 * and trees of UiNode; Build and BuildInto then walk a tree and create one object per node. The
 * cache and the list of retired layouts are shared between threads under one mutex. Faults in
 * reading come back as text in `error`.
 */
#include "screens/UiLayout.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/XLocalization.h"
#include "platform/Engine.h"
#include "platform/JsonReader.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

using Value = JsonReader::Value;

const std::pair<const char*, Image::FillMethod> kFills[] = {{"horizontal", Image::FillMethod::Horizontal},
                                                             {"vertical", Image::FillMethod::Vertical},
                                                             {"radial", Image::FillMethod::Radial360}};

// Whether `path` ("window/buy") names an element below `node`.
bool HasPath(const UiNode& node, std::string_view path) {
  // "window/buy" splits into "window" and "buy"; without a slash the whole path is the head. When
  // a matching child lacks the rest, the loop goes on to later siblings of the same name.
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const UiNode& c : node.children) {
    if (c.name != head) continue;
    if (slash == std::string_view::npos || HasPath(c, path.substr(slash + 1))) return true;
  }
  return false;
}

// Serves one Parse and remembers colours and pictures between its calls. A fault is recorded
// through Fail and some value still goes back, so reading carries on and Parse decides at the end.
// Palette has to run before any node is read, because Colour looks names up at once.
class Parser {
 public:

  void Palette(const Value& colors) {
    if (!colors.present()) return;
    for (const auto& [name, c] : colors.Members()) palette_[name] = c.Colour();
  }

  Color Colour(const Value& v, Color fallback) {
    if (!v.present()) return fallback;
    std::string name = v.String();
    auto it = palette_.find(name);
    if (it != palette_.end()) return it->second;
    v.Fail("\"" + name + "\" names no colour of \"colors\"");
    return fallback;
  }

  // The file check runs once per name and its answer is kept, but each use of a missing picture
  // still reports a fault on its own value.
  std::string Picture(const Value& v) {
    if (!v.present()) return {};
    std::string name = v.String();
    auto [it, added] = pictures_.emplace(name, false);
    if (added) it->second = Resources::PathOf("art/" + name + ".svg").has_value();
    if (!it->second) v.Fail("\"" + name + "\" has no picture resources/art/" + name + ".svg");
    return name;
  }

  template <class T, size_t N>
  T Choice(const Value& v, const std::pair<const char*, T> (&names)[N], T fallback) {
    if (!v.present()) return fallback;
    std::string s = v.String();
    for (const auto& [name, value] : names) {
      if (s == name) return value;
    }
    v.Fail("\"" + s + "\" is not one of the known names");
    return fallback;
  }

  Vec2 Size(const Value& v, Vec2 fallback) {
    if (!v.present()) return fallback;
    Vec2 s = v.Vector2();
    if (s.x < 0 || s.y < 0) v.Fail("sizes must not be negative");
    return s;
  }

  UiNode::Picture Image(const Value& v) {
    UiNode::Picture p;
    p.sprite = Picture(v["sprite"]);
    p.color = Colour(v["color"], Color::White());
    if (v["fill"].present()) {
      p.type = Image::Type::Filled;
      p.fillMethod = Choice(v["fill"], kFills, Image::FillMethod::Horizontal);
    }
    p.fillAmount = v["fillAmount"].Float(1);
    p.fillReverse = v["fillReverse"].Bool(false);
    p.raycast = v["raycast"].Bool(true);
    p.preserveAspect = v["preserveAspect"].Bool(false);
    return p;
  }

  UiNode::Label Label(const Value& v) {
    UiNode::Label l;
    l.key = v["key"].String(std::string());
    l.literal = v["text"].String(std::string());
    // Apply prefers the text table when `key` is set, so a literal beside it would never show.
    if (!l.key.empty() && !l.literal.empty()) v.Fail("a text has either \"key\" or \"text\", not both");
    l.size = v["size"].Float(28);
    if (l.size <= 0) v["size"].Fail("text sizes must be above 0");
    l.color = Colour(v["color"], Color::White());
    l.align = Choice(v["align"], kTextAnchorNames, TextAnchor::MiddleCenter);
    l.bold = v["bold"].Bool(false);
    l.wrap = v["wrap"].Bool(true);
    l.outline = Colour(v["outline"], Color::Clear());
    l.outlineWidth = v["outlineWidth"].Float(0.08f);
    l.shadow = Colour(v["shadow"], Color::Clear());
    l.lineSpacing = v["lineSpacing"].Float(1);
    return l;
  }

  UiNode Node(const Value& v, std::string fallbackName) {
    UiNode n;
    n.name = v["name"].String(fallbackName);
    n.active = v["active"].Bool(true);
    // Later settings override earlier ones: `stretch` spans the parent, `anchor` puts both corners
    // on one point, then `anchorMin` and `anchorMax` each replace one corner. `stretch` with an
    // `anchorMax` of [1, 0.5] runs from (0, 0) to (1, 0.5). The zero size from `stretch` holds
    // only when no `size` is given.
    if (v["stretch"].Bool(false)) {
      n.anchorMin = {0, 0};
      n.anchorMax = {1, 1};
      n.size = {0, 0};
    }
    if (v["anchor"].present()) n.anchorMin = n.anchorMax = v["anchor"].Vector2();
    if (v["anchorMin"].present()) n.anchorMin = v["anchorMin"].Vector2();
    if (v["anchorMax"].present()) n.anchorMax = v["anchorMax"].Vector2();
    if (v["pivot"].present()) n.pivot = v["pivot"].Vector2();
    if (v["pos"].present()) n.pos = v["pos"].Vector2();
    n.size = Size(v["size"], n.size);
    n.scale = v["scale"].Float(1);
    n.rotation = v["rotation"].Float(0);
    if (Value img = v["image"]; img.present()) n.image = Image(img);
    if (Value txt = v["text"]; txt.present()) n.text = Label(txt);
    if (Value btn = v["button"]; btn.present()) {
      UiNode::Press p;
      p.pressedSprite = Picture(btn["pressedSprite"]);
      p.disabledSprite = Picture(btn["disabledSprite"]);
      n.button = p;
    }
    n.mask = v["mask"].Bool(false);
    Value scroll = v["scroll"];
    if (scroll.present()) n.scroll = UiNode::Scroll{scroll["content"].String(), scroll["vertical"].Bool(true)};
    if (Value p = v["pulse"]; p.present()) n.pulse = UiNode::Pulse{p["scale"].Float(1.08f), p["duration"].Float(0.5f)};
    if (Value kids = v["children"]; kids.present()) {
      // The counter also moves past named children, so an unnamed third child is "child2" whatever
      // its siblings are called.
      size_t i = 0;
      for (const Value& child : kids.Elements()) n.children.push_back(Node(child, "child" + std::to_string(i++)));
    }
    // Checked once the children are read, since HasPath searches them. BuildInto looks the content
    // up by the same path.
    if (n.scroll && !HasPath(n, n.scroll->content)) {
      scroll["content"].Fail("\"" + n.scroll->content + "\" names no element below this one");
    }
    return n;
  }

 private:
  std::unordered_map<std::string, Color> palette_;
  std::unordered_map<std::string, bool> pictures_;
};

// The source text stays beside the layout so that Reload can tell an unchanged file. The layout
// sits on the heap, so its address holds when ownership moves to the retired list.
struct Kept {
  std::string text;
  std::unique_ptr<UiLayout> layout;
};

// The start's check reads layouts on a second thread.
std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, Kept, std::less<>>& Cache() {
  static std::map<std::string, Kept, std::less<>> cache;
  return cache;
}

// Layouts replaced by a reload: someone may still point at them.
std::vector<std::unique_ptr<UiLayout>>& Retired() {
  static std::vector<std::unique_ptr<UiLayout>> retired;
  return retired;
}

void Apply(GameObject* o, const UiNode& n) {
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = n.anchorMin;
  rt->anchorMax = n.anchorMax;
  rt->pivot = n.pivot;
  rt->anchoredPosition = n.pos;
  rt->sizeDelta = n.size;
  if (n.scale != 1) o->transform().SetLocalScale({n.scale, n.scale, 1});
  if (n.rotation != 0) o->transform().SetLocalRotationZ(n.rotation);
  if (n.image) {
    auto* img = o->AddComponent<Image>();
    img->sprite = n.image->sprite;
    img->color = n.image->color;
    img->type = n.image->type;
    img->fillMethod = n.image->fillMethod;
    img->fillAmount = n.image->fillAmount;
    img->fillReverse = n.image->fillReverse;
    img->raycastTarget = n.image->raycast;
    img->preserveAspect = n.image->preserveAspect;
  }
  if (n.text) {
    auto* t = o->AddComponent<Text>();
    // The text table is read at build time; a label built here keeps that wording until something
    // else sets it.
    t->text = n.text->key.empty() ? n.text->literal : XLocalization::Get(n.text->key);
    t->fontSize = n.text->size;
    t->color = n.text->color;
    t->alignment = n.text->align;
    t->bold = n.text->bold;
    t->wrap = n.text->wrap;
    t->outline = n.text->outline;
    t->outlineWidth = n.text->outlineWidth;
    t->shadow = n.text->shadow;
    t->lineSpacing = n.text->lineSpacing;
  }
  if (n.button) {
    auto* b = o->AddComponent<Button>();
    b->pressedSprite = n.button->pressedSprite;
    b->disabledSprite = n.button->disabledSprite;
  }
  if (n.mask) o->AddComponent<RectMask>();
  if (n.pulse) {
    // The pulse is relative to the node's own scale: a scale of 0.5 and a pulse of 1.08 swing
    // between 0.5 and 0.54.
    Tween* t = Tween::Scale(*o, {n.scale, n.scale, 1}, {n.scale * n.pulse->scale, n.scale * n.pulse->scale, 1},
                            n.pulse->duration);
    t->loops = -1;
    t->loopType = Tween::LoopType::Yoyo;
    t->ease = Ease::InOutQuad;
    t->realTime = true;
  }
}

}  // namespace

// All or nothing: faults gather in the reader while the sections are read, and a single one
// discards the whole layout.
std::optional<UiLayout> UiLayout::Parse(std::string_view json, std::string fileName, std::string& error) {
  UiLayout out;
  out.fileName_ = std::move(fileName);
  JsonReader reader(json);
  Value root = reader.Root();
  Parser p;
  p.Palette(root["colors"]);
  if (Value values = root["values"]; values.present()) {
    for (const auto& [name, v] : values.Members()) {
      std::vector<float> numbers;
      // Values are kept as plain lists of numbers; whether one serves as a number or a vector
      // depends on its length when it is asked for.
      for (const Value& e : v.Elements(1)) numbers.push_back(e.Float());
      out.values_[name] = std::move(numbers);
    }
  }
  if (Value pictures = root["pictures"]; pictures.present()) {
    for (const auto& [name, v] : pictures.Members()) out.pictures_[name] = p.Picture(v);
  }
  for (const auto& [name, v] : root["nodes"].Members()) out.nodes_[name] = p.Node(v, name);
  if (!reader.CheckAllRead() || !reader.ok()) {
    error = out.fileName_ + ": " + reader.error();
    return std::nullopt;
  }
  return out;
}

// The inner block releases the lock before Reload, which takes the same mutex; holding it across
// the call would lock the thread against itself. If another thread stores the layout in between,
// Reload finds the same text and returns that one.
const UiLayout* UiLayout::Get(std::string_view name, std::string& error) {
  {
    // Kept per resource folder: a run or test that points the game at another folder reads that one.
    std::lock_guard lock(CacheMutex());
    auto& cache = Cache();
    if (auto it = cache.find(Resources::Root() + "\n" + std::string(name)); it != cache.end()) return it->second.layout.get();
  }
  return Reload(name, error);
}

// A missing file or a failed parse returns null and leaves the cache as it was, so Get goes on
// giving the last good layout. Unchanged text returns the kept layout, at the same address.
const UiLayout* UiLayout::Reload(std::string_view name, std::string& error) {
  std::string fileName = "resources/ui/" + std::string(name) + ".json";
  auto text = Resources::LoadText("ui/" + std::string(name));
  if (!text) {
    error = fileName + ": missing file";
    return nullptr;
  }
  std::string key = Resources::Root() + "\n" + std::string(name);
  {
    std::lock_guard lock(CacheMutex());
    auto it = Cache().find(key);
    if (it != Cache().end() && it->second.text == *text) return it->second.layout.get();
  }
  // Parsing runs without the lock, so other threads are not held up. The cache may change
  // meanwhile, which is why the key is looked up again below.
  auto parsed = Parse(*text, fileName, error);
  if (!parsed) return nullptr;
  std::lock_guard lock(CacheMutex());
  auto& cache = Cache();
  auto it = cache.find(key);
  auto kept = std::make_unique<UiLayout>(std::move(*parsed));
  const UiLayout* raw = kept.get();
  if (it != cache.end()) {
    // The old layout moves out before the entry is overwritten; assigning first would destroy it
    // under anyone still holding its pointer.
    Retired().push_back(std::move(it->second.layout));
    it->second = {std::move(*text), std::move(kept)};
  } else {
    cache.emplace(std::move(key), Kept{std::move(*text), std::move(kept)});
  }
  return raw;
}

// Destroys the layouts held in the cache, so pointers to them from Get or Reload must not be used
// afterwards. Layouts already retired are kept.
void UiLayout::ClearCache() {
  std::lock_guard lock(CacheMutex());
  Cache().clear();
}

const UiNode* UiLayout::Node(std::string_view name) const {
  auto it = nodes_.find(name);
  return it == nodes_.end() ? nullptr : &it->second;
}

// The scroll area comes after the children because its content is found among the objects just
// built. Scrolling goes along one axis, horizontal when `vertical` is false.
void UiLayout::BuildInto(Engine& engine, GameObject& o, const UiNode& node) {
  Apply(&o, node);
  for (const UiNode& child : node.children) Build(engine, &o, child);
  if (node.scroll) {
    auto* scroll = o.AddComponent<ScrollRect>();
    scroll->vertical = node.scroll->vertical;
    scroll->horizontal = !node.scroll->vertical;
    if (GameObject* content = o.Find(node.scroll->content)) scroll->content = content->GetComponent<RectTransform>();
  }
}

GameObject* UiLayout::Build(Engine& engine, GameObject* parent, const UiNode& node) {
  GameObject* o = engine.CreateObject(node.name, parent, false);
  BuildInto(engine, *o, node);
  o->SetActive(node.active);
  return o;
}

std::string UiLayout::Picture(std::string_view name) const {
  auto it = pictures_.find(name);
  return it == pictures_.end() ? std::string() : it->second;
}

// The panel ends up hidden whatever the node's `active` says, and bears `name` instead of the
// node's own, so one node can serve several panels.
GameObject* UiLayout::BuildPanel(Engine& engine, GameObject* canvas, std::string_view node, std::string_view name,
                                 std::string& error) const {
  GameObject* panel = Build(engine, canvas, node, error);
  if (!panel) return nullptr;
  panel->SetName(std::string(name));
  panel->SetActive(false);
  return panel;
}

GameObject* UiLayout::Build(Engine& engine, GameObject* parent, std::string_view node, std::string& error) const {
  const UiNode* n = Node(node);
  if (!n) {
    error = fileName_ + ": nodes." + std::string(node) + ": missing";
    return nullptr;
  }
  return Build(engine, parent, *n);
}

// Empty both for an unknown name and for a list of another length: [40] is a number, while [40,
// 60] answers only to Vector2.
std::optional<float> UiLayout::Number(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end() || it->second.size() != 1) return std::nullopt;
  return it->second[0];
}

std::optional<Vec2> UiLayout::Vector2(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end() || it->second.size() != 2) return std::nullopt;
  return Vec2{it->second[0], it->second[1]};
}

std::optional<Vec3> UiLayout::Vector3(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end() || it->second.size() != 3) return std::nullopt;
  return Vec3{it->second[0], it->second[1], it->second[2]};
}

}  // namespace pelvora
