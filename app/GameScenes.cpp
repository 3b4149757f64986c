#include "app/GameScenes.h"

#include "app/AdOverlay.h"
#include "app/AutoPlayer.h"
#include "app/FacadeStore.h"
#include "app/PageTracker.h"
#include "app/FloorBuilder.h"
#include "app/StoreSheet.h"
#include "core/NumberManager.h"
#include "platform/Log.h"

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/MusicBase.h"
#include "core/MyPlayerManager.h"
#include "core/SourceBase.h"
#include "floor/CommodityItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/AudioSource.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "screens/PanelBuilder.h"
#include "screens/ScreenBuilder.h"
#include "screens/Tutorial.h"
#include "screens/TutorialManager.h"
#include "services/facade/SDKBinding.h"

namespace pelvora {
namespace {

GameObject* MakeCamera(Engine& engine) {
  GameObject* cam = engine.CreateObject("Main Camera", nullptr, false);
  cam->SetTag("MainCamera");
  cam->transform().SetLocalPosition({0, 0, -10});
  cam->AddComponent<Camera>()->orthographicSize = 8;
  cam->SetActive(true);
  return cam;
}

GameObject* MakeCanvas(Engine& engine, const char* name, int order) {
  GameObject* obj = engine.CreateObject(name, nullptr, false);
  auto* canvas = obj->AddComponent<Canvas>();
  canvas->sortingOrder = order;
  obj->AddComponent<RectTransform>();
  obj->AddComponent<GraphicRaycaster>();
  obj->SetActive(true);
  return obj;
}

// A panel whose screen comes with its own part of the game: a dimmed full-screen layer that a
// tap closes, so the player is never stuck behind it.
GameObject* MakePanel(Engine& engine, GameObject* canvas, const char* name) {
  GameObject* panel = engine.CreateObject(name, canvas, false);
  panel->AddComponent<RectTransform>()->Stretch();
  auto* img = panel->AddComponent<Image>();
  img->color = {0, 0, 0, 0.55f};
  panel->AddComponent<Button>()->AddListener([] { EventManager::TriggerEvent(Events::kCloseMenu); });
  return panel;
}

// The kind chooser: a row of entries, one per kind; its final look comes with the screens.
GameObject* MakeKindChooser(Engine& engine, GameObject* canvas) {
  GameObject* panel = MakePanel(engine, canvas, "panel_IceCreamKind");
  auto* chooser = panel->AddComponent<SelectIceCreamKind>();
  // A tap beside the entries closes the chooser its own way: the close sound, and the tutorial
  // no longer waits for a choice.
  if (auto* tap = panel->GetComponent<Button>()) {
    tap->RemoveAllListeners();
    tap->AddListener([chooser = Ref<SelectIceCreamKind>(chooser)] {
      if (SelectIceCreamKind* c = chooser.Get()) c->OnClose();
    });
  }
  GameObject* ground = engine.CreateObject("ground", panel);
  auto* rt = ground->AddComponent<RectTransform>();
  rt->sizeDelta = {1000, 220};
  chooser->ground = ground;
  chooser->Pre_IceCream = "IceItemEntry";
  return panel;
}

void RegisterUiTemplates(Engine& engine) {
  engine.RegisterTemplate("IceItemEntry", [](GameObject& entry) {
    Engine& e = entry.engine();
    int slot = static_cast<int>(entry.parent() ? entry.parent()->childCount() - 1 : 0);
    auto* rt = entry.AddComponent<RectTransform>();
    rt->sizeDelta = {150, 200};
    rt->anchoredPosition = {-400.0f + 160.0f * static_cast<float>(slot), 0};
    auto* bg = entry.AddComponent<Image>();
    bg->color = {1, 0.97f, 0.9f, 1};
    auto* item = entry.AddComponent<IceItem>();
    entry.AddComponent<Button>()->AddListener([item] { item->SelectIceItem(); });
    GameObject* pic = e.CreateObject("picture", &entry);
    auto* prt = pic->AddComponent<RectTransform>();
    prt->sizeDelta = {110, 110};
    prt->anchoredPosition = {0, 20};
    auto* img = pic->AddComponent<Image>();
    img->raycastTarget = false;
    item->image_s = img;
    GameObject* name = e.CreateObject("name", &entry);
    auto* nrt = name->AddComponent<RectTransform>();
    nrt->sizeDelta = {145, 50};
    nrt->anchoredPosition = {0, -65};
    auto* label = name->AddComponent<Text>();
    label->fontSize = 20;
    label->color = {0.3f, 0.2f, 0.2f, 1};
    item->txt_Name = label;
    GameObject* lock = e.CreateObject("Unclock", &entry);
    lock->AddComponent<RectTransform>()->Stretch();
    auto* shade = lock->AddComponent<Image>();
    shade->color = {0.2f, 0.2f, 0.25f, 0.6f};
    shade->raycastTarget = false;
    item->Unclock = lock;
    GameObject* mark = e.CreateObject("Click", &entry, false);
    auto* mrt = mark->AddComponent<RectTransform>();
    mrt->sizeDelta = {40, 40};
    mrt->anchoredPosition = {55, 80};
    mark->AddComponent<Image>()->sprite = "hint/up1";
    item->Click = mark;
    for (int i = 0; i < 5; ++i) {
      GameObject* pip = e.CreateObject("pip" + std::to_string(i), &entry, false);
      auto* pipRt = pip->AddComponent<RectTransform>();
      pipRt->sizeDelta = {20, 20};
      pipRt->anchoredPosition = {-48.0f + 24.0f * static_cast<float>(i), -92};
      pip->AddComponent<Image>()->sprite = "coin/coin";
      item->Level.emplace_back(pip);
    }
  });
}

void BuildLoading(Engine& engine, Scene&) {
  GameScenes::CreatePersistent(engine);
  MakeCamera(engine);
  GameObject* canvas = MakeCanvas(engine, "LoadingCanvas", 0);
  GameObject* splash = engine.CreateObject("splash", canvas, false);
  splash->AddComponent<RectTransform>()->Stretch();
  splash->AddComponent<Image>()->sprite = "ui/loading";
  GameObject* title = engine.CreateObject("title", splash);
  auto* titleRect = title->AddComponent<RectTransform>();
  titleRect->SetAnchors({0.5f, 0.673f}, {0.5f, 0.673f});
  titleRect->sizeDelta = {420, 80};
  auto* titleText = title->AddComponent<Text>();
  titleText->text = "Pelvora";
  titleText->fontSize = 46;
  titleText->bold = true;
  titleText->color = {0.45f, 0.25f, 0.2f, 1};
  splash->SetActive(true);
  // The cover starts clear over the splash and darkens it before the game scene comes in.
  GameObject* cover = engine.CreateObject("zhegai", canvas, false);
  cover->AddComponent<RectTransform>()->Stretch();
  auto* img = cover->AddComponent<Image>();
  img->color = {0, 0, 0, 0};
  cover->SetActive(true);
  GameObject* ctrl = engine.CreateObject("LoadingManager", nullptr, false);
  ctrl->AddComponent<LoadingManager>()->zhegai = img;
  ctrl->SetActive(true);
}

void BuildGame(Engine& engine, Scene&) {
  GameObject* bus = engine.CreateObject("EventManager");
  bus->AddComponent<EventManager>();
  // Balance tables, then the progress, then everything else (their execution orders say so).
  NumberManager::Instance();
  MyPlayerManager::Instance();
  MakeCamera(engine);
  std::string error;
  if (!FloorBuilder::Build(engine, error)) Log::Error(error);
  // The prompt, the loading overlay and the toast (kept for the rest of the run), and the
  // store's sheet over everything, built once the interface language is known.
  if (!PanelBuilder::BuildDialogs(engine, error)) Log::Error(error);
  if (GameScenes::withServices && !StoreSheet::Build(engine, error)) Log::Error(error);
  GameObject* ui = MakeCanvas(engine, "Canvas", 10);
  // The display is the canvas's first child; the panels follow in drawing order, the reward
  // panels last so they show over any other.
  ScreenBuilder::BuildHud(engine, ui, error);

  GameObject* ctrlObj = engine.CreateObject("GameManager", nullptr, false);
  auto* gm = ctrlObj->AddComponent<GameManager>();
  gm->RaycastInCanvas = ui->GetComponent<GraphicRaycaster>();
  ScreenBuilder::BuildUpgradePanels(engine, ui, *gm, error);
  // A panel whose layout is broken (reported) is a plain layer that a tap closes.
  if (!PanelBuilder::BuildCommodityUpgrade(engine, ui, *gm, error)) {
    gm->panel_CommodityUpgrade = MakePanel(engine, ui, "panel_CommodityUpgrade");
  }
  gm->panel_IceCreamKind = MakeKindChooser(engine, ui);
  ScreenBuilder::BuildAchievements(engine, ui, *gm, error);
  if (!PanelBuilder::BuildShop(engine, ui, *gm, error)) gm->panel_Shop = MakePanel(engine, ui, "panel_Shop");
  if (!PanelBuilder::BuildSettings(engine, ui, *gm, error)) gm->panel_Setting = MakePanel(engine, ui, "panel_Setting");
  if (!PanelBuilder::BuildUserProtocol(engine, ui, *gm, error)) {
    gm->panel_UserProtocol = MakePanel(engine, ui, "panel_UserProtocol");
  }
  PanelBuilder::BindHudButtons(ui, *gm, error);
  ScreenBuilder::BuildOfflineReward(engine, ui, *gm, error);
  ScreenBuilder::BuildRewardPanel(engine, ui, error);
  // The highlight overlay, kept with the dialogs; the "T" shortcut frames the first counter's
  // carpet with it.
  if (TutorialManager* overlay = TutorialManager::Build(engine, error)) {
    GameManager::tutorialHighlight = [overlay = Ref<TutorialManager>(overlay), &engine] {
      TutorialManager* m = overlay.Get();
      GameObject* shop = engine.Find("Shop");
      GameObject* counter = shop ? shop->Find("Workbench0") : nullptr;
      GameObject* carpet = counter ? counter->Find("carpet") : nullptr;
      GameObject* button = carpet ? carpet->Find("carpetButton") : nullptr;
      if (m) m->HightLightShowObject(carpet, button, 2, "点击地毯更快地送上冰淇淋");
    };
  } else {
    Log::Error(error);
  }
  if (GameScenes::withTutorial && !Tutorial::Build(engine, *gm, error)) Log::Error(error);
  ctrlObj->SetActive(true);
  if (AutoPlayer::enabled) {
    GameObject* player = engine.CreateObject("AutoPlayer", nullptr, false);
    player->AddComponent<AutoPlayer>();
    player->SetActive(true);
  }
}

}  // namespace

void GameScenes::CreatePersistent(Engine& engine) {
  // The services facade lives from the first scene on, before the balance loader reads its version.
  if (withServices && !SDKBinding::alreadyInitial()) {
    GameObject* services = engine.CreateObject("SDKBinding", nullptr, false);
    services->AddComponent<SDKBinding>()->verson = PELVORA_VERSION;
    engine.DontDestroyOnLoad(services);
    services->SetActive(true);
    // Our own ads drawn over everything, and the pages told to the analytics, from here on.
    AdOverlay::Create(engine);
    GameObject* pages = engine.CreateObject("PageTracker");
    pages->AddComponent<PageTracker>();
    engine.DontDestroyOnLoad(pages);
  }
  if (withServices) {
    // The shop buys through the facade's purchasing service.
    static FacadeStore facadeStore;
    StorePurchases::Install(&facadeStore);
  }
  if (!engine.FindObjectOfType<EventSystem>()) {
    GameObject* events = engine.CreateObject("EventSystem");
    events->AddComponent<EventSystem>();
    engine.DontDestroyOnLoad(events);
  }
  if (!MusicBase::instance) {
    GameObject* music = engine.CreateObject("MusicBase", nullptr, false);
    music->AddComponent<AudioSource>()->loop = true;
    music->AddComponent<MusicBase>();
    music->SetActive(true);
  }
  if (!SourceBase::instance) {
    GameObject* sound = engine.CreateObject("SourceBase", nullptr, false);
    sound->AddComponent<AudioSource>();
    sound->AddComponent<SourceBase>();
    sound->SetActive(true);
  }
}

void GameScenes::Register(Engine& engine) {
  engine.RegisterScene("Loading", BuildLoading);
  engine.RegisterScene("Game", BuildGame);
  FloorBuilder::RegisterTemplates(engine);
  RegisterUiTemplates(engine);
  ScreenBuilder::RegisterTemplates(engine);
}

}  // namespace pelvora
