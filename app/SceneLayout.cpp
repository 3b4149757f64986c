/*
 * Reads the scene's layout from JSON text into a SceneLayout and checks it on the way. Load and
 * Shared fetch the text and hand it to Parse, which walks the document with a JsonReader while
 * LayoutParser fills the result section by section. A fault is noted on the value with Fail and
 * reading goes on, so the helpers still return something, and Parse decides at the end through
 * CheckAllRead. Sections depend on earlier ones: colours come first, and counters before routes.
 * Shared keeps the last good result for later callers, while Load parses on each call.
 */
#include "app/SceneLayout.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "core/IceCreamType.h"
#include "floor/PathMoverData.h"
#include "platform/Engine.h"
#include "platform/JsonReader.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

using Value = JsonReader::Value;
using L = SceneLayout;

// The shape classes in the order of IPhoneDeviceType.
constexpr const char* kShapes[] = {"tablet", "phone", "tall"};

// Marks a value and everything inside it as read (its contents are checked elsewhere).
void ReadAll(const Value& v, const nlohmann::json& raw) {
  // `raw` must be the same JSON as `v`: it decides whether members or elements are asked for, and
  // indexing the const object with a key it lacks would be undefined.
  if (raw.is_object()) {
    for (const auto& [key, member] : v.Members()) ReadAll(member, raw[key]);
  } else if (raw.is_array()) {
    std::vector<Value> elements = v.Elements();
    for (size_t i = 0; i < elements.size(); ++i) ReadAll(elements[i], raw[i]);
  }
}

// Reads the layout's parts; pictures and colour names are resolved as they are read, so a fault
// names the field that holds them.
class LayoutParser {
 public:
  explicit LayoutParser(SceneLayout& out) : out_(out) {}

  // Must run before anything that calls Colour, which looks names up in `palette_`.
  void Palette(const Value& colors) {
    for (const auto& [name, c] : colors.Members()) palette_[name] = c.Colour();
    for (const char* needed : {"text", "outline"}) {
      if (colors.present() && !palette_.count(needed)) colors.Fail(std::string("needs a colour \"") + needed + "\"");
    }
    out_.textOutline = palette_["outline"];
  }

  // A field left out means the colour "text", which is why Palette insists on that name. White
  // only fills the place of an unknown name, whose fault is already noted.
  Color Colour(const Value& v) {
    std::string name = v.String("text");
    auto it = palette_.find(name);
    if (it != palette_.end()) return it->second;
    v.Fail("\"" + name + "\" names no colour of \"colors\"");
    return Color::White();
  }

  std::string Picture(const Value& v) {
    std::string name = v.String();
    if (name.empty()) return name;
    // Looks share most pictures: each is looked up once.
    auto [it, added] = found_.emplace(name, false);
    if (added) {
      it->second = SceneLayout::HasPicture(name);
      // Each picture found is listed once, in the order of first use.
      if (it->second) out_.pictures.push_back(name);
    }
    // Outside the `if` above, so every field that names a missing picture gets the fault, not just
    // the first.
    if (!it->second) v.Fail("\"" + name + "\" has no picture resources/art/" + name + ".svg");
    return name;
  }

  Vec2 Size(const Value& v) {
    Vec2 s = v.Vector2();
    if (s.x <= 0 || s.y <= 0) v.Fail("sizes must be above 0");
    return s;
  }

  int Count(const Value& v) {
    int n = v.Int();
    if (n < 1 || n > 100) v.Fail("expected a count from 1 to 100");
    return n;
  }

  // `where` names the field that holds the place, "offset" unless the caller passes "position".
  // Braces fill the struct in its declared order, so that order and this list must change
  // together.
  L::Sprite Sprite(const Value& v, const char* where = "offset") {
    return {Picture(v["sprite"]), v[where].Vector3(), Size(v["size"])};
  }

  // A picture drawn on the object itself (no offset of its own).
  L::Sprite Drawn(const Value& v) { return {Picture(v["sprite"]), {}, Size(v["size"])}; }

  L::Button Button(const Value& v) {
    L::Button b;
    static_cast<L::Sprite&>(b) = Sprite(v);
    b.ready = Picture(v["ready"]);
    // Without "tap", `tap` takes the picture's size.
    b.tap = v["tap"].present() ? Size(v["tap"]) : b.size;
    return b;
  }

  L::Staged Staged(const Value& v) {
    L::Staged s;
    auto sprites = v["sprites"].Elements();
    if (sprites.size() != s.sprites.size()) v["sprites"].Fail("expected 3 pictures, one per counter stage");
    // Bounded by both lengths because a wrong count does not stop the reading: with 4 pictures the
    // fourth is skipped, with 2 the third stays empty.
    for (size_t i = 0; i < sprites.size() && i < s.sprites.size(); ++i) s.sprites[i] = Picture(sprites[i]);
    s.offset = v["offset"].Vector3();
    s.size = Size(v["size"]);
    return s;
  }

  L::Row Row(const Value& v) {
    return {Picture(v["sprite"]), v["offset"].Vector3(), Count(v["count"]), v["step"].Vector3(), Size(v["size"])};
  }

  L::Area Area(const Value& v) { return {v["offset"].Vector3(), Size(v["size"])}; }

  L::Label Label(const Value& v) {
    L::Label l{v["offset"].Vector3(), v["size"].Float(), Colour(v["color"])};
    if (l.size <= 0) v["size"].Fail("a text size must be above 0");
    return l;
  }

  L::Burst Burst(const Value& v) {
    return {Picture(v["sprite"]), Count(v["count"]), Size(v["size"]), v["radius"].Float()};
  }

  void HintStyle(const Value& v) {
    auto sprites = v["sprites"].Elements();
    if (sprites.size() != 2) v["sprites"].Fail("expected 2 pictures: one level, ten levels");
    for (size_t i = 0; i < sprites.size() && i < 2; ++i) out_.hints.sprites[i] = Picture(sprites[i]);
    out_.hints.step = v["step"].Vector3();
    out_.hints.size = Size(v["size"]);
  }

  // The list gives only an id and a position for each counter; the parts are described once in
  // `parts` and shared by all.
  void Counters(const Value& list, const Value& parts) {
    std::vector<Value> entries = list.Elements(1);
    for (size_t i = 0; i < entries.size(); ++i) {
      L::Counter c{entries[i]["id"].Int(), entries[i]["position"].Vector3()};
      // Counters are found by id in the progress and the balance tables.
      if (c.id != static_cast<int>(i)) {
        entries[i]["id"].Fail("must be " + std::to_string(i) + ": counters are listed by id");
      }
      out_.counters.push_back(c);
    }
    L::CounterParts& p = out_.counterParts;
    p.area = Area(parts["area"]);
    p.back = Staged(parts["back"]);
    p.front = Staged(parts["front"]);
    p.table = Sprite(parts["table"]);
    p.staff = Sprite(parts["staff"]);
    p.sign = Sprite(parts["sign"]);
    p.signIcon = Picture(parts["sign"]["icon"]);
    p.signIconScale = parts["sign"]["iconScale"].Float();
    p.upgrade = Button(parts["upgrade"]);
    p.upgradeSpark = Sprite(parts["upgrade"]["spark"]);
    p.hints = parts["hints"].Vector3();
    p.carpet = Sprite(parts["carpet"]);
    p.locked = Sprite(parts["locked"]);
    p.unlock = Button(parts["unlock"]);
    p.unlockPrice = Label(parts["unlock"]["price"]);
    p.levelText = Label(parts["levelText"]);
    p.moneyText = Label(parts["moneyText"]);
    p.moneyPopup = parts["moneyPopup"].Vector3();
    p.pile = Row(parts["pile"]);
    p.iceCream = Sprite(parts["iceCream"]);
    p.iceCreamShowTime = parts["iceCream"]["showTime"].Float();
    p.doubleEffect = Sprite(parts["double"]);
    p.bossEffect = Sprite(parts["bossEffect"]);
  }

  // The number of counters is passed to Elements, so Counters must have run first.
  void Routes(const Value& list) {
    std::vector<Value> entries = list.Elements(out_.counters.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      L::Route r{entries[i]["id"].Int(), entries[i]["points"].Vector3List()};
      // A guest walks to the counter, along its queue, back and out: five points.
      if (r.id != static_cast<int>(i)) {
        entries[i]["id"].Fail("must be " + std::to_string(i) + ": route i leads to counter i");
      }
      if (r.points.size() != 5) entries[i]["points"].Fail("expected 5 points");
      out_.routes.push_back(std::move(r));
    }
  }

  // The boss, treasury and security are each filled from one braced list, which follows the member
  // order of its struct. Reordering those members without this list would put values in the wrong
  // places, and neighbours of equal type would swap silently.
  void Facilities(const Value& root) {
    Value boss = root["boss"], tr = root["treasury"], sec = root["security"], cr = root["courier"];
    out_.bossStops = root["bossStops"].Vector3List();
    out_.boss = {boss["position"].Vector3(), Sprite(boss), Row(boss["bag"]), Label(boss["moneyText"])};
    out_.treasury = {Sprite(tr, "position"), Label(tr["moneyText"]), Label(tr["levelText"]), tr["hints"].Vector3(),
                     Sprite(tr["emptySign"], "position"), Size(tr["buttonSize"])};
    Value cd = sec["countdown"];
    out_.security = {Sprite(sec, "position"), Label(sec["levelText"]), sec["hints"].Vector3(), cd["offset"].Vector3(),
                     Size(cd["ringSize"]), cd["unitsPerPixel"].Float(), Colour(cd["color"]), Label(cd["time"])};
    if (out_.security.ringUnitsPerPixel <= 0) cd["unitsPerPixel"].Fail("must be above 0");
    L::Courier& c = out_.courier;
    c.points = cr["points"].Vector3List();
    // Loading, unloading and the way back.
    if (c.points.size() != 3) cr["points"].Fail("expected 3 points");
    c.create = cr["create"].Vector3();
    c.truck = Drawn(cr);
    c.body = Size(cr["body"]);
    c.sensor = Area(cr["sensor"]);
    c.money = Sprite(cr["money"]);
    c.loadText = Label(cr["loadText"]);
    c.button = cr["button"].Vector3();
    c.buttonSize = Size(cr["buttonSize"]);
    c.levelText = Label(cr["levelText"]);
    c.hints = cr["hints"].Vector3();
  }

  void Conveyor(const Value& cv) {
    L::Conveyor& c = out_.conveyor;
    c.belt = Sprite(cv["belt"], "position");
    c.beltRotation = cv["belt"]["rotation"].Float();
    // One picture serves for every piece; the entries below give only a position and a delay.
    c.piece = Drawn(cv["piece"]);
    for (const Value& p : cv["pieces"].Elements()) {
      float delay = p["delay"].Float();
      if (delay < 0) p["delay"].Fail("must be 0 or more");
      c.pieces.emplace_back(p["position"].Vector3(), delay);
    }
  }

  void KindBoard(const Value& kb) {
    out_.kindBoard = kb["positions"].Vector3List();
    // More positions than kinds are accepted and kept; only too few are a fault.
    if (out_.kindBoard.size() < static_cast<size_t>(kIceCreamKindCount)) {
      kb["positions"].Fail("expected " + std::to_string(kIceCreamKindCount) + " positions, one per kind");
    }
    Value it = kb["item"];
    L::KindItem& k = out_.kindItem;
    k.icon = Sprite(it["icon"]);
    k.name = Label(it["name"]);
    k.pips = Row(it["pips"]);
    k.buy = Button(it["buy"]);
    k.buySpark = Sprite(it["buy"]["spark"]);
    k.price = Label(it["price"]);
    k.timer = Label(it["timer"]);
    k.unlock = Button(it["unlock"]);
    k.unlockPrice = Label(it["unlock"]["price"]);
  }

  // Starts from a copy of `base` and replaces the fields the file gives. The guest's own art has
  // an empty base, so all seven pictures are asked for; a look that gives only "cloth" keeps the
  // other six of the guest.
  L::GuestArt Art(const Value& v, const L::GuestArt& base) {
    L::GuestArt a = base;
    std::pair<const char*, std::string*> fields[] = {{"headFront", &a.headFront}, {"headBack", &a.headBack},
                                                     {"bodyFront", &a.bodyFront}, {"bodyBack", &a.bodyBack},
                                                     {"cloth", &a.cloth},         {"eye", &a.eye},
                                                     {"hand", &a.hand}};
    for (auto& [field, target] : fields) {
      Value f = v[field];
      if (f.present() || target->empty()) *target = Picture(f);
    }
    return a;
  }

  // The guest is read first, since its art is the base for every look's own.
  void Guests(const Value& g, const Value& looks) {
    L::Guest& guest = out_.guest;
    guest.body = Area(g["body"]);
    guest.sensor = Area(g["sensor"]);
    guest.art = Art(g["art"], {});
    guest.torso = Area(g["parts"]["body"]);
    guest.head = Area(g["parts"]["head"]);
    guest.hand = Area(g["parts"]["hand"]);
    guest.iceCream = Sprite(g["iceCream"]);
    guest.bubble = Sprite(g["bubble"]);
    guest.bubbleIcon = Sprite(g["bubble"]["icon"]);
    std::set<std::string> names;
    for (const Value& v : looks.Elements(1)) {
      L::Look look;
      look.name = v["name"].String();
      // The name forms the look's template and pool name.
      if (!look.name.empty() && !names.insert(look.name).second) v["name"].Fail("\"" + look.name + "\" is used twice");
      look.skin = v["skin"].Colour();
      look.hair = v["hair"].Colour();
      look.shirt = v["shirt"].Colour();
      // The field is called "body" in the file; it is a colour here, unlike the guest's "body"
      // area.
      look.trousers = v["body"].Colour();
      look.height = v["height"].Float(1.0f);
      look.width = v["width"].Float(1.0f);
      if (look.height <= 0 || look.width <= 0) v.Fail("\"height\" and \"width\" must be above 0");
      look.art = v["art"].present() ? Art(v["art"], guest.art) : guest.art;
      out_.looks.push_back(std::move(look));
    }
  }

  // Index i is the same shape in `positions` and `drag`, so the order of `kShapes` decides which
  // entry belongs to which device.
  void Camera(const Value& cam) {
    L::CameraView& c = out_.camera;
    c.minSize = cam["orthographicSize"].Float();
    if (c.minSize <= 0) cam["orthographicSize"].Fail("must be above 0");
    Value show = cam["show"], drag = cam["drag"];
    for (size_t i = 0; i < 3; ++i) {
      c.positions[i] = cam["positions"][kShapes[i]].Vector3();
      c.drag[i] = Size(drag[kShapes[i]]);
    }
    Vec2 from = show["from"].Vector2(), to = show["to"].Vector2();
    if (to.x <= from.x || to.y <= from.y) show["to"].Fail("must lie to the right of and above \"from\"");
    // Two corners become a corner and a size: from (-3, -5) to (3, 5) gives {-3, -5, 6, 10}. The
    // check above refuses a layout whose width or height would not be above 0.
    c.show = {from.x, from.y, to.x - from.x, to.y - from.y};
    c.dragCentre = drag["centre"].Vector2();
  }

  void Notice(const Value& n) {
    L::Notice& box = out_.notice;
    box.box = Sprite(n["box"]);
    box.text = Label(n["text"]);
    box.title = Label(n["title"]);
    box.titleKey = n["title"]["key"].String();
    box.titleTop = Colour(n["title"]["top"]);
    box.titleBottom = Colour(n["title"]["bottom"]);
    box.close = Sprite(n["close"]);
    box.closeKey = n["close"]["key"].String();
    box.closeRadius = n["close"]["radius"].Float();
    if (box.closeRadius <= 0) n["close"]["radius"].Fail("must be above 0");
  }

  // Each decoration's movers are tried on a scratch object, so broken mover data stops the
  // start like any other field.
  void Decor(const Value& list, const nlohmann::json* raw) {
    // Decorations are optional: a layout without "decor" is complete.
    if (!list.present()) return;
    std::set<std::string> names;
    std::vector<Value> entries = list.Elements();
    for (size_t i = 0; i < entries.size(); ++i) {
      const Value& e = entries[i];
      L::Decor d;
      d.name = e["name"].String();
      if (!d.name.empty() && !names.insert(d.name).second) e["name"].Fail("\"" + d.name + "\" is used twice");
      d.sprite = Sprite(e, "position");
      d.order = e["order"].Int(0);
      if (e["label"].present()) {
        d.labelKey = e["label"]["key"].String();
        d.label = Label(e["label"]);
      }
      Value move = e["move"];
      // `raw` is null when the text did not parse or has no "decor", so it is tested along with
      // its shape before indexing; `i` means the same entry in both lists because they come from
      // the same text.
      if (move.present() && raw && raw->is_array() && i < raw->size() && (*raw)[i].contains("move")) {
        // A copy, since the parsed document ends with its block in Parse.
        d.move = (*raw)[i]["move"];
        // The mover's fields are checked by PathMoverData, not by this parser, so they are marked
        // as read here; otherwise CheckAllRead would find them unread.
        ReadAll(move, d.move);
        // An Engine of its own for each decoration with movers, gone at the end of this block, so
        // the trial object stays out of the running scene.
        Engine scratch;
        GameObject* probe = scratch.CreateObject(d.name, nullptr, false);
        if (std::string problem; !PathMoverData::Apply(*probe, d.move, problem)) move.Fail(problem);
      }
      out_.decor.push_back(std::move(d));
    }
  }

  void Extras(const Value& root) {
    Value pig = root["pig"], fx = root["effects"];
    out_.pig = {pig["position"].Vector3(), Size(pig["body"]), Drawn(pig)};
    L::Effects& e = out_.effects;
    e.moneyPopup = Label(fx["moneyPopup"]);
    e.moneyBurst = Burst(fx["moneyBurst"]);
    e.goldBurst = Burst(fx["goldBurst"]);
    e.spark = Drawn(fx["spark"]);
    e.doubleAura = Drawn(fx["doubleAura"]);
    e.doubleAuraColor = Colour(fx["doubleAura"]["color"]);
    e.tapRing = Drawn(fx["tapRing"]);
  }

 private:
  SceneLayout& out_;
  std::map<std::string, Color> palette_;
  // Picture name to whether its file exists; missing ones are kept too, so they are not looked up
  // again.
  std::map<std::string, bool> found_;
};

}  // namespace

bool SceneLayout::HasPicture(const std::string& name) {
  // Picture names never leave the art folder.
  if (name.empty() || name.find("..") != std::string::npos) return false;
  // With an error code, a path that can't be examined counts as no picture instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(Resources::Root()) / "art" / (name + ".svg"), ec);
}

std::optional<SceneLayout> SceneLayout::Load(std::string& error) {
  auto text = Resources::LoadText(std::string(kResource) + ".json");
  if (!text) {
    error = std::string(kFileName) + ": missing file";
    return std::nullopt;
  }
  return Parse(*text, kFileName, error);
}

// Reads the text on each call, so a changed file is noticed, but parses only when the text or the
// resource folder differs from the kept one. The result is const and shared: a caller that holds
// an older layout keeps it alive after `kept` is replaced.
std::shared_ptr<const SceneLayout> SceneLayout::Shared(std::string& error) {
  auto text = Resources::LoadText(std::string(kResource) + ".json");
  if (!text) {
    error = std::string(kFileName) + ": missing file";
    return nullptr;
  }
  // The pictures it names are checked in the resource folder, so that is part of what is kept.
  std::string key = Resources::Root() + '\n' + *text;
  static std::mutex mutex;
  static std::string keptKey;
  static std::shared_ptr<const SceneLayout> kept;
  // Held while parsing as well, so that callers arriving together wait for one result instead of
  // each parsing.
  std::lock_guard lock(mutex);
  if (kept && keptKey == key) return kept;
  auto parsed = Parse(*text, kFileName, error);
  // A failure leaves `kept` and `keptKey` as they were, so the next call with this text parses
  // again and reports the fault again.
  if (!parsed) return nullptr;
  kept = std::make_shared<const SceneLayout>(std::move(*parsed));
  keptKey = std::move(key);
  return kept;
}

std::optional<SceneLayout> SceneLayout::Parse(std::string_view text, std::string_view fileName, std::string& error) {
  JsonReader reader(text);
  Value root = reader.Root();
  SceneLayout out;
  LayoutParser p(out);
  p.Palette(root["colors"]);
  p.HintStyle(root["upgradeHints"]);
  p.Camera(root["camera"]);
  out.floor = p.Sprite(root["floor"], "position");
  out.backdrop = p.Sprite(root["backdrop"], "position");
  // The keys are matched letter for letter, the capital U of "GuestNUm2" included.
  out.queueFront = root["queue"]["GuestNum1"].Float();
  out.queueSpacing = root["queue"]["GuestNUm2"].Float();
  p.Counters(root["counters"], root["counterParts"]);
  p.Routes(root["routes"]);
  p.Facilities(root);
  Value sp = root["spawner"];
  out.entrance = sp["entrance"].Vector3();
  out.fill = sp["fill"].Vector3();
  out.door = sp["door"].Vector3();
  out.doorSize = p.Size(sp["doorSize"]);
  p.Conveyor(root["conveyor"]);
  p.KindBoard(root["kindBoard"]);
  p.Guests(root["guest"], root["looks"]);
  p.Extras(root);
  p.Notice(root["notice"]);
  {
    // The movers' data goes to their loader as it stands.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json* decor = doc.is_object() && doc.contains("decor") ? &doc["decor"] : nullptr;
    p.Decor(root["decor"], decor);
  }
  // Has to come last: a field counts as unread until some section has asked for it. Faults noted
  // with Fail also surface here, and `out` is then dropped.
  if (!reader.CheckAllRead()) {
    error = std::string(fileName) + ": " + reader.error();
    return std::nullopt;
  }
  return out;
}

}  // namespace pelvora
