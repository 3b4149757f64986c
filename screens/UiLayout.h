#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelvora {

class Engine;
class GameObject;

// One element of a screen as the layout file describes it (resources/ui/<file>.json): where it
// sits in its parent, what it draws and how it reacts, and its children.
struct UiNode {
  struct Picture {
    std::string sprite;  // empty: a plain rectangle of `color`
    Color color = Color::White();
    Image::Type type = Image::Type::Simple;
    Image::FillMethod fillMethod = Image::FillMethod::Horizontal;
    float fillAmount = 1;
    bool fillReverse = false;
    bool raycast = true;
    bool preserveAspect = false;
  };
  struct Label {
    std::string key;      // looked up in the text table when the element is built
    std::string literal;  // shown as it stands (numbers the code fills in later)
    float size = 28;
    Color color = Color::White();
    TextAnchor align = TextAnchor::MiddleCenter;
    bool bold = false;
    bool wrap = true;
    Color outline = Color::Clear();
    float outlineWidth = 0.08f;
    Color shadow = Color::Clear();
    float lineSpacing = 1;
  };
  struct Press {
    std::string pressedSprite, disabledSprite;
  };
  struct Scroll {
    std::string content;  // path of the scrolled element below this one
    bool vertical = true;
  };
  // A looping breath of the element's scale while it is shown (claim buttons).
  struct Pulse {
    float scale = 1.08f;
    float duration = 0.5f;
  };

  std::string name;
  bool active = true;
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vec2 pos, size{100, 100};
  float scale = 1;
  float rotation = 0;
  std::optional<Picture> image;
  std::optional<Label> text;
  std::optional<Press> button;
  bool mask = false;
  std::optional<Scroll> scroll;
  std::optional<Pulse> pulse;
  std::vector<UiNode> children;
};

// A screen layout file: named element trees ("nodes"), named colours ("colors") and named
// designer values ("values": numbers or lists of numbers). Read strictly: an unknown field, a
// picture missing under resources/art or a colour name not listed is a fault naming the field.
class UiLayout {
 public:
  // The file resources/ui/<name>.json, read once per run and kept; nothing, with `error`
  // ("resources/ui/Hud.json: nodes.hud.children[2].size: ..."), when it is missing or broken.
  static const UiLayout* Get(std::string_view name, std::string& error);
  // Reads the file again (the start's check of the shipped files); what it reads is what Get
  // answers from then on. A kept copy that is still the same stays, and one replaced stays alive,
  // so pointers handed out earlier never dangle.
  static const UiLayout* Reload(std::string_view name, std::string& error);
  static std::optional<UiLayout> Parse(std::string_view json, std::string fileName, std::string& error);
  // Forgets the files read so far (tests that change resources).
  static void ClearCache();

  const std::string& fileName() const { return fileName_; }
  const UiNode* Node(std::string_view name) const;
  // Builds the element tree `node` under `parent` (inactive while it is built, then as the
  // layout says); nothing, with `error` set, when the file has no such tree.
  GameObject* Build(Engine& engine, GameObject* parent, std::string_view node, std::string& error) const;
  // A panel: `node` built under `canvas`, hidden, renamed to the name the controller knows it by.
  GameObject* BuildPanel(Engine& engine, GameObject* canvas, std::string_view node, std::string_view name,
                         std::string& error) const;
  static GameObject* Build(Engine& engine, GameObject* parent, const UiNode& node);
  // Gives an object made elsewhere (an object template) the element `node` describes, children
  // included; its name and active flag stay as they are.
  static void BuildInto(Engine& engine, GameObject& object, const UiNode& node);

  // Designer values; nothing when the file has none of that name or shape.
  std::optional<float> Number(std::string_view name) const;
  std::optional<Vec2> Vector2(std::string_view name) const;
  std::optional<Vec3> Vector3(std::string_view name) const;
  // Designer-named pictures ("pictures": {"S_money": "ui/coin_big"}), checked like the others;
  // empty when the file names none of that name.
  std::string Picture(std::string_view name) const;

 private:
  std::string fileName_;
  std::map<std::string, UiNode, std::less<>> nodes_;
  std::map<std::string, std::vector<float>, std::less<>> values_;
  std::map<std::string, std::string, std::less<>> pictures_;
};

}  // namespace pelvora
