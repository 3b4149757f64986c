#include "app/FloorBuilder.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/WorldButton.h"
#include "floor/Boss.h"
#include "floor/CommodityItem.h"
#include "floor/FlyingCat.h"
#include "floor/Guest.h"
#include "floor/MapManager.h"
#include "floor/RewardEffects.h"
#include "floor/Starff.h"
#include "floor/Workbench.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

using nlohmann::json;

// Drawing layers of the floor.
constexpr int kBackground = 0;
constexpr int kFurniture = 1;
constexpr int kPeople = 2;
constexpr int kFlying = 4;
constexpr int kEffects = 6;
constexpr int kButtonLayer = 8;
// Physics layers: guests' front sensors only care about guests' bodies (layer 0), and the
// counters' queue areas only about bodies too.
constexpr int kSensorLayer = 9;
constexpr int kQueueAreaLayer = 10;

Vec3 V3(const json& j) {
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.size() > 2 ? j.at(2).get<float>() : 0.0f};
}
Vec2 V2(const json& j) { return {j.at(0).get<float>(), j.at(1).get<float>()}; }
Color Col(const json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), 1}; }

GameObject* Node(Engine& e, GameObject* parent, const std::string& name, Vec3 pos = {}, bool active = true) {
  GameObject* o = e.CreateObject(name, parent, active);
  o->transform().SetLocalPosition(pos);
  return o;
}

SpriteRenderer* Sprite(GameObject* o, const std::string& sprite, Vec2 size, int layer, int order) {
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = sprite;
  sr->size = size;
  sr->sortingLayer = layer;
  sr->sortingOrder = order;
  return sr;
}

GameObject* SpriteNode(Engine& e, GameObject* parent, const std::string& name, const std::string& sprite, Vec3 pos,
                       Vec2 size, int layer, int order, bool active = true) {
  GameObject* o = Node(e, parent, name, pos, active);
  Sprite(o, sprite, size, layer, order);
  return o;
}

Text* Label(Engine& e, GameObject* parent, const std::string& name, Vec3 pos, float size, Color color = Color::White()) {
  GameObject* o = Node(e, parent, name, pos);
  auto* t = o->AddComponent<Text>();
  t->fontSize = size;
  t->color = color;
  t->outline = {0.23f, 0.16f, 0.16f, 1};
  t->wrap = false;
  return t;
}

GameObject* Button(Engine& e, GameObject* parent, const std::string& name, Vec3 pos, Vec2 size,
                   std::function<void()> onClick) {
  GameObject* o = Node(e, parent, name, pos, false);
  o->SetTag("ButtonManager");
  o->SetLayer(kButtonLayer);
  o->AddComponent<BoxCollider2D>()->size = size;
  o->AddComponent<WorldButton>()->AddListener(std::move(onClick));
  o->SetActive(true);
  return o;
}

Animator* Animate(GameObject* o, const std::string& controller) {
  auto* a = o->AddComponent<Animator>();
  a->controllerName = controller;
  return a;
}

struct Part {
  Vec3 offset;
  Vec2 size;
};

Part PartOf(const json& parts, const char* key) {
  const json& p = parts.at(key);
  return {V3(p.at("offset")), p.contains("size") ? V2(p.at("size")) : Vec2{1, 1}};
}

void BuildCounter(Engine& e, MapManager* map, GameObject* parent, const json& def, const json& parts) {
  int id = def.at("id").get<int>();
  GameObject* root = Node(e, parent, "Workbench" + std::to_string(id), V3(def.at("position")), false);
  root->SetLayer(kQueueAreaLayer);
  auto* w = root->AddComponent<Workbench>();
  w->id = id;
  Part area = PartOf(parts, "area");
  auto* trigger = root->AddComponent<BoxCollider2D>();
  trigger->isTrigger = true;
  trigger->size = area.size;
  trigger->offset = area.offset.xy();

  GameObject* open = Node(e, root, "Open", {}, false);
  Animate(open, "Counter");
  w->UnclockObj = open;
  Part back = PartOf(parts, "back"), front = PartOf(parts, "front");
  for (int s = 0; s < 3; ++s) {
    w->houtai.emplace_back(SpriteNode(e, open, "back" + std::to_string(s), "counter/back" + std::to_string(s),
                                      back.offset, back.size, kFurniture, 0, s == 0));
  }
  Part staffPart = PartOf(parts, "staff");
  GameObject* staff = SpriteNode(e, open, "Starff", "staff/chef", staffPart.offset, staffPart.size, kFurniture, 1, false);
  staff->AddComponent<Starff>();
  Animate(staff, "Starff");
  staff->SetActive(true);
  Part tablePart = PartOf(parts, "table");
  GameObject* table = SpriteNode(e, open, "table", "counter/table", tablePart.offset, tablePart.size, kFurniture, 2, false);
  Animator* tableAni = Animate(table, "MakeTable");
  table->SetActive(true);
  for (int s = 0; s < 3; ++s) w->makeTableAni.emplace_back(tableAni);
  Part ice = PartOf(parts, "iceCream");
  GameObject* iceObj = Node(e, open, "iceCream", ice.offset, false);
  iceObj->AddComponent<EffectCurrentScript>()->time = 1.2f;
  SpriteNode(e, iceObj, "icon", "kinds/kind0", {}, ice.size, kFurniture, 3);
  w->iceCreamObj = iceObj;
  for (int s = 0; s < 3; ++s) {
    w->qiantai.emplace_back(SpriteNode(e, open, "front" + std::to_string(s), "counter/front" + std::to_string(s),
                                       front.offset, front.size, kFurniture, 4, s == 0));
  }
  Part sign = PartOf(parts, "sign");
  GameObject* signObj = SpriteNode(e, open, "signFrame", "counter/sign", sign.offset, sign.size, kFurniture, 5);
  GameObject* kindIcon = SpriteNode(e, signObj, "kind", "kinds/kind0", {}, {sign.size.x * 0.72f, sign.size.y * 0.72f},
                                    kFurniture, 6);
  w->spriteRenderer = kindIcon->GetComponent<SpriteRenderer>();
  Button(e, signObj, "signButton", {}, sign.size, [w] { w->ClickWorkbenchSprite(); });

  Part up = PartOf(parts, "upgrade");
  GameObject* badge = SpriteNode(e, open, "upgradeSign", "counter/upgrade_cant", up.offset, up.size, kFurniture, 5);
  w->upgradeRender = badge->GetComponent<SpriteRenderer>();
  w->CanUpgrade = "counter/upgrade_can";
  w->CantUpgrade = "counter/upgrade_cant";
  GameObject* glowHolder = Node(e, badge, "glow");
  SpriteNode(e, glowHolder, "spark", "effects/spark", {0.25f, 0.25f, 0}, {0.35f, 0.35f}, kFurniture, 6, false);
  Button(e, badge, "upgradeButton", {}, up.size, [w] { w->OnUpgrade(); });
  Part hint = PartOf(parts, "hint");
  for (int h = 0; h < 2; ++h) {
    GameObject* hintObj = SpriteNode(e, open, "hint" + std::to_string(h), h == 0 ? "hint/up1" : "hint/up10",
                                     hint.offset + Vec3{0.45f * static_cast<float>(h), 0, 0}, hint.size, kEffects, 0, false);
    Animate(hintObj, "Hint");
    w->UpPromat[static_cast<size_t>(h)] = hintObj;
  }
  w->text = Label(e, open, "levelText", PartOf(parts, "levelText").offset, 0.38f);
  Vec3 moneyAt = PartOf(parts, "moneyText").offset;
  w->txt_CurrentMoney = Label(e, open, "moneyText", moneyAt, 0.42f, {1, 0.92f, 0.4f, 1});
  w->moneyPos = Node(e, open, "moneyPos", moneyAt + Vec3{0, 0.3f, 0});
  w->obj_Money = "MoneyPopup";
  const json& pile = parts.at("pile");
  for (int s = 0; s < 3; ++s) {
    GameObject* pileParent = Node(e, open, "pile" + std::to_string(s), V3(pile.at("offset")), s == 0);
    Vec2 step = V2(pile.at("step"));
    for (int c = 0; c < pile.at("count").get<int>(); ++c) {
      SpriteNode(e, pileParent, "coin" + std::to_string(c), "coin/pile",
                 {step.x * static_cast<float>(c), step.y * static_cast<float>(c), 0}, {0.5f, 0.3f}, kFurniture, 6 + c,
                 false);
    }
    w->moneyParent.emplace_back(pileParent);
  }
  Part dbl = PartOf(parts, "double");
  w->doubleEffect = SpriteNode(e, open, "double", "effects/double", dbl.offset, dbl.size, kFurniture, 7, false);
  Part bossFx = PartOf(parts, "bossEffect");
  GameObject* fx = SpriteNode(e, open, "toBoss", "coin/coin", bossFx.offset, bossFx.size, kEffects, 1, false);
  for (int s = 0; s < 3; ++s) w->moveToBossEffect.emplace_back(fx);
  Part carpet = PartOf(parts, "carpet");
  GameObject* carpetObj = SpriteNode(e, root, "carpet", "counter/carpet", carpet.offset, carpet.size, kBackground, 2);
  Button(e, carpetObj, "carpetButton", {}, carpet.size, [w] { w->quickenEnd(); });

  Part locked = PartOf(parts, "locked");
  GameObject* lockedObj = Node(e, root, "Locked", {}, true);
  SpriteNode(e, lockedObj, "cover", "counter/locked", locked.offset, locked.size, kFurniture, 0);
  Part unlock = PartOf(parts, "unlock");
  GameObject* unlockObj = SpriteNode(e, lockedObj, "unlockButton", "counter/unlock_off", unlock.offset, unlock.size,
                                     kFurniture, 5);
  w->unclockBtn = unlockObj->GetComponent<SpriteRenderer>();
  w->canClick = "counter/unlock_on";
  w->cantClick = "counter/unlock_off";
  w->unclockText = Label(e, unlockObj, "price", {0.18f, 0, 0}, 0.36f);
  Button(e, unlockObj, "unlockTap", {}, unlock.size, [w] { w->OnUnclock(); });
  w->dontUnclockObj = lockedObj;

  root->SetActive(true);
  map->workBench.push_back(w);
  if (Starff* s = staff->GetComponent<Starff>()) map->starffs.push_back(s);
}

void BuildLook(Engine& e, GameObject& root, const json& look) {
  root.SetTag("Guest");
  auto* body = root.AddComponent<BoxCollider2D>();
  body->size = {0.6f, 0.4f};
  body->offset = {0, 0.2f};
  auto* g = root.AddComponent<Guest>();
  GameObject* sensor = Node(e, &root, "front", {0, 0.6f, 0});
  sensor->SetTag("GuestSensor");
  sensor->SetLayer(kSensorLayer);
  auto* sensorArea = sensor->AddComponent<BoxCollider2D>();
  sensorArea->size = {0.3f, 0.3f};
  sensorArea->isTrigger = true;
  sensor->AddComponent<GuestForward>()->guest = g;

  GameObject* visual = Node(e, &root, "visual");
  g->ani = Animate(visual, "Guest");
  Color skin = Col(look.at("skin")), hair = Col(look.at("hair")), shirt = Col(look.at("shirt")), trousers = Col(look.at("body"));
  auto part = [&](const char* name, const char* sprite, Vec3 pos, Vec2 size, Color c) {
    GameObject* o = SpriteNode(e, visual, name, sprite, pos, size, kPeople, 30);
    auto* sr = o->GetComponent<SpriteRenderer>();
    sr->color = c;
    return Ref<SpriteRenderer>(sr);
  };
  g->sr_body = part("body", "guest/body_front", {0, 0.42f, 0}, {0.8f, 0.8f}, trousers);
  g->sr_cloth = part("cloth", "guest/cloth", {0, 0.42f, 0}, {0.8f, 0.8f}, shirt);
  g->sr_head = part("head", "guest/head_front", {0, 1.02f, 0}, {0.8f, 0.8f}, skin);
  g->sr_eye = part("eye", "guest/eye", {0, 1.02f, 0}, {0.8f, 0.8f}, Color::White());
  g->sr_lefthand = part("lefthand", "guest/hand", {-0.36f, 0.42f, 0}, {0.25f, 0.25f}, skin);
  g->sr_righthand = part("righthand", "guest/hand", {0.36f, 0.42f, 0}, {0.25f, 0.25f}, skin);
  g->headFrontColor = skin;
  g->headBackColor = hair;
  // Looks differ in build as well as colours.
  float height = look.value("height", 1.0f), width = look.value("width", 1.0f);
  visual->transform().SetLocalScale({width, height, 1});
  g->sp_forwardHead = "guest/head_front";
  g->sp_backHead = "guest/head_back";
  g->sp_forwardBody = "guest/body_front";
  g->sp_backBody = "guest/body_back";
  g->iceCream = SpriteNode(e, visual, "iceCream", "kinds/kind0", {0.32f, 0.62f, 0}, {0.5f, 0.5f}, kPeople, 32, false);
  GameObject* bubble = SpriteNode(e, visual, "bubble", "guest/bubble", {0.55f, 1.7f, 0}, {0.9f, 0.9f}, kEffects, 2, false);
  g->iceSprite = SpriteNode(e, bubble, "kind", "kinds/kind0", {0, 0.05f, 0}, {0.55f, 0.55f}, kEffects, 3)
                     ->GetComponent<SpriteRenderer>();
  g->dontBuy = bubble;
}

std::shared_ptr<json> LoadLayout(std::string& error) {
  auto text = Resources::LoadText("scenes/Game");
  if (!text) {
    error = "The scene layout scenes/Game.json is missing.";
    return nullptr;
  }
  auto doc = std::make_shared<json>(json::parse(*text, nullptr, false));
  if (doc->is_discarded() || !doc->is_object()) {
    error = "The scene layout scenes/Game.json is not valid JSON.";
    return nullptr;
  }
  return doc;
}

}  // namespace

void FloorBuilder::RegisterTemplates(Engine& engine) {
  std::string error;
  auto layout = LoadLayout(error);
  if (layout && layout->contains("looks")) {
    for (const json& look : layout->at("looks")) {
      std::string name = look.value("name", "");
      engine.RegisterTemplate("Guest/" + name, [look](GameObject& root) { BuildLook(root.engine(), root, look); });
    }
  }
  engine.RegisterTemplate("MoneyPopup", [](GameObject& root) {
    Animate(&root, "Popup");
    Text* t = Label(root.engine(), &root, "Text", {}, 0.42f, {1, 0.92f, 0.4f, 1});
    t->text = "+";
  });
  auto burst = [](const char* sprite, int count, Vec2 size) {
    return [sprite, count, size](GameObject& root) {
      Engine& e = root.engine();
      Animate(&root, "Burst");
      auto* b = root.AddComponent<burstCoinMove>();
      b->MoneyEndEffect = "Spark";
      for (int i = 0; i < count; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        b->child.emplace_back(SpriteNode(e, &root, "coin" + std::to_string(i), sprite,
                                         {0.6f * std::cos(a), 0.6f * std::sin(a), 0}, size, kEffects, 10 + i));
      }
    };
  };
  engine.RegisterTemplate("MoneyBurst", burst("coin/coin", 5, {0.5f, 0.5f}));
  engine.RegisterTemplate("GoldBurst", burst("gold/bar", 12, {0.6f, 0.35f}));
  engine.RegisterTemplate("Spark", [](GameObject& root) { Sprite(&root, "effects/spark", {0.6f, 0.6f}, kEffects, 30); });
  engine.RegisterTemplate("FeiZhu", [](GameObject& root) {
    Engine& e = root.engine();
    root.transform().SetLocalPosition({-24, 8.6f, 0});
    root.SetTag("ButtonManager");
    root.SetLayer(kButtonLayer);
    root.AddComponent<BoxCollider2D>()->size = {1.8f, 1.4f};
    root.AddComponent<FeiZhu>();
    Animate(&root, "Pig");
    SpriteNode(e, &root, "visual", "pig/pig", {}, {1.6f, 1.2f}, kFlying, 5);
  });
  engine.RegisterTemplate("FlyCat", [](GameObject& root) {
    Engine& e = root.engine();
    root.SetTag("FlyCat");
    auto* cat = root.AddComponent<FlyingCat>();
    Sprite(&root, "courier/truck", {2.2f, 1.4f}, kFlying, 0);
    cat->ani = Animate(&root, "Courier");
    root.AddComponent<BoxCollider2D>()->size = {1.8f, 1.0f};
    GameObject* sensor = Node(e, &root, "front", {-1.3f, 0, 0});
    auto* area = sensor->AddComponent<BoxCollider2D>();
    area->size = {0.5f, 0.8f};
    area->isTrigger = true;
    sensor->AddComponent<FlyCatForward>()->flycat = cat;
    cat->CarMoney = SpriteNode(e, &root, "money", "courier/money", {0.1f, 0.75f, 0}, {0.8f, 0.6f}, kFlying, 1, false);
    cat->txt_CurrentMoney = Label(e, &root, "load", {0, -0.95f, 0}, 0.36f);
  });
  engine.RegisterTemplate("CommodityItem", [](GameObject& root) {
    Engine& e = root.engine();
    auto* item = root.AddComponent<CommodityItem>();
    GameObject* unlocked = Node(e, &root, "Upgrade", {}, false);
    GameObject* locked = Node(e, &root, "Unclock", {}, true);
    item->Upgrade = unlocked;
    item->Unclock = locked;
    item->icon = SpriteNode(e, &root, "icon", "kinds/kind0", {-0.9f, 0, 0}, {1.0f, 1.0f}, kFurniture, 10)
                     ->GetComponent<SpriteRenderer>();
    item->txt_name = Label(e, unlocked, "name", {0.3f, 0.35f, 0}, 0.3f);
    for (int i = 0; i < 5; ++i) {
      item->levelObj.emplace_back(SpriteNode(e, unlocked, "pip" + std::to_string(i), "coin/coin",
                                             {-0.1f + 0.26f * static_cast<float>(i), 0.0f, 0}, {0.22f, 0.22f}, kFurniture, 11,
                                             false));
    }
    GameObject* buy = SpriteNode(e, unlocked, "buy", "counter/upgrade_cant", {0.9f, -0.4f, 0}, {0.6f, 0.6f}, kFurniture, 11);
    SpriteNode(e, buy, "glow", "effects/spark", {0.2f, 0.2f, 0}, {0.3f, 0.3f}, kFurniture, 12, false);
    item->buyBtn = buy->GetComponent<SpriteRenderer>();
    item->canBuySprite = "counter/upgrade_can";
    item->cantBuy = "counter/upgrade_cant";
    item->txt_BuyCoin = Label(e, unlocked, "price", {0.1f, -0.4f, 0}, 0.3f);
    Button(e, buy, "buyTap", {}, {0.8f, 0.8f}, [item] { item->UpgradeCommodity(); });
    GameObject* timer = Node(e, unlocked, "TimeBtn", {0.3f, -0.75f, 0}, false);
    item->txt_UpgradeTime = Label(e, timer, "time", {}, 0.28f, {0.6f, 1, 0.7f, 1});
    item->TimeBtn = timer;
    GameObject* unlock = SpriteNode(e, locked, "unlock", "counter/unlock_off", {0.4f, -0.35f, 0}, {1.6f, 0.6f}, kFurniture, 11);
    item->unclockBtn = unlock->GetComponent<SpriteRenderer>();
    item->canUnclockSprite = "counter/unlock_on";
    item->cantUnclockBuy = "counter/unlock_off";
    item->txt_UnclockCoin = Label(e, unlock, "price", {0.15f, 0, 0}, 0.3f);
    Button(e, unlock, "unlockTap", {}, {1.6f, 0.6f}, [item] { item->UnclockCommodity(); });
  });
}

bool FloorBuilder::Build(Engine& e, std::string& error) {
  auto layout = LoadLayout(error);
  if (!layout) return false;
  const json& L = *layout;
  // Tap targets answer ray casts only.
  e.physics().SetLayerContacts(kButtonLayer, false);
  e.physics().SetLayerPairContacts(kSensorLayer, kSensorLayer, false);
  e.physics().SetLayerPairContacts(kSensorLayer, kQueueAreaLayer, false);
  try {
    if (Camera* cam = Camera::main()) {
      cam->transform().SetLocalPosition(V3(L.at("camera").at("position")));
      cam->orthographicSize = L.at("camera").at("orthographicSize").get<float>();
    }
    const json& fl = L.at("floor");
    SpriteNode(e, nullptr, "Floor", fl.at("sprite").get<std::string>(), V3(fl.at("position")), V2(fl.at("size")),
               kBackground, 0);

    GameObject* mapObj = Node(e, nullptr, "MapManager", {}, false);
    auto* map = mapObj->AddComponent<MapManager>();
    map->GuestNum1 = L.at("queue").at("GuestNum1").get<float>();
    map->GuestNUm2 = L.at("queue").at("GuestNUm2").get<float>();
    map->MoneyItem = "MoneyBurst";
    map->GoldItem = "GoldBurst";
    map->FlyCatItem = "FlyCat";
    map->CommodityItem = "CommodityItem";
    mapObj->SetActive(true);

    GameObject* floorRoot = Node(e, nullptr, "Shop");
    for (const json& c : L.at("counters")) BuildCounter(e, map, floorRoot, c, L.at("counterParts"));
    for (const json& r : L.at("routes")) {
      WayPoint wp;
      wp.Id = r.at("id").get<int>();
      for (const json& p : r.at("points")) wp.point.push_back(V3(p));
      map->GuestTarget.push_back(std::move(wp));
    }
    for (const json& p : L.at("bossStops")) map->bossMoveTarget.push_back(V3(p));
    for (const json& p : L.at("courier").at("points")) map->FlyingMoveTarget.push_back(V3(p));
    map->flyCatCreatePosition = V3(L.at("courier").at("create"));

    // Treasury.
    const json& tr = L.at("treasury");
    GameObject* treasuryObj = SpriteNode(e, floorRoot, "Treasury", "treasury/vault", V3(tr.at("position")),
                                         V2(tr.at("size")), kFurniture, 0, false);
    auto* treasury = treasuryObj->AddComponent<Treasury>();
    treasury->ani = Animate(treasuryObj, "Treasury");
    treasury->txt_CurrentMoney = Label(e, treasuryObj, "money", {0, -1.45f, 0}, 0.42f, {1, 0.92f, 0.4f, 1});
    map->TreasuryLevelText = Label(e, treasuryObj, "level", {0, 1.4f, 0}, 0.36f);
    treasury->TresuryNullEffect =
        SpriteNode(e, nullptr, "TreasuryEmpty", "treasury/empty", V3(tr.at("emptySign")), {0.8f, 0.8f}, kEffects, 0, false);
    for (int h = 0; h < 2; ++h) {
      GameObject* hint = SpriteNode(e, treasuryObj, "hint" + std::to_string(h), h == 0 ? "hint/up1" : "hint/up10",
                                    {0.9f + 0.45f * static_cast<float>(h), 0.9f, 0}, {0.5f, 0.66f}, kEffects, 0, false);
      Animate(hint, "Hint");
      map->TreasuryUp[static_cast<size_t>(h)] = hint;
    }
    treasuryObj->SetActive(true);
    map->starff_Treasury = treasury;

    // Manager.
    GameObject* bossObj = Node(e, floorRoot, "Boss", V3(L.at("boss").at("position")), false);
    auto* boss = bossObj->AddComponent<Boss>();
    GameObject* bag = Node(e, bossObj, "bag", {0.35f, 0.7f, 0});
    for (int c = 0; c < 4; ++c) {
      SpriteNode(e, bag, "coin" + std::to_string(c), "coin/coin", {0, 0.14f * static_cast<float>(c), 0}, {0.35f, 0.35f},
                 kPeople, 6 + c, false);
    }
    GameObject* bossVisual = SpriteNode(e, bossObj, "visual", "manager/boss", {0, 0.9f, 0}, {1.2f, 1.8f}, kPeople, 5);
    boss->ani = Animate(bossVisual, "Boss");
    boss->txt_CurrentMoney = Label(e, bossObj, "money", {0, 2.05f, 0}, 0.36f, {1, 0.92f, 0.4f, 1});
    bossObj->SetActive(true);
    map->starff_boss = boss;
    Button(e, floorRoot, "TreasuryButton", V3(tr.at("position")), V2(tr.at("button").at("size")),
           [] { if (auto* gm = Engine::Current()->FindObjectOfType<GameManager>()) gm->ClickTreasury(); });

    // Security guard.
    const json& sec = L.at("security");
    GameObject* secObj = Node(e, floorRoot, "Security", V3(sec.at("position")), false);
    auto* security = secObj->AddComponent<Security>();
    GameObject* secVisual = SpriteNode(e, secObj, "visual", "security/guard", {}, V2(sec.at("size")), kPeople, 20);
    security->ani = Animate(secVisual, "Security");
    map->SecurityLevelText = Label(e, secObj, "level", {0, 1.25f, 0}, 0.34f);
    for (int h = 0; h < 2; ++h) {
      GameObject* hint = SpriteNode(e, secObj, "hint" + std::to_string(h), h == 0 ? "hint/up1" : "hint/up10",
                                    {0.8f + 0.45f * static_cast<float>(h), 0.7f, 0}, {0.5f, 0.66f}, kEffects, 0, false);
      Animate(hint, "Hint");
      map->SecurityUp[static_cast<size_t>(h)] = hint;
    }
    Button(e, secObj, "button", {}, V2(sec.at("size")),
           [] { if (auto* gm = Engine::Current()->FindObjectOfType<GameManager>()) gm->ClickSucurity(); });
    // The countdown group: a ring on a small world-space canvas whose radial fill shows the
    // share left, and the time over it.
    GameObject* countdown = Node(e, secObj, "doubleCountdown", {0, 2.1f, 0}, false);
    GameObject* ring = Node(e, countdown, "ring");
    auto* ringCanvas = ring->AddComponent<Canvas>();
    ringCanvas->renderMode = Canvas::RenderMode::WorldSpace;
    ringCanvas->worldUnitsPerUnit = 0.01f;
    ring->AddComponent<RectTransform>()->sizeDelta = {110, 110};
    GameObject* fillObj = e.CreateObject("fill", ring);
    fillObj->AddComponent<RectTransform>()->Stretch();
    auto* fill = fillObj->AddComponent<Image>();
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Radial360;
    fill->color = {1, 0.78f, 0.25f, 0.85f};
    fill->raycastTarget = false;
    map->_timeFill = fill;
    map->_time = Label(e, countdown, "time", {}, 0.42f, {1, 1, 1, 1});
    secObj->SetActive(true);
    map->starff_Security = security;

    // Couriers' parent, their tap area, level label and hints.
    const json& cr = L.at("courier");
    map->starffParent = Node(e, floorRoot, "Couriers");
    GameObject* courierTap = Button(e, floorRoot, "CourierButton", V3(cr.at("button")), V2(cr.at("buttonSize")),
                                    [] { if (auto* gm = Engine::Current()->FindObjectOfType<GameManager>()) gm->ClickFlying(); });
    map->FlyingCatLevelText = Label(e, courierTap, "level", {0, 1.2f, 0}, 0.34f);
    for (int h = 0; h < 2; ++h) {
      GameObject* hint = SpriteNode(e, courierTap, "hint" + std::to_string(h), h == 0 ? "hint/up1" : "hint/up10",
                                    {1.0f + 0.45f * static_cast<float>(h), 1.1f, 0}, {0.5f, 0.66f}, kEffects, 0, false);
      Animate(hint, "Hint");
      map->FlyingCatUp[static_cast<size_t>(h)] = hint;
    }

    // Conveyor.
    const json& cv = L.at("conveyor");
    GameObject* belt = SpriteNode(e, floorRoot, "Belt", "conveyor/belt", V3(cv.at("belt").at("position")),
                                  V2(cv.at("belt").at("size")), kFurniture, 3);
    belt->transform().SetLocalRotationZ(cv.at("belt").at("rotation").get<float>());
    map->chuansongdaiAni = Animate(belt, "Belt");
    int n = 0;
    for (const json& piece : cv.at("pieces")) {
      GameObject* p = SpriteNode(e, floorRoot, "MoneyPiece" + std::to_string(n++), "conveyor/piece",
                                 V3(piece.at("position")), {0.6f, 0.4f}, kFurniture, 4, false);
      auto* d = p->AddComponent<Delay>();
      d->delayTime = piece.at("delay").get<float>();
      Animate(p, "Conveyor");
      map->TrackMoney.push_back(d);
    }

    // Kind board.
    map->CommodityBoard = Node(e, floorRoot, "CommodityBoard");
    for (const json& p : L.at("kindBoard").at("positions")) map->commodityBoardSlots.push_back(V3(p));

    // The scene-wide double-income aura.
    map->DoubleCoinEffect = SpriteNode(e, floorRoot, "DoubleAura", "effects/double", V3(fl.at("position")),
                                       {24, 8}, kBackground, 1, false);
    map->DoubleCoinEffect->GetComponent<SpriteRenderer>()->color = {1, 1, 1, 0.45f};

    // Guest spawner and its door.
    const json& sp = L.at("spawner");
    GameObject* spawner = Node(e, nullptr, "GuestPool", {}, false);
    auto* pool = spawner->AddComponent<GuestPool>();
    pool->entrance = V3(sp.at("entrance"));
    pool->fillPoint = V3(sp.at("fill"));
    Button(e, floorRoot, "Door", V3(sp.at("door")), V2(sp.at("doorSize")), [pool] { pool->GenerateGuest(); });
    spawner->SetActive(true);
  } catch (const json::exception& ex) {
    error = std::string("The scene layout scenes/Game.json is broken: ") + ex.what();
    return false;
  }
  return true;
}

}  // namespace pelvora
