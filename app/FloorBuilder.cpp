/*
 * Builds the shop floor's tree of objects from a SceneLayout. Build makes the map first, and the
 * builders after it store what they make in the map or in the component that drives it. Objects
 * that appear during play come from the templates that RegisterTemplates hands to the engine by
 * name; the map, counters and bursts hold those names as plain strings, so both sides must agree.
 * Most scripted objects are created inactive, filled in and only then switched on, so that nothing
 * runs with its fields unset. The Parts helpers carry the engine and the layout through all of
 * this.
 */
#include "app/FloorBuilder.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "app/SceneLayout.h"
#include "core/GameManager.h"
#include "core/SourceBase.h"
#include "floor/Boss.h"
#include "floor/CommodityItem.h"
#include "floor/FlyingCat.h"
#include "floor/Guest.h"
#include "floor/MapManager.h"
#include "floor/PathMoverData.h"
#include "floor/RewardEffects.h"
#include "floor/Starff.h"
#include "floor/Workbench.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/ButtonManager.h"
#include "screens/CameraFraming.h"
#include "screens/FingerTouch.h"
#include "screens/NoticeBox.h"
#include "screens/TestImageCustomCollideerRect.h"
#include "screens/VibrationController.h"
#include "screens/XGradient.h"
#include "screens/XLocalize.h"

namespace pelvora {
namespace {

using L = SceneLayout;

// Drawing layers of the floor.
constexpr int kBackground = 0;
constexpr int kFurniture = 1;
constexpr int kPeople = 2;
constexpr int kFlying = 4;
constexpr int kEffects = 6;
// Unlike the values above, this one goes to SetLayer and not to a renderer: it is the physics
// layer of the tap targets, whose contacts Build turns off.
constexpr int kButtonLayer = 8;
// Physics layers: guests' front sensors only care about guests' bodies (layer 0), and the
// counters' queue areas only about bodies too.
constexpr int kSensorLayer = 9;
constexpr int kQueueAreaLayer = 10;

// The animation controllers the floor's objects play (resources/animation/<name>.json).
namespace ctrl {
constexpr char kBelt[] = "Belt";
constexpr char kBoss[] = "Boss";
constexpr char kBurst[] = "Burst";
constexpr char kConveyor[] = "Conveyor";
constexpr char kCounter[] = "Counter";
constexpr char kCourier[] = "Courier";
constexpr char kGuest[] = "Guest";
constexpr char kHint[] = "Hint";
constexpr char kMakeTable[] = "MakeTable";
constexpr char kPig[] = "Pig";
constexpr char kPopup[] = "Popup";
constexpr char kSecurity[] = "Security";
constexpr char kStarff[] = "Starff";
constexpr char kTreasury[] = "Treasury";
}  // namespace ctrl
// Controllers() hands out this list, so a new name above needs an entry here and a larger size.
// With the size raised but no entry added, the last element would be null and could not become a
// string.
constexpr std::array<const char*, 14> kControllers = {
    ctrl::kBelt, ctrl::kBoss,      ctrl::kBurst, ctrl::kConveyor, ctrl::kCounter,  ctrl::kCourier, ctrl::kGuest,
    ctrl::kHint, ctrl::kMakeTable, ctrl::kPig,   ctrl::kPopup,    ctrl::kSecurity, ctrl::kStarff,  ctrl::kTreasury};

// How a world button answers a tap: the picture that sinks and punches (none: the tap ring
// shows), the counter it belongs to, its sound (empty when the action sounds itself).
struct Tap {
  GameObject* visual = nullptr;
  // Stays at -1 for taps that name no counter, such as the door, the facilities and a counter's
  // own unlock button.
  int floorNum = -1;
  const char* sound = "btnClick";
};

// Makes the floor's objects from the layout's parts.
class Parts {
 public:
  Parts(Engine& e, const SceneLayout& layout) : e(e), L(layout) {}

  // The position is relative to the parent; with a null parent the object stands at the top of the
  // scene.
  GameObject* Node(GameObject* parent, const std::string& name, Vec3 pos = {}, bool active = true) {
    GameObject* o = e.CreateObject(name, parent, active);
    o->transform().SetLocalPosition(pos);
    return o;
  }

  // Adds a picture to an object that exists already and leaves its transform alone, which lets a
  // template's root be the picture itself, as the courier and the spark are.
  static SpriteRenderer* Draw(GameObject* o, const std::string& sprite, Vec2 size, int layer, int order) {
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->size = size;
    sr->sortingLayer = layer;
    sr->sortingOrder = order;
    return sr;
  }

  GameObject* Sprite(GameObject* parent, const std::string& name, const std::string& sprite, Vec3 pos, Vec2 size,
                     int layer, int order, bool active = true) {
    GameObject* o = Node(parent, name, pos, active);
    Draw(o, sprite, size, layer, order);
    return o;
  }
  GameObject* Sprite(GameObject* parent, const std::string& name, const L::Sprite& s, int layer, int order,
                     bool active = true) {
    return Sprite(parent, name, s.sprite, s.offset, s.size, layer, order, active);
  }

  // A row of pictures, hidden or shown alike.
  std::vector<GameObject*> Row(GameObject* parent, const std::string& name, const L::Row& row, int layer, int order,
                               bool active) {
    std::vector<GameObject*> out;
    // Picture i stands i steps from the offset and draws at order + i, so later ones cover earlier
    // ones: from order 6, the third has order 8. A count of zero gives an empty row.
    for (int i = 0; i < row.count; ++i) {
      out.push_back(Sprite(parent, name + std::to_string(i), row.sprite, row.offset + row.step * static_cast<float>(i),
                           row.size, layer, order + i, active));
    }
    return out;
  }

  // The text itself is left for the caller, who keeps the pointer or attaches a translation key.
  Text* Label(GameObject* parent, const std::string& name, const L::Label& label) {
    GameObject* o = Node(parent, name, label.offset);
    auto* t = o->AddComponent<Text>();
    t->fontSize = label.size;
    t->color = label.color;
    t->outline = L.textOutline;
    t->wrap = false;
    return t;
  }

  GameObject* Button(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, std::function<void()> onClick,
                     const Tap& tap = {}) {
    // Stays inactive until its collider, fields and listeners are in place, and is switched on as
    // the last step. The collider lies on this object and not on the picture, so the two can have
    // different sizes.
    GameObject* o = Node(parent, name, pos, false);
    o->SetTag("ButtonManager");
    o->SetLayer(kButtonLayer);
    o->AddComponent<BoxCollider2D>()->size = size;
    auto* button = o->AddComponent<ButtonManager>();
    button->floorNum = tap.floorNum;
    button->sound = tap.sound;
    if (tap.visual) {
      button->visual = tap.visual;
    } else {
      // The ring opens where the finger was (it runs before the action).
      GameObject* ring = TapRing(o);
      button->Click = ring;
      // The listener holds a Ref and asks for the camera at each tap, so it does nothing once
      // either is gone. Only x and y follow the finger; the ring keeps its own z.
      button->AddListener([ring = Ref<GameObject>(ring)] {
        Camera* cam = Camera::main();
        GameObject* r = ring.Get();
        if (!cam || !r) return;
        Vec3 at = cam->ScreenToWorldPoint(r->engine().input().mousePosition());
        r->transform().SetPosition({at.x, at.y, r->transform().position().z});
      });
    }
    button->AddListener(std::move(onClick));
    o->SetActive(true);
    return o;
  }

  // A ring that opens and fades where the finger was: the tap look of buttons drawn by the floor
  // art rather than by a picture of their own.
  GameObject* TapRing(GameObject* parent) {
    const L::Sprite& ring = L.effects.tapRing;
    GameObject* o = Sprite(parent, "Click", ring.sprite, {}, ring.size, kEffects, 20, false);
    // Both tweens last 0.45 seconds, so the ring is fully transparent just as it reaches 1.3 times
    // its size. Change the two durations together.
    Tween::Scale(*o, {0.5f, 0.5f, 1}, {1.3f, 1.3f, 1}, 0.45f)->ease = Ease::OutQuad;
    Tween::Alpha(*o, 0.95f, 0, 0.45f)->ease = Ease::InQuad;
    return o;
  }

  // A facility's two upgrade hints, hidden until affordable, from `at` on by the shared step.
  std::array<Ref<GameObject>, 2> Hints(GameObject* parent, Vec3 at) {
    // The first hint stands at the given place itself and the second one step on. Both start
    // inactive, and the caller stores the returned references so that they can be shown later.
    std::array<Ref<GameObject>, 2> hints;
    for (size_t h = 0; h < hints.size(); ++h) {
      GameObject* hint = Sprite(parent, "hint" + std::to_string(h), L.hints.sprites[h],
                                at + L.hints.step * static_cast<float>(h), L.hints.size, kEffects, 0, false);
      Animate(hint, ctrl::kHint);
      hints[h] = hint;
    }
    return hints;
  }

  // Stores the controller by name. Take the name from ctrl, so that it is also among those
  // Controllers() lists.
  static Animator* Animate(GameObject* o, const std::string& controller) {
    auto* a = o->AddComponent<Animator>();
    a->controllerName = controller;
    return a;
  }

  // Only x and y of the area's offset count, as the collider is flat.
  static BoxCollider2D* Box(GameObject* o, const L::Area& area, bool trigger = false) {
    auto* box = o->AddComponent<BoxCollider2D>();
    box->size = area.size;
    box->offset = area.offset.xy();
    box->isTrigger = trigger;
    return box;
  }

  // Both are borrowed, and a Parts lives only while something is being built. Tap actions run
  // later, so they capture the component they act on and never the Parts.
  Engine& e;
  // This member has the same name as the alias for SceneLayout. Before :: the language looks for
  // types only, so L::Sprite still means the layout's type while L.hints reads this object.
  const SceneLayout& L;
};

// Opens a panel through the game controller, once it is there.
std::function<void()> Controller(void (GameManager::*click)()) {
  // The controller is searched for at each tap and not when the floor is built, as it may not
  // exist yet. A tap without one does nothing.
  return [click] {
    if (auto* gm = Engine::Current()->FindObjectOfType<GameManager>()) (gm->*click)();
  };
}

// The open counter's furniture: the stage pictures, staff, making table and ice-cream.
Starff* CounterFurniture(Parts& p, Workbench* w, GameObject* open) {
  // The orders stack the counter from back to front: back picture 0, staff 1, table 2, ice-cream
  // 3, front picture 4. The staff is therefore seen between the two halves of the counter.
  const L::CounterParts& c = p.L.counterParts;
  for (size_t s = 0; s < c.back.sprites.size(); ++s) {
    // One picture per stage is made at the same spot, and only the first stage's is active at the
    // start.
    w->houtai.emplace_back(p.Sprite(open, "back" + std::to_string(s), c.back.sprites[s], c.back.offset, c.back.size,
                                    kFurniture, 0, s == 0));
  }
  GameObject* staff = p.Sprite(open, "Starff", c.staff, kFurniture, 1, false);
  auto* starff = staff->AddComponent<Starff>();
  Parts::Animate(staff, ctrl::kStarff);
  staff->SetActive(true);
  GameObject* table = p.Sprite(open, "table", c.table, kFurniture, 2, false);
  Animator* tableAni = Parts::Animate(table, ctrl::kMakeTable);
  table->SetActive(true);
  // The counter has a single table, so its animator is entered once for each stage; an index by
  // stage then works here as it does for the pictures.
  for (size_t s = 0; s < c.back.sprites.size(); ++s) w->makeTableAni.emplace_back(tableAni);
  // The holder carries the offset and the timer and starts hidden; the icon sits at its centre and
  // is shown and hidden along with it.
  GameObject* iceObj = p.Node(open, "iceCream", c.iceCream.offset, false);
  iceObj->AddComponent<EffectCurrentScript>()->time = c.iceCreamShowTime;
  p.Sprite(iceObj, "icon", c.iceCream.sprite, {}, c.iceCream.size, kFurniture, 3);
  w->iceCreamObj = iceObj;
  for (size_t s = 0; s < c.front.sprites.size(); ++s) {
    w->qiantai.emplace_back(p.Sprite(open, "front" + std::to_string(s), c.front.sprites[s], c.front.offset,
                                     c.front.size, kFurniture, 4, s == 0));
  }
  return starff;
}

// The kind sign, the upgrade badge with its hints, and the level label.
void CounterControls(Parts& p, Workbench* w, GameObject* open) {
  const L::CounterParts& c = p.L.counterParts;
  GameObject* signObj = p.Sprite(open, "signFrame", c.sign, kFurniture, 5);
  // The icon is a child of the sign with no offset, so it stays centred and moves with the sign
  // when a tap sinks it.
  GameObject* kindIcon = p.Sprite(signObj, "kind", c.signIcon, {}, c.sign.size * c.signIconScale, kFurniture, 6);
  w->spriteRenderer = kindIcon->GetComponent<SpriteRenderer>();
  // The action keeps a bare pointer to the counter, which holds because the button is part of that
  // counter's own tree. The counter's id must be set by now, as it is copied into the tap.
  p.Button(signObj, "signButton", {}, c.sign.size, [w] { w->ClickWorkbenchSprite(); }, {signObj, w->id});

  GameObject* badge = p.Sprite(open, "upgradeSign", c.upgrade, kFurniture, 5);
  w->upgradeRender = badge->GetComponent<SpriteRenderer>();
  // The badge starts with the picture for an upgrade that cannot be paid; the counter gets both
  // pictures to switch between.
  w->CanUpgrade = c.upgrade.ready;
  w->CantUpgrade = c.upgrade.sprite;
  GameObject* glowHolder = p.Node(badge, "glow");
  p.Sprite(glowHolder, "spark", c.upgradeSpark, kFurniture, 6, false);
  p.Button(badge, "upgradeButton", {}, c.upgrade.tap, [w] { w->OnUpgrade(); }, {badge, w->id});
  // The hints hang from the open counter and not from the badge, so they stay still while the
  // badge answers a tap.
  w->UpPromat = p.Hints(open, c.hints);
  w->text = p.Label(open, "levelText", c.levelText);
}

// The takings: their label, the popup point, the coin pile of each stage and the effects.
void CounterTakings(Parts& p, Workbench* w, GameObject* open) {
  const L::CounterParts& c = p.L.counterParts;
  w->txt_CurrentMoney = p.Label(open, "moneyText", c.moneyText);
  // An empty node that only marks where the money popup belongs.
  w->moneyPos = p.Node(open, "moneyPos", c.moneyPopup);
  // This is the name of a template and must match the one given in RegisterTemplates.
  w->obj_Money = "MoneyPopup";
  // Each stage has its pile; the counter shows the one of its stage.
  for (size_t s = 0; s < c.back.sprites.size(); ++s) {
    // The node carries the pile's offset, so the copy of the row below has its own offset cleared.
    // Otherwise it would count twice: with an x of 2 the coins would stand at 4.
    GameObject* pileParent = p.Node(open, "pile" + std::to_string(s), c.pile.offset, s == 0);
    L::Row coins = c.pile;
    coins.offset = {};
    p.Row(pileParent, "coin", coins, kFurniture, 6, false);
    w->moneyParent.emplace_back(pileParent);
  }
  w->doubleEffect = p.Sprite(open, "double", c.doubleEffect, kFurniture, 7, false);
  GameObject* fx = p.Sprite(open, "toBoss", c.bossEffect, kEffects, 1, false);
  // All stages share the one effect, entered once per stage like the table's animator.
  for (size_t s = 0; s < c.back.sprites.size(); ++s) w->moveToBossEffect.emplace_back(fx);
}

// The carpet tap, and the cover with its unlock button while the counter is locked.
void CounterFloorAndCover(Parts& p, Workbench* w, GameObject* root) {
  const L::CounterParts& c = p.L.counterParts;
  // The carpet belongs to the root and not to the open part, so it shows whether the counter is
  // locked or not. Order 2 puts it above the floor at 0 and the double-income aura at 1.
  GameObject* carpetObj = p.Sprite(root, "carpet", c.carpet, kBackground, 2);
  // The quicken tap plays its own click.
  p.Button(carpetObj, "carpetButton", {}, c.carpet.size, [w] { w->quickenEnd(); }, {carpetObj, w->id, ""});

  // The cover starts active while the open part starts inactive, so a new counter looks locked
  // until its Workbench switches the two.
  GameObject* lockedObj = p.Node(root, "Locked", {}, true);
  p.Sprite(lockedObj, "cover", c.locked, kFurniture, 0);
  GameObject* unlockObj = p.Sprite(lockedObj, "unlockButton", c.unlock, kFurniture, 5);
  w->unclockBtn = unlockObj->GetComponent<SpriteRenderer>();
  w->canClick = c.unlock.ready;
  w->cantClick = c.unlock.sprite;
  w->unclockText = p.Label(unlockObj, "price", c.unlockPrice);
  // The tap's picture is the unlock button alone, so the cover stays in place when it is pressed.
  p.Button(unlockObj, "unlockTap", {}, c.unlock.tap, [w] { w->OnUnclock(); }, {unlockObj});
  w->dontUnclockObj = lockedObj;
}

void BuildCounter(Parts& p, MapManager* map, GameObject* parent, const L::Counter& def) {
  // The whole counter is filled in while inactive and switched on near the end, when the Workbench
  // has all its references.
  GameObject* root = p.Node(parent, "Workbench" + std::to_string(def.id), def.position, false);
  root->SetLayer(kQueueAreaLayer);
  auto* w = root->AddComponent<Workbench>();
  // The id comes before the controls are built, because their taps copy it.
  w->id = def.id;
  // The root's box is a trigger: it reports who stands in the queue area without blocking them.
  Parts::Box(root, p.L.counterParts.area, true);
  GameObject* open = p.Node(root, "Open", {}, false);
  Parts::Animate(open, ctrl::kCounter);
  w->UnclockObj = open;
  Starff* staff = CounterFurniture(p, w, open);
  CounterControls(p, w, open);
  CounterTakings(p, w, open);
  CounterFloorAndCover(p, w, root);
  root->SetActive(true);
  // The counter and its staff are added together, so the same index in both lists belongs to the
  // same counter.
  map->workBench.push_back(w);
  map->starffs.push_back(staff);
}

void BuildLook(Parts& p, GameObject& root, const L::Look& look) {
  const L::Guest& g = p.L.guest;
  root.SetTag("Guest");
  // The body's box sits on the root, which is given no layer here and so keeps the default one
  // that the sensors react to.
  Parts::Box(&root, g.body);
  auto* guest = root.AddComponent<Guest>();
  // The node carries the sensor's offset, so the box on it is centred. Its own layer lets Build
  // choose what it meets, and GuestForward links it back to the guest.
  GameObject* sensor = p.Node(&root, "front", g.sensor.offset);
  sensor->SetTag("GuestSensor");
  sensor->SetLayer(kSensorLayer);
  Parts::Box(sensor, {{}, g.sensor.size}, true);
  sensor->AddComponent<GuestForward>()->guest = guest;

  // The pictures and the animator hang from this child, so the guest's scale and animation leave
  // the collider and the sensor on the root as they are.
  GameObject* visual = p.Node(&root, "visual");
  guest->ani = Parts::Animate(visual, ctrl::kGuest);
  auto part = [&](const char* name, const std::string& sprite, Vec3 pos, Vec2 size, Color c) {
    auto* sr = p.Sprite(visual, name, sprite, pos, size, kPeople, 30)->GetComponent<SpriteRenderer>();
    sr->color = c;
    return Ref<SpriteRenderer>(sr);
  };
  const L::GuestArt& art = look.art;
  // The layout gives only the right hand; the left one is its mirror image, so 0.3 becomes -0.3
  // while the height and depth stay the same.
  Vec3 leftHand{-g.hand.offset.x, g.hand.offset.y, g.hand.offset.z};
  guest->sr_body = part("body", art.bodyFront, g.torso.offset, g.torso.size, look.trousers);
  guest->sr_cloth = part("cloth", art.cloth, g.torso.offset, g.torso.size, look.shirt);
  guest->sr_head = part("head", art.headFront, g.head.offset, g.head.size, look.skin);
  guest->sr_eye = part("eye", art.eye, g.head.offset, g.head.size, Color::White());
  guest->sr_lefthand = part("lefthand", art.hand, leftHand, g.hand.size, look.skin);
  guest->sr_righthand = part("righthand", art.hand, g.hand.offset, g.hand.size, look.skin);
  // The front and back colours go with the front and back pictures below: the head shows skin from
  // the front and hair from behind. The parts above start with the front set, so a new guest faces
  // forward.
  guest->headFrontColor = look.skin;
  guest->headBackColor = look.hair;
  // Looks differ in build as well as colours.
  visual->transform().SetLocalScale({look.width, look.height, 1});
  guest->sp_forwardHead = art.headFront;
  guest->sp_backHead = art.headBack;
  guest->sp_forwardBody = art.bodyFront;
  guest->sp_backBody = art.bodyBack;
  guest->iceCream = p.Sprite(visual, "iceCream", g.iceCream, kPeople, 32, false);
  // The bubble is stored as dontBuy, and iceSprite is only the picture inside it, so hiding the
  // bubble hides both. As a child of the visual it takes the guest's scale too.
  GameObject* bubble = p.Sprite(visual, "bubble", g.bubble, kEffects, 2, false);
  guest->iceSprite = p.Sprite(bubble, "kind", g.bubbleIcon, kEffects, 3)->GetComponent<SpriteRenderer>();
  guest->dontBuy = bubble;
}

// A burst of reward coins around its centre that then fly to the display.
void BuildBurst(Parts& p, GameObject& root, const L::Burst& burst) {
  Parts::Animate(&root, ctrl::kBurst);
  auto* b = root.AddComponent<burstCoinMove>();
  // The effect is named, not linked, and must match the Spark template.
  b->MoneyEndEffect = "Spark";
  for (int i = 0; i < burst.count; ++i) {
    // The coins divide the full circle evenly: four of them with radius 1 stand at (1, 0), (0, 1),
    // (-1, 0) and (0, -1). With a count of zero the loop never starts, so nothing is divided by
    // it.
    float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(burst.count);
    b->child.emplace_back(p.Sprite(&root, "coin" + std::to_string(i), burst.sprite,
                                   {burst.radius * std::cos(a), burst.radius * std::sin(a), 0}, burst.size, kEffects,
                                   10 + i));
  }
}

void BuildPig(Parts& p, GameObject& root) {
  const L::Pig& pig = p.L.pig;
  root.transform().SetLocalPosition(pig.position);
  // The pig has the tag and layer of a button, but its root carries FeiZhu where the others have a
  // ButtonManager.
  root.SetTag("ButtonManager");
  root.SetLayer(kButtonLayer);
  root.AddComponent<BoxCollider2D>()->size = pig.body;
  root.AddComponent<FeiZhu>();
  Parts::Animate(&root, ctrl::kPig);
  p.Sprite(&root, "visual", pig.sprite, kFlying, 5);
}

void BuildCourier(Parts& p, GameObject& root) {
  const L::Courier& c = p.L.courier;
  root.SetTag("FlyCat");
  auto* cat = root.AddComponent<FlyingCat>();
  // The truck is drawn on the root itself, so the animator there acts on the whole courier, with
  // its money and label.
  Parts::Draw(&root, c.truck.sprite, c.truck.size, kFlying, 0);
  cat->ani = Parts::Animate(&root, ctrl::kCourier);
  root.AddComponent<BoxCollider2D>()->size = c.body;
  // Built like the guest's front sensor, but given no layer, so the sensor rules set in Build do
  // not cover it.
  GameObject* sensor = p.Node(&root, "front", c.sensor.offset);
  Parts::Box(sensor, {{}, c.sensor.size}, true);
  sensor->AddComponent<FlyCatForward>()->flycat = cat;
  cat->CarMoney = p.Sprite(&root, "money", c.money, kFlying, 1, false);
  cat->txt_CurrentMoney = p.Label(&root, "load", c.loadText);
}

// One entry of the kind board: icon, name, level pips, upgrade and unlock buttons.
void BuildKindItem(Parts& p, GameObject& root) {
  const L::KindItem& k = p.L.kindItem;
  auto* item = root.AddComponent<CommodityItem>();
  // One of these two groups shows at a time: an entry starts locked, with the unlock button
  // visible. The icon belongs to the root and is seen in both states.
  GameObject* unlocked = p.Node(&root, "Upgrade", {}, false);
  GameObject* locked = p.Node(&root, "Unclock", {}, true);
  item->Upgrade = unlocked;
  item->Unclock = locked;
  item->icon = p.Sprite(&root, "icon", k.icon, kFurniture, 10)->GetComponent<SpriteRenderer>();
  item->txt_name = p.Label(unlocked, "name", k.name);
  // All pips start hidden and are stored in order from the first, for the entry to show as many as
  // the level needs.
  for (GameObject* pip : p.Row(unlocked, "pip", k.pips, kFurniture, 11, false)) item->levelObj.emplace_back(pip);
  GameObject* buy = p.Sprite(unlocked, "buy", k.buy, kFurniture, 11);
  p.Sprite(buy, "glow", k.buySpark, kFurniture, 12, false);
  item->buyBtn = buy->GetComponent<SpriteRenderer>();
  item->canBuySprite = k.buy.ready;
  item->cantBuy = k.buy.sprite;
  item->txt_BuyCoin = p.Label(unlocked, "price", k.price);
  p.Button(buy, "buyTap", {}, k.buy.tap, [item] { item->UpgradeCommodity(); }, {buy});
  // The timer's node takes the offset, so the label's copy has its own cleared to keep it from
  // counting twice.
  GameObject* timer = p.Node(unlocked, "TimeBtn", k.timer.offset, false);
  L::Label time = k.timer;
  time.offset = {};
  item->txt_UpgradeTime = p.Label(timer, "time", time);
  item->TimeBtn = timer;
  GameObject* unlock = p.Sprite(locked, "unlock", k.unlock, kFurniture, 11);
  item->unclockBtn = unlock->GetComponent<SpriteRenderer>();
  item->canUnclockSprite = k.unlock.ready;
  item->cantUnclockBuy = k.unlock.sprite;
  item->txt_UnclockCoin = p.Label(unlock, "price", k.unlockPrice);
  p.Button(unlock, "unlockTap", {}, k.unlock.tap, [item] { item->UnclockCommodity(); }, {unlock});
}

void BuildTreasury(Parts& p, MapManager* map, GameObject* floorRoot) {
  const L::Treasury& tr = p.L.treasury;
  GameObject* treasuryObj = p.Sprite(floorRoot, "Treasury", tr.body, kFurniture, 0, false);
  auto* treasury = treasuryObj->AddComponent<Treasury>();
  treasury->ani = Parts::Animate(treasuryObj, ctrl::kTreasury);
  treasury->txt_CurrentMoney = p.Label(treasuryObj, "money", tr.moneyText);
  map->TreasuryLevelText = p.Label(treasuryObj, "level", tr.levelText);
  // The sign has no parent, so its offset is a place in the scene and it does not move with the
  // treasury.
  treasury->TresuryNullEffect = p.Sprite(nullptr, "TreasuryEmpty", tr.emptySign, kEffects, 0, false);
  map->TreasuryUp = p.Hints(treasuryObj, tr.hints);
  treasuryObj->SetActive(true);
  map->starff_Treasury = treasury;
  // The button stands beside the treasury under the shop's root and only names it as its picture.
  // The tap area so stays still while the treasury sinks.
  p.Button(floorRoot, "TreasuryButton", tr.body.offset, tr.buttonSize, Controller(&GameManager::ClickTreasury),
           {treasuryObj});
}

void BuildBoss(Parts& p, MapManager* map, GameObject* floorRoot) {
  const L::Boss& b = p.L.boss;
  GameObject* bossObj = p.Node(floorRoot, "Boss", b.position, false);
  auto* boss = bossObj->AddComponent<Boss>();
  // The bag holds the offset for its coins, and the row's copy starts from zero. The coins draw
  // from order 6, just above the boss's body at 5.
  GameObject* bag = p.Node(bossObj, "bag", b.bag.offset);
  L::Row coins = b.bag;
  coins.offset = {};
  p.Row(bag, "coin", coins, kPeople, 6, false);
  // The animator is on the picture and not on the boss's own object, so the animation does not
  // disturb the position the boss walks with.
  GameObject* bossVisual = p.Sprite(bossObj, "visual", b.body, kPeople, 5);
  boss->ani = Parts::Animate(bossVisual, ctrl::kBoss);
  boss->txt_CurrentMoney = p.Label(bossObj, "money", b.moneyText);
  bossObj->SetActive(true);
  map->starff_boss = boss;
}

// The double-income countdown: a ring on a small world-space canvas whose radial fill shows the
// share left, and the time over it.
void BuildCountdown(Parts& p, MapManager* map, GameObject* guard) {
  const L::Security& s = p.L.security;
  GameObject* countdown = p.Node(guard, "doubleCountdown", s.countdown, false);
  // Only the ring lies on the canvas; the time is an ordinary floor label beside it under the same
  // node, so hiding that node hides both.
  GameObject* ring = p.Node(countdown, "ring");
  auto* ringCanvas = ring->AddComponent<Canvas>();
  ringCanvas->renderMode = Canvas::RenderMode::WorldSpace;
  // This factor turns the ring's size into world units: at 0.01, a ring 100 units wide covers one
  // world unit.
  ringCanvas->worldUnitsPerUnit = s.ringUnitsPerPixel;
  ring->AddComponent<RectTransform>()->sizeDelta = s.ringSize;
  GameObject* fillObj = p.e.CreateObject("fill", ring);
  fillObj->AddComponent<RectTransform>()->Stretch();
  auto* fill = fillObj->AddComponent<Image>();
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Radial360;
  fill->color = s.ringColor;
  // The ring lies over the guard, and as a ray cast target it could take the taps meant for the
  // guard's button.
  fill->raycastTarget = false;
  map->_timeFill = fill;
  map->_time = p.Label(countdown, "time", s.countdownText);
}

void BuildSecurity(Parts& p, MapManager* map, GameObject* floorRoot) {
  const L::Security& s = p.L.security;
  GameObject* secObj = p.Node(floorRoot, "Security", s.body.offset, false);
  auto* security = secObj->AddComponent<Security>();
  // The parent already stands at the body's offset, so the picture is placed at zero. The tap
  // sinks only this picture; the level, hints and countdown keep their place.
  GameObject* secVisual = p.Sprite(secObj, "visual", s.body.sprite, {}, s.body.size, kPeople, 20);
  security->ani = Parts::Animate(secVisual, ctrl::kSecurity);
  map->SecurityLevelText = p.Label(secObj, "level", s.levelText);
  map->SecurityUp = p.Hints(secObj, s.hints);
  p.Button(secObj, "button", {}, s.body.size, Controller(&GameManager::ClickSucurity), {secVisual});
  BuildCountdown(p, map, secObj);
  secObj->SetActive(true);
  map->starff_Security = security;
}

// The couriers' parent and route, their tap area, level label and hints.
void BuildCourierStand(Parts& p, MapManager* map, GameObject* floorRoot) {
  const L::Courier& c = p.L.courier;
  map->FlyingMoveTarget = c.points;
  map->flyCatCreatePosition = c.create;
  // Couriers are made from their template during play; this empty node is the parent the map keeps
  // for them.
  map->starffParent = p.Node(floorRoot, "Couriers");
  GameObject* tap =
      p.Button(floorRoot, "CourierButton", c.button, c.buttonSize, Controller(&GameManager::ClickFlying));
  map->FlyingCatLevelText = p.Label(tap, "level", c.levelText);
  map->FlyingCatUp = p.Hints(tap, c.hints);
}

void BuildConveyor(Parts& p, MapManager* map, GameObject* floorRoot) {
  const L::Conveyor& cv = p.L.conveyor;
  GameObject* belt = p.Sprite(floorRoot, "Belt", cv.belt, kFurniture, 3);
  belt->transform().SetLocalRotationZ(cv.beltRotation);
  map->chuansongdaiAni = Parts::Animate(belt, ctrl::kBelt);
  int n = 0;
  // Each piece has its own delay, set while the piece is still inactive. The pieces enter the
  // map's list in the layout's order, and n only makes their names differ.
  for (const auto& [position, delay] : cv.pieces) {
    GameObject* piece = p.Sprite(floorRoot, "MoneyPiece" + std::to_string(n++), cv.piece.sprite, position,
                                 cv.piece.size, kFurniture, 4, false);
    auto* d = piece->AddComponent<Delay>();
    d->delayTime = delay;
    Parts::Animate(piece, ctrl::kConveyor);
    map->TrackMoney.push_back(d);
  }
}

// The scene-wide double-income aura, the guest spawner and its door.
void BuildAuraAndSpawner(Parts& p, MapManager* map, GameObject* floorRoot) {
  const L::Effects& fx = p.L.effects;
  // The aura is centred on the floor and lies between the floor at order 0 and the carpets at 2.
  // It is hidden until double income starts.
  map->DoubleCoinEffect = p.Sprite(floorRoot, "DoubleAura", fx.doubleAura.sprite, p.L.floor.offset,
                                   fx.doubleAura.size, kBackground, 1, false);
  map->DoubleCoinEffect->GetComponent<SpriteRenderer>()->color = fx.doubleAuraColor;

  GameObject* spawner = p.Node(nullptr, "GuestPool", {}, false);
  auto* pool = spawner->AddComponent<GuestPool>();
  pool->entrance = p.L.entrance;
  pool->fillPoint = p.L.fill;
  // The pool gets names only; each must have a template registered as Guest/ and the name, which
  // RegisterTemplates does from the same list of looks.
  for (const L::Look& look : p.L.looks) pool->looks.push_back(look.name);
  // The door is not part of the pool's tree, yet its action keeps a bare pointer to the pool, so
  // the pool must last as long as the door can be tapped.
  p.Button(floorRoot, "Door", p.L.door, p.L.doorSize, [pool] { pool->GenerateGuest(); });
  spawner->SetActive(true);
}

// The first view for the screen's shape, the camera drag within its bounds, and the vibration
// switch the world buttons use.
void BuildTouch(Parts& p) {
  const L::CameraView& c = p.L.camera;
  GameObject* touch = p.Node(nullptr, "FingerTouch", {}, false);
  // Both components share one inactive object, so the framing and the drag have their bounds
  // before either becomes active.
  auto* framing = touch->AddComponent<CameraFraming>();
  framing->positions = c.positions;
  framing->minSize = c.minSize;
  framing->show = c.show;
  auto* drag = touch->AddComponent<FingerTouch>();
  drag->bounds = c.drag;
  drag->boundsCentre = c.dragCentre;
  touch->SetActive(true);
  // This one has no fields to fill in, so it is created active.
  p.Node(nullptr, "VibrationController")->AddComponent<VibrationController>();
}

// Decorations: pictures with an optional label in the player's language, moved as their data
// says.
bool BuildDecor(Parts& p, std::string& error) {
  GameObject* root = p.Node(nullptr, "Decor");
  for (const L::Decor& d : p.L.decor) {
    GameObject* o = p.Sprite(root, d.name, d.sprite, kFurniture, d.order, false);
    if (!d.labelKey.empty()) {
      // The label wraps inside the picture's middle, whatever the language's length.
      Text* label = p.Label(o, "label", d.label);
      label->wrap = true;
      // The label gets 0.8 of the picture's width and 0.6 of its height: 1.6 by 1.2 for a picture
      // of 2 by 2.
      label->gameObject().AddComponent<RectTransform>()->sizeDelta = {d.sprite.size.x * 0.8f, d.sprite.size.y * 0.6f};
      label->gameObject().AddComponent<XLocalize>()->Key = d.labelKey;
    }
    // Their movers move only what somebody sees: a fast run that draws nothing leaves them
    // where they stand (their turns and waits were a seventh of a first start's frames). The
    // layout's reading has checked the mover data either way.
    if (!d.move.is_null() && p.e.visualsShown() && !PathMoverData::Apply(*o, d.move, error)) {
      // Apply leaves the bare reason in error; the file and section are put in front so that the
      // message says where to look. The floor built up to here stays in the scene, and Build
      // passes the failure on.
      error = std::string(SceneLayout::kFileName) + ": decor: " + error;
      return false;
    }
    // Switched on only after the mover and label are attached.
    o->SetActive(true);
  }
  return true;
}

// A user-interface element at `offset` of its parent's centre.
RectTransform* Element(GameObject* o, Vec3 offset, Vec2 size) {
  // The offset's z is dropped, and the element keeps its default anchors, so the layout's values
  // count from the parent's centre.
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchoredPosition = offset.xy();
  rt->sizeDelta = size;
  return rt;
}

// The tutorial layer's notice box: a titled message with a round close control.
void BuildNotice(Parts& p) {
  const L::Notice& n = p.L.notice;
  Engine& e = p.e;
  // The layer is switched on at the end of this function but the box inside it is not, so no
  // notice shows until NoticeBox activates promat.
  GameObject* layer = e.CreateObject("Tutorial", nullptr, false);
  auto* canvas = layer->AddComponent<Canvas>();
  canvas->sortingOrder = NoticeBox::kLayerOrder;
  layer->AddComponent<RectTransform>();
  layer->AddComponent<GraphicRaycaster>();
  auto* notice = layer->AddComponent<NoticeBox>();
  notice->canvas = canvas;

  GameObject* box = e.CreateObject("promat", layer, false);
  Element(box, n.box.offset, n.box.size);
  box->AddComponent<Image>()->sprite = n.box.sprite;
  notice->promat = box;

  GameObject* title = e.CreateObject("title", box);
  // The title is as wide as the box and 1.4 times its font size high: a size of 40 gets 56, which
  // leaves room for the outline.
  Element(title, n.title.offset, {n.box.size.x, n.title.size * 1.4f});
  auto* titleText = title->AddComponent<Text>();
  titleText->fontSize = n.title.size;
  titleText->bold = true;
  titleText->color = n.title.color;
  titleText->outline = p.L.textOutline;
  title->AddComponent<XLocalize>()->Key = n.titleKey;
  auto* gradient = title->AddComponent<XGradient>();
  gradient->topColor = n.titleTop;
  gradient->bottomColor = n.titleBottom;

  GameObject* message = e.CreateObject("txt_promat", box);
  Element(message, n.text.offset, {n.box.size.x * 0.9f, n.box.size.y * 0.55f});
  auto* text = message->AddComponent<Text>();
  text->fontSize = n.text.size;
  text->color = n.text.color;
  notice->txt_promat = text;

  // Created inactive so that the circle is already disabled when the control first becomes active.
  GameObject* close = e.CreateObject("close", box, false);
  Element(close, n.close.offset, n.close.size);
  close->AddComponent<TestImageCustomCollideerRect>()->sprite = n.close.sprite;
  // The round control takes taps inside its circle only; the area stays out of the world.
  auto* circle = close->AddComponent<CircleCollider2D>();
  circle->radius = n.closeRadius;
  circle->SetEnabled(false);
  // The sound plays at each press, while hiding goes through a Ref and is skipped if the box is
  // gone.
  close->AddComponent<Button>()->AddListener([notice = Ref<NoticeBox>(notice)] {
    SourceBase::Play("ClosePanel");
    if (NoticeBox* b = notice.Get()) b->Hide();
  });
  close->SetActive(true);
  // The word beside the control, on the header.
  GameObject* closeLabel = e.CreateObject("label", close);
  RectTransform* labelRect =
      Element(closeLabel, {-n.close.size.x * 0.6f, 0, 0}, {n.close.size.x * 2.4f, n.close.size.y});
  // With the pivot at the right edge, the offset places that edge and the word grows to the left.
  // For a control 50 wide the edge is 30 left of its centre, 5 beyond its rim, and the label
  // reaches 120 further.
  labelRect->pivot = {1, 0.5f};
  auto* closeText = closeLabel->AddComponent<Text>();
  closeText->fontSize = n.text.size * 0.75f;
  closeText->alignment = TextAnchor::MiddleRight;
  closeText->wrap = false;
  closeText->outline = p.L.textOutline;
  closeLabel->AddComponent<XLocalize>()->Key = n.closeKey;
  layer->SetActive(true);
}

MapManager* BuildMap(Parts& p) {
  const SceneLayout& L = p.L;
  // The map is active when this returns, before a counter or facility exists. Build adds those
  // right afterwards, so nothing the map does on activation may count on them.
  GameObject* mapObj = p.Node(nullptr, "MapManager", {}, false);
  auto* map = mapObj->AddComponent<MapManager>();
  map->GuestNum1 = L.queueFront;
  map->GuestNUm2 = L.queueSpacing;
  // These four are template names and must match RegisterTemplates; the map makes copies from them
  // during play.
  map->MoneyItem = "MoneyBurst";
  map->GoldItem = "GoldBurst";
  map->FlyCatItem = "FlyCat";
  map->CommodityItem = "CommodityItem";
  for (const L::Route& r : L.routes) map->GuestTarget.push_back({r.id, r.points});
  // The stops and board slots are copied as plain positions, so the map needs no access to the
  // layout later.
  map->bossMoveTarget = L.bossStops;
  map->commodityBoardSlots = L.kindBoard;
  mapObj->SetActive(true);
  return map;
}

}  // namespace

// Gives a fresh list of every controller the floor plays, so that a caller can prepare or check
// them by name.
std::vector<std::string> FloorBuilder::Controllers() { return {kControllers.begin(), kControllers.end()}; }

// Call this before anything is made from these names. If the layout cannot be read, the error is
// logged and no template is registered.
void FloorBuilder::RegisterTemplates(Engine& engine) {
  std::string error;
  auto layout = SceneLayout::Shared(error);
  if (!layout) {
    Log::Error(error);
    return;
  }
  // Each template builds with the layout it was registered with.
  auto with = [layout](void (*build)(Parts&, GameObject&)) {
    // The Parts is made anew for each copy, from the engine of the object being filled; only the
    // layout is kept between copies.
    return [layout, build](GameObject& root) {
      Parts p(root.engine(), *layout);
      build(p, root);
    };
  };
  for (const L::Look& look : layout->looks) {
    // The look is captured by reference into the layout's list, so the layout is captured with it
    // and must stay there. A copy of the lambda without it could be left with a dangling look.
    engine.RegisterTemplate("Guest/" + look.name, [layout, &look](GameObject& root) {
      Parts p(root.engine(), *layout);
      BuildLook(p, root, look);
    });
  }
  engine.RegisterTemplate("MoneyPopup", [layout](GameObject& root) {
    Parts p(root.engine(), *layout);
    Parts::Animate(&root, ctrl::kPopup);
    p.Label(&root, "Text", layout->effects.moneyPopup)->text = "+";
  });
  // The helper takes a plain function pointer, and only a lambda without captures converts to one.
  // That is why the looks, which need a capture, are registered by a lambda of their own.
  engine.RegisterTemplate("MoneyBurst", with([](Parts& p, GameObject& r) { BuildBurst(p, r, p.L.effects.moneyBurst); }));
  engine.RegisterTemplate("GoldBurst", with([](Parts& p, GameObject& r) { BuildBurst(p, r, p.L.effects.goldBurst); }));
  engine.RegisterTemplate("Spark", with([](Parts& p, GameObject& r) {
    Parts::Draw(&r, p.L.effects.spark.sprite, p.L.effects.spark.size, kEffects, 30);
  }));
  engine.RegisterTemplate("FeiZhu", with(BuildPig));
  engine.RegisterTemplate("FlyCat", with(BuildCourier));
  engine.RegisterTemplate("CommodityItem", with(BuildKindItem));
}

// Returns false with the reason in error when the layout or a decoration's mover is bad; in the
// second case the objects made so far remain. The map has to come before the shop's builders, as
// they all write into it.
bool FloorBuilder::Build(Engine& e, std::string& error) {
  auto layout = SceneLayout::Shared(error);
  if (!layout) return false;
  Parts p(e, *layout);
  // Tap targets answer ray casts only.
  e.physics().SetLayerContacts(kButtonLayer, false);
  // A sensor no longer meets other sensors or, by the next line, queue areas, but it still meets
  // guests' bodies. Without this a guest would react to another's sensor or to the counter's area
  // as if someone stood ahead.
  e.physics().SetLayerPairContacts(kSensorLayer, kSensorLayer, false);
  e.physics().SetLayerPairContacts(kSensorLayer, kQueueAreaLayer, false);
  BuildTouch(p);
  // The backdrop's order of -1 keeps it behind the floor at 0 in the same drawing layer.
  p.Sprite(nullptr, "Backdrop", layout->backdrop, kBackground, -1);
  p.Sprite(nullptr, "Floor", layout->floor, kBackground, 0);
  MapManager* map = BuildMap(p);
  GameObject* floorRoot = p.Node(nullptr, "Shop");
  for (const L::Counter& c : layout->counters) BuildCounter(p, map, floorRoot, c);
  BuildTreasury(p, map, floorRoot);
  BuildBoss(p, map, floorRoot);
  BuildSecurity(p, map, floorRoot);
  BuildCourierStand(p, map, floorRoot);
  BuildConveyor(p, map, floorRoot);
  // The board starts empty; its entries are copies of the CommodityItem template, placed at the
  // slots the map already holds.
  map->CommodityBoard = p.Node(floorRoot, "CommodityBoard");
  BuildAuraAndSpawner(p, map, floorRoot);
  if (!BuildDecor(p, error)) return false;
  BuildNotice(p);
  return true;
}

}  // namespace pelvora
