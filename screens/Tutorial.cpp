/*
 * Leads the player through the game's first steps: a coroutine shows a guide entry, waits until
 * the player's progress or a flag answers it, hides it and goes on. Build assembles the guide
 * inside the notice box's layer and fills the component, and Start launches Steps. Show puts an
 * entry's text and pointer up, while LateUpdate keeps the pointer on the object that TargetOf
 * finds for it. shown_ is the entry on display and order_ the layer order it asked for; the values
 * in TutorialFlags are shared state that several steps set and then wait to see cleared.
 */
#include "screens/Tutorial.h"

#include <algorithm>
#include <cmath>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/ScreenShape.h"
#include "core/StoreKeys.h"
#include "core/TutorialFlags.h"
#include "core/XLocalization.h"
#include "floor/CommodityItem.h"
#include "floor/MapManager.h"
#include "floor/Workbench.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/NoticeBox.h"
#include "screens/UiLayout.h"
#include "screens/UpgradeCommodity.h"

namespace pelvora {
namespace {

// The first object of that name at or below `root`, shown or not.
GameObject* FindNamed(GameObject* root, std::string_view name) {
  // The search goes depth first: an object before its children, and one child's whole subtree
  // before the next child. Where a name occurs twice, the first in that order is taken.
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (size_t i = 0; i < root->childCount(); ++i) {
    if (GameObject* found = FindNamed(root->child(i), name)) return found;
  }
  return nullptr;
}

// Matches the counter's own id, not its position in the list, and skips empty slots.
Workbench* Counter(int id) {
  MapManager* map = MapManager::instance;
  if (!map) return nullptr;
  for (Workbench* w : map->workBench) {
    if (w && w->id == id) return w;
  }
  return nullptr;
}

// Looks at the board's direct children only and passes over those without a CommodityItem.
CommodityItem* BoardItem(int kind) {
  MapManager* map = MapManager::instance;
  GameObject* board = map ? map->CommodityBoard.Get() : nullptr;
  if (!board) return nullptr;
  for (size_t i = 0; i < board->childCount(); ++i) {
    if (auto* item = board->child(i)->GetComponent<CommodityItem>(); item && item->CommodityId == kind) return item;
  }
  return nullptr;
}

GameObject* PanelPart(const Ref<GameObject>& panel, std::string_view path) {
  GameObject* p = panel.Get();
  return p ? p->Find(path) : nullptr;
}

}  // namespace

// Returns null with `error` set when the box, the data, the layout or a needed part is missing.
// The component goes on the notice box's own object and shares its canvas, so notices and guide
// are sorted together.
Tutorial* Tutorial::Build(Engine& engine, GameManager& manager, std::string& error) {
  NoticeBox* box = NoticeBox::instance;
  if (!box || !box->canvas.Get()) {
    error = "the tutorial needs the notice box's layer";
    return nullptr;
  }
  auto data = TutorialData::Load(error);
  if (!data) {
    error = "resources/" + error;
    return nullptr;
  }
  const UiLayout* layout = UiLayout::Get("Tutorial", error);
  if (!layout) return nullptr;
  GameObject& layer = box->gameObject();
  GameObject* guide = layout->Build(engine, &layer, "guide", error);
  if (!guide) return nullptr;
  auto* t = layer.AddComponent<Tutorial>();
  t->data = std::move(*data);
  t->notice = box;
  t->canvas = box->canvas;
  t->manager = &manager;
  // Each missing element overwrites `error`, so with several missing the last one looked up is
  // named.
  auto part = [&](const char* path) -> GameObject* {
    GameObject* o = guide->Find(path);
    if (!o) error = layout->fileName() + ": nodes.guide needs an element " + path;
    return o;
  };
  GameObject* ground = part("desGround");
  GameObject* text = part("desGround/des");
  GameObject* anchorObj = part("anchor");
  GameObject* parent = part("anchor/ClickParent");
  GameObject* click = part("anchor/ClickParent/Click");
  if (!ground || !text || !anchorObj || !parent || !click) return nullptr;
  t->desGround = ground;
  t->des = text->GetComponent<Text>();
  t->anchor = anchorObj->GetComponent<RectTransform>();
  t->ClickParent = parent->GetComponent<RectTransform>();
  t->Click = click->GetComponent<Image>();
  if (!t->des.Get() || !t->Click.Get()) {
    error = layout->fileName() + ": nodes.guide: desGround/des needs a text and the Click element a picture";
    return nullptr;
  }
  t->ChineseClickSprite = layout->Picture("ChineseClickSprite");
  t->EnghlishClickSprite = layout->Picture("EnghlishClickSprite");
  // Its wake came with the component, before the pictures were known.
  t->PickPointer();
  // These three values are optional: without them in the layout the members keep what they had.
  if (auto v = layout->Vector3("cameraTarget")) t->cameraTarget = *v;
  if (auto v = layout->Vector3("tallPhoneCameraTarget")) t->tallPhoneCameraTarget = *v;
  if (auto v = layout->Number("pointerBob")) t->bob = *v;
  // Both halves of the guide start hidden; ShowTutorial switches them on.
  ground->SetActive(false);
  anchorObj->SetActive(false);
  // Awake and Start run once the layer is shown, as it already is: the steps begin next frame.
  return t;
}

void Tutorial::Awake() {
  tutorial = this;
  step = 0;
  done = false;
  PickPointer();
}

// Another language, or an empty picture name, leaves the sprite as it was.
void Tutorial::PickPointer() {
  if (Image* img = Click.Get()) {
    if (XLocalization::language() == "Chinese" && !ChineseClickSprite.empty()) img->sprite = ChineseClickSprite;
    if (XLocalization::language() == "English" && !EnghlishClickSprite.empty()) img->sprite = EnghlishClickSprite;
  }
}

void Tutorial::Start() { StartRoutine("Steps", Steps()); }

void Tutorial::OnDestroy() {
  // Only the registered instance clears the shared state, so the end of an older one does not
  // disturb its successor.
  if (tutorial != this) return;
  tutorial = nullptr;
  step = 0;
  TutorialFlags::isTutorial = false;
}

void Tutorial::showPromat(const std::string& info) {
  if (NoticeBox* n = notice.Get()) n->showPromat(info);
}

void Tutorial::ShowTutorial(const TutorialVectorPos& p) {
  // The notice goes, the layer's order stays what the step asked for.
  if (NoticeBox* n = notice.Get()) {
    if (GameObject* box = n->promat.Get()) box->SetActive(false);
  }
  // desPos is the position for ordinary phones; the two other shapes replace it.
  Vec3 at = p.desPos;
  switch (ScreenShape::Current()) {
    case IPhoneDeviceType::IPhoneX: at = p.IphoneXDesPos; break;
    case IPhoneDeviceType::IPad: at = p.IpadDesPos; break;
    case IPhoneDeviceType::IPhone: break;
  }
  GameObject* ground = desGround.Get();
  if (ground) {
    if (auto* rt = ground->GetComponent<RectTransform>()) rt->anchoredPosition = at.xy();
  }
  if (RectTransform* parent = ClickParent.Get()) {
    parent->transform().SetLocalPosition(p.ClickPos);
    parent->transform().SetLocalRotationZ(p.ClickRotate.z);
  }
  if (Image* img = Click.Get()) img->transform().SetLocalPosition(p.imagePos);
  // The entries hold text-table keys, so every player reads their own language.
  if (Text* t = des.Get()) t->text = XLocalization::Get(p.description);
  // Kept until HideTutorial, which shows it as a notice; an entry with an empty ClickEnd closes
  // silently.
  closingNotice_ = p.ClickEnd.empty() ? std::string() : XLocalization::Get(p.ClickEnd);
  if (NoticeBox* n = notice.Get()) {
    if (Text* t = n->txt_promat.Get()) t->text = closingNotice_;
  }
  if (ground) ground->SetActive(true);
  if (RectTransform* a = anchor.Get()) a->gameObject().SetActive(true);
  // Puts the pointer on the new target at once, without waiting for the next frame's update.
  LateUpdate();
}

void Tutorial::HideTutorial() {
  if (GameObject* ground = desGround.Get()) ground->SetActive(false);
  if (RectTransform* a = anchor.Get()) a->gameObject().SetActive(false);
  shown_ = -1;
  if (!closingNotice_.empty()) showPromat(closingNotice_);
  // Clearing the text keeps a second hide from showing the same notice again.
  closingNotice_.clear();
}

bool Tutorial::shown() const {
  GameObject* ground = desGround.Get();
  return shown_ >= 0 && ground && ground->activeSelf();
}

// Without `order` the previous one stays in force: entry 3 keeps the floor order that entry 2 set.
// `running` can only raise isTutorial; false leaves the flag as it is. `entry` must be a valid
// index into data.tutorial, as it is not checked here.
void Tutorial::Show(int entry, std::optional<int> order, bool running) {
  if (order) order_ = *order;
  if (Canvas* c = canvas.Get()) c->sortingOrder = order_;
  if (running) TutorialFlags::isTutorial = true;
  // Set before ShowTutorial, whose closing LateUpdate does nothing while shown_ is negative.
  shown_ = entry;
  ShowTutorial(data.tutorial[static_cast<size_t>(entry)]);
}

// The cases are entry indexes, not step numbers; in Steps entry 7 follows entry 3. The result is
// null when a part of the way to the target does not exist.
GameObject* Tutorial::TargetOf(int entry) const {
  GameManager* gm = manager.Get();
  GameObject* shop = engine().Find("Shop");
  auto counterPart = [](int id, const char* name) -> GameObject* {
    Workbench* w = Counter(id);
    return w ? FindNamed(&w->gameObject(), name) : nullptr;
  };
  auto boardPart = [](int kind, const char* name) -> GameObject* {
    CommodityItem* item = BoardItem(kind);
    return item ? FindNamed(&item->gameObject(), name) : nullptr;
  };
  switch (entry) {
    case 0: return shop ? FindNamed(shop, "Door") : nullptr;
    case 1: return counterPart(0, "carpetButton");
    case 2: return counterPart(1, "unlockTap");
    case 3: return shop ? FindNamed(shop, "TreasuryButton") : nullptr;
    case 4: return shop ? FindNamed(shop, "CourierButton") : nullptr;
    case 5: return boardPart(1, "unlockTap");
    case 6: return counterPart(0, "signButton");
    case 7: return gm ? PanelPart(gm->panel_UpgradeTreasury, "window/buy") : nullptr;
    case 8: return gm ? PanelPart(gm->panel_CashTruckUpgrade, "window/buy") : nullptr;
    case 9: return boardPart(0, "buyTap");
    case 10: {
      GameObject* panel = gm ? gm->panel_CommodityUpgrade.Get() : nullptr;
      auto* up = panel ? panel->GetComponent<UpgradeCommodity>() : nullptr;
      return up ? up->_UpgradeBtn.Get() : nullptr;
    }
    case 11: {
      GameObject* panel = gm ? gm->panel_IceCreamKind.Get() : nullptr;
      auto* chooser = panel ? panel->GetComponent<SelectIceCreamKind>() : nullptr;
      GameObject* ground = chooser ? chooser->ground.Get() : nullptr;
      for (size_t i = 0; ground && i < ground->childCount(); ++i) {
        auto* item = ground->child(i)->GetComponent<IceItem>();
        // The kind is picked by its type, so the order of the items in the chooser does not
        // matter.
        if (item && item->type == static_cast<IceCreamType>(1)) return &item->gameObject();
      }
      return nullptr;
    }
    default: return nullptr;
  }
}

GameObject* Tutorial::target() const {
  if (shown_ < 0) return nullptr;
  // Found by name, so kept while it stays on show: the pointer asks every drawn frame.
  if (GameObject* kept = keptTarget_.Get(); kept && keptFor_ == shown_ && kept->activeInHierarchy()) return kept;
  // Searched again when the entry has changed or the kept object is gone or hidden. A failed
  // search leaves nothing to keep, so the next call tries again.
  GameObject* found = TargetOf(shown_);
  keptTarget_ = found;
  keptFor_ = shown_;
  return found;
}

bool Tutorial::targetOnFloor() const {
  GameObject* t = target();
  // A RectTransform marks an interface element, so a target without one belongs to the floor.
  return t && !t->GetComponent<RectTransform>();
}

// An interface target gives the middle of its screen rectangle, a floor target its world position
// seen through the main camera. There is no point when the target is missing or hidden, or when a
// floor target has no camera.
std::optional<Vec2> Tutorial::targetScreenPoint() const {
  GameObject* t = target();
  if (!t || !t->activeInHierarchy()) return std::nullopt;
  if (auto* rt = t->GetComponent<RectTransform>()) {
    Rect r = rt->ScreenRect();
    return Vec2{r.x + r.width / 2, r.y + r.height / 2};
  }
  Camera* cam = Camera::main();
  if (!cam) return std::nullopt;
  Vec3 at = t->transform().position();
  if (auto* box = t->GetComponent<BoxCollider2D>()) {
    // A tall tap area (the door) is pointed at near its top: its middle can sit under the
    // display at the bottom of the screen.
    Rect b = box->Bounds();
    at.x = b.x + b.width / 2;
    // An area 2 wide and 6 high with its bottom at 0 is pointed at 6 - 1 = 5; a square one gets
    // its middle.
    at.y = b.y + b.height - std::min(b.width, b.height) / 2;
  }
  return cam->WorldToScreenPoint(at);
}

void Tutorial::LateUpdate() {
  if (!shown()) return;
  // A notice closed over a step shown above the panels puts the layer back under them.
  if (Canvas* c = canvas.Get(); c && c->sortingOrder != order_) {
    NoticeBox* n = notice.Get();
    if (!n || !n->shown()) c->sortingOrder = order_;
  }
  // The pointer only shows where it is: a fast run that draws nothing leaves it be.
  if (!engine().visualsShown()) return;
  RectTransform* a = anchor.Get();
  auto point = targetScreenPoint();
  // Without a point the pointer stays where it was last placed.
  if (!a || !point) return;
  auto* layerRect = gameObject().GetComponent<RectTransform>();
  if (!layerRect) return;
  // The screen point is converted into the layer's own coordinates before it is used as an
  // anchored position.
  if (auto local = layerRect->ScreenToLocal(*point)) a->anchoredPosition = *local;
  // The finger taps: a short dip towards the target and back, twice a second.
  if (Image* img = Click.Get(); img && shown_ >= 0) {
    const TutorialVectorPos& p = data.tutorial[static_cast<size_t>(shown_)];
    // Doubling the time makes a cycle of half a second: at 10.125 s the phase is 0.25 and the dip
    // half of `bob`, at 10.25 s the phase is 0.5 and the dip is full. The remainder is taken in
    // double, so a long running time does not coarsen the movement.
    float phase = static_cast<float>(std::fmod(engine().time().time() * 2.0, 1.0));
    float dip = bob * (phase < 0.5f ? phase * 2 : (1 - phase) * 2);
    // Worked out from the entry's imagePos each time, so the dips do not add up.
    img->transform().SetLocalPosition({p.imagePos.x, p.imagePos.y + dip, p.imagePos.z});
  }
}

// True once something the steps depend on no longer exists. Waits in Steps end on it too, which is
// why each of them is followed by a test of Gone().
bool Tutorial::Gone() const {
  GameManager* gm = manager.Get();
  return !gm || gm->IsDestroyed() || !MapManager::instance || !desGround.Get() || !canvas.Get();
}

void Tutorial::MoveToTarget() {
  // Ends a move still under way, so that two of them do not pull at the camera together.
  StopRoutine("IEMoveToTarget");
  StartRoutine("IEMoveToTarget", IEMoveToTarget());
}

Routine Tutorial::IEMoveToTarget() {
  Vec3 target = ScreenShape::Current() == IPhoneDeviceType::IPhoneX ? tallPhoneCameraTarget : cameraTarget;
  for (;;) {
    co_await WaitPhysicsStep();
    Camera* cam = Camera::main();
    if (!cam) co_return;
    Transform& t = cam->transform();
    Vec3 p = t.position();
    float dx = target.x - p.x, dy = target.y - p.y, dz = target.z - p.z;
    // The depth counts in this distance although each step sets z to -10, so a target needs a z of
    // -10 for the move to end.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 0.01f) co_return;
    // Each step covers a share of the remaining way, 4 percent at 0.02 s, so the camera slows as
    // it arrives. The cap at 1 prevents overshooting after a step longer than half a second.
    float k = 2 * engine().time().deltaTime();
    if (k > 1) k = 1;
    t.SetPosition({p.x + dx * k, p.y + dy * k, -10});
  }
}

Routine Tutorial::Steps() {
  MyPlayerManager* p = MyPlayerManager::Instance();
  NumberManager* n = NumberManager::Instance();
  KeyValueStore& store = engine().store();
  auto coins = [p] { return p->coinFloat(); };
  // Every wait also ends when the scene's objects go; the routine then stops where it is.
  auto until = [this](int s, std::function<bool()> condition) {
    // Set when the wait is made, so `step` already names it while the routine is suspended.
    step = s;
    return WaitUntil([this, s, c = std::move(condition), logged = false]() mutable {
      // Asked before the condition, so a step cut short by the scene's end is not logged or
      // reported as done.
      if (Gone()) return true;
      if (!c()) return false;
      // Keeps the step from being reported twice if the wait asks again after it was met.
      if (logged) return true;
      logged = true;
      Log::Info("Tutorial: step " + std::to_string(s) + " done at " + std::to_string(engine().time().time()) + " s");
      if (reached) reached("tutorial_step_" + std::to_string(s));
      return true;
    });
  };
  auto stop = [this] {
    step = 0;
    TutorialFlags::isTutorial = false;
    // Hiding works on the guide's objects, so it is left out once Gone() holds.
    if (!Gone()) HideTutorial();
  };
  auto pause = [this] {
    HideTutorial();
    TutorialFlags::isTutorial = false;
    step = 0;
    // Only makes the wait; the caller has to co_await it for the two seconds to pass.
    return WaitSeconds(2);
  };

  if (store.GetInt(StoreKeys::kFirstShowBaseTutorial, 0) == 0) {
    // Stored at once: a player who quits half-way is not shown part one again.
    store.SetInt(StoreKeys::kFirstShowBaseTutorial, 1);
    Show(0, kOverFloorOrder, true);
    co_await until(1, [p] { return p->A_ClickDoor() > 4; });
    if (Gone()) co_return stop();
    co_await pause();

    Show(1, kOverFloorOrder, true);
    co_await until(2, [p] { return p->A_Accelerate() > 4; });
    if (Gone()) co_return stop();
    co_await pause();

    MoveToTarget();
    Show(2, kOverFloorOrder, true);
    co_await until(3, [p] { return p->A_UnclockWork() > 1; });
    if (Gone()) co_return stop();
    HideTutorial();
    TutorialFlags::isTutorial = false;

    // The guide is hidden while the player saves up, so entry 3 does not ask for an upgrade before
    // the coins cover it.
    co_await until(4, [=] { return coins() >= n->costUpgradeTreasury(2, 0); });
    if (Gone()) co_return stop();
    MoveToTarget();
    Show(3, std::nullopt, false);
    // Raised before the wait, which would otherwise end at once; the step is over when the flag
    // has been cleared.
    TutorialFlags::isTutorialTes = true;
    co_await until(5, [] { return !TutorialFlags::isTutorialTes; });
    if (Gone()) co_return stop();

    HideTutorial();
    // The target now lies inside a panel, so the guide has to be sorted above the panels.
    Show(7, kOverPanelsOrder, true);
    // Closing the panel without buying ends the step as well.
    co_await until(6, [p] { return p->A_BossLevel() > 1 || !TutorialFlags::isTutorial; });
    if (Gone()) co_return stop();
    co_await pause();

    co_await until(7, [=] { return coins() >= n->costUpgradeFlying(2, 0); });
    if (Gone()) co_return stop();
    MoveToTarget();
    // The guide returns to the floor order, where an open panel would cover it, so menus are told
    // to close first.
    EventManager::TriggerEvent(Events::kCloseMenu);
    Show(4, kOverFloorOrder, false);
    TutorialFlags::isTutorialFly = true;
    co_await until(8, [] { return !TutorialFlags::isTutorialFly; });
    if (Gone()) co_return stop();

    HideTutorial();
    Show(8, kOverPanelsOrder, true);
    co_await until(9, [p] { return p->A_FlyCatLevel() > 1 || !TutorialFlags::isTutorial; });
    if (Gone()) co_return stop();
    co_await pause();
  }

  // Part two, until a kind has been upgraded.
  step = 10;
  bool upgraded = p->CommodityIsUpgrade();
  // One kind at level 1 or higher is enough to skip part two, even if CommodityIsUpgrade() says
  // no.
  for (int level : p->CommodityLevel()) upgraded = upgraded || level >= 1;
  if (upgraded) {
    step = 0;
    done = true;
    if (reached) reached("tutorial_done");
    co_return;
  }
  co_await until(11, [=] { return coins() >= n->costUpgradeCommodity(0).coin[1]; });
  if (Gone()) co_return stop();
  MoveToTarget();
  Show(9, kOverFloorOrder, false);
  TutorialFlags::isTutorialCom = true;
  co_await until(12, [] { return !TutorialFlags::isTutorialCom; });
  if (Gone()) co_return stop();

  HideTutorial();
  MoveToTarget();
  Show(10, kOverPanelsOrder, true);
  co_await until(13, [] { return !TutorialFlags::isTutorial; });
  if (Gone()) co_return stop();

  HideTutorial();
  // The size is tested first, so a list without kind 1 counts as closed and is not read past its
  // end. Level 0 already means open.
  auto kind1Open = [p] { return p->CommodityLevel().size() > 1 && p->CommodityLevel()[1] >= 0; };
  // A player who has opened kind 1 already finishes here, without entries 5, 6 and 11.
  if (kind1Open()) {
    step = 0;
    done = true;
    if (reached) reached("tutorial_done");
    co_return;
  }
  // Kind 1 is still closed, so its cost at index 0 is waited for, where kind 0 used index 1.
  co_await until(14, [=] { return coins() >= n->costUpgradeCommodity(1).coin[0]; });
  if (Gone()) co_return stop();

  EventManager::TriggerEvent(Events::kCloseMenu);
  MoveToTarget();
  Show(5, kOverFloorOrder, true);
  co_await until(15, kind1Open);
  if (Gone()) co_return stop();
  co_await pause();

  MoveToTarget();
  // The pause cleared isTutorial and this entry leaves it so; isTutorialKind alone decides when
  // the step ends.
  Show(6, kOverFloorOrder, false);
  TutorialFlags::isTutorialKind = true;
  co_await until(16, [] { return !TutorialFlags::isTutorialKind; });
  if (Gone()) co_return stop();

  HideTutorial();
  Show(11, kOverPanelsOrder, true);
  co_await until(17, [] { return !TutorialFlags::isTutorial; });
  if (Gone()) co_return stop();
  HideTutorial();
  step = 0;
  // Set only where the steps are complete, not in `stop`, so it tells a finished tutorial from one
  // cut short.
  done = true;
  if (reached) reached("tutorial_done");
}

}  // namespace pelvora
