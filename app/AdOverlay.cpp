/*
 * Turns the local ad network's state into a banner strip and a full-screen card, and runs the
 * timetable of the house banner. Create checks the layout, builds the object tree hidden and keeps
 * references to the parts that change. From then on LateUpdate first lets DriveBanner ask the
 * facade to show or hide the banner, then SyncBanner and SyncCard copy what the network reports
 * onto those parts. Taps go the other way, to the network or the facade, and their effect is drawn
 * when the state is next read. Build relies on CheckLayout having passed.
 */
#include "app/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "core/ScreenShape.h"
#include "core/SourceBase.h"
#include "core/XLocalization.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/UIManager.h"
#include "screens/UiLayout.h"
#include "screens/XLocalize.h"
#include "services/ads/LocalAdNetwork.h"
#include "services/facade/SDKBinding.h"

namespace pelvora {
namespace {

constexpr BannerAdsSDKType kBanner = BannerAdsSDKType::UPAdsBanner;

// Null until the SDK binding reports itself initialised, so callers ask again at each use and test
// the result instead of keeping the pointer.
SDKBinding* Facade() { return SDKBinding::alreadyInitial() ? SDKBinding::Instance() : nullptr; }
// The network exists once the facade's ad adapters have started.
LocalAdNetwork* Network() { return SDKBinding::alreadyInitial() ? LocalAdNetwork::Instance() : nullptr; }

// Walks a slash-separated path one name per call: "window/bar/fill" matches "window" here and
// recurses with "bar/fill". The first child with a matching name decides the result; a later
// sibling of the same name is not tried.
const UiNode* Below(const UiNode& node, std::string_view path) {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const UiNode& c : node.children) {
    if (c.name != head) continue;
    return slash == std::string_view::npos ? &c : Below(c, path.substr(slash + 1));
  }
  return nullptr;
}

// Every keyed label follows a change of language, as the other screens' labels do.
void Localise(GameObject& object, const UiNode& node) {
  if (node.text && !node.text->key.empty()) object.AddComponent<XLocalize>()->Key = node.text->key;
  // Objects and layout nodes are paired by position, so this must run while the built children
  // still stand in layout order.
  for (size_t i = 0; i < node.children.size() && i < object.childCount(); ++i)
    Localise(*object.child(i), node.children[i]);
}

// The text of `key` with {0} replaced by whole seconds.
std::string WithSeconds(const std::string& key, double seconds) {
  std::string text = XLocalization::Get(key);
  // Rounds up, so 4.2 reads as 5. The tiny subtraction keeps floating-point noise from adding a
  // second: 3.0000000004 still gives 3. Negative times become 0.
  std::string n = std::to_string(static_cast<long long>(std::max(0.0, std::ceil(seconds - 1e-9))));
  if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, n);
  return text;
}

// Called every frame, so the object is touched only when its state differs; an empty reference is
// ignored.
void SetShown(const Ref<GameObject>& o, bool shown) {
  if (GameObject* g = o.Get(); g && g->activeSelf() != shown) g->SetActive(shown);
}

void SetText(const Ref<Text>& t, const std::string& text) {
  if (Text* label = t.Get(); label && label->text != text) label->text = text;
}

// Shows child `index` of `parent` alone.
void ShowOnly(GameObject* parent, size_t index) {
  if (!parent) return;
  // An index past the last child hides them all; the callers take a remainder by the child count
  // to stay in range.
  for (size_t i = 0; i < parent->childCount(); ++i) {
    GameObject* c = parent->child(i);
    if (c->activeSelf() != (i == index)) c->SetActive(i == index);
  }
}

template <class T>
Ref<T> Part(GameObject* root, const char* path) {
  GameObject* o = root ? root->Find(path) : nullptr;
  return Ref<T>(o ? o->GetComponent<T>() : nullptr);
}

}  // namespace

// Stops at the first fault. Build dereferences these nodes and values without testing them, so
// whatever it comes to depend on has to be checked here too.
bool AdOverlay::CheckLayout(std::string& error) {
  const UiLayout* layout = UiLayout::Get(kLayout, error);
  if (!layout) return false;
  const std::string file = layout->fileName();
  // Returns false so that a failed check can fill in the message and leave in one statement.
  auto fault = [&](const std::string& what) {
    error = file + ": " + what;
    return false;
  };
  const UiNode* banner = layout->Node("banner");
  const UiNode* card = layout->Node("card");
  if (!banner) return fault("nodes.banner: missing");
  if (!card) return fault("nodes.card: missing");
  struct Need {
    const UiNode* root;
    const char* tree;
    const char* path;
    enum { Any, Picture, Label, Press, Children } kind;
  };
  const Need needs[] = {
      {banner, "banner", "lines", Need::Children},     {banner, "banner", "close", Need::Press},
      {card, "card", "window", Need::Press},           {card, "card", "window/promos", Need::Children},
      {card, "card", "window/bar", Need::Any},         {card, "card", "window/bar/fill", Need::Picture},
      {card, "card", "window/bar/count", Need::Label}, {card, "card", "window/hint", Need::Label},
      {card, "card", "window/wait", Need::Label},      {card, "card", "window/close", Need::Press}};
  for (const Need& n : needs) {
    const UiNode* node = Below(*n.root, n.path);
    std::string where = std::string("nodes.") + n.tree + "." + n.path;
    if (!node) return fault(where + ": missing");
    if (n.kind == Need::Picture && !node->image) return fault(where + ": needs an \"image\"");
    if (n.kind == Need::Label && !node->text) return fault(where + ": needs a \"text\"");
    if (n.kind == Need::Press && !node->button) return fault(where + ": needs a \"button\"");
    if (n.kind == Need::Children && node->children.empty()) return fault(where + ": needs at least one child");
  }
  for (const char* name : {"bannerFirstSeconds", "bannerShowSeconds", "bannerPauseSeconds"}) {
    auto v = layout->Number(name);
    if (!v || *v < 0) return fault(std::string("values.") + name + ": a number of 0 or more");
  }
  // Zero is refused here, unlike the three times above, because SyncBanner divides by this value.
  if (auto v = layout->Number("bannerLineSeconds"); !v || *v <= 0) {
    return fault("values.bannerLineSeconds: a number above 0");
  }
  if (auto v = layout->Vector2("tabletReference"); !v || v->x <= 0 || v->y <= 0) {
    return fault("values.tabletReference: [width, height] above 0");
  }
  return true;
}

AdOverlay* AdOverlay::Create(Engine& engine) {
  std::string error;
  const UiLayout* layout = CheckLayout(error) ? UiLayout::Get(kLayout, error) : nullptr;
  if (!layout) {
    Log::Error("AdOverlay: " + error + "; no ads are drawn");
    return nullptr;
  }
  GameObject* root = engine.CreateObject("AdOverlay", nullptr, false);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = kSortingOrder;
  root->AddComponent<RectTransform>();
  root->AddComponent<GraphicRaycaster>();
  auto* overlay = root->AddComponent<AdOverlay>();
  overlay->canvas_ = Ref<Canvas>(canvas);
  overlay->Build(*layout);
  engine.DontDestroyOnLoad(root);
  // Switched on last, once Build has filled the references that LateUpdate reads.
  root->SetActive(true);
  return overlay;
}

void AdOverlay::Build(const UiLayout& layout) {
  Engine& e = engine();
  GameObject* root = &gameObject();
  const UiNode& bannerNode = *layout.Node("banner");
  const UiNode& cardNode = *layout.Node("card");
  GameObject* banner = UiLayout::Build(e, root, bannerNode);
  GameObject* card = UiLayout::Build(e, root, cardNode);
  Localise(*banner, bannerNode);
  Localise(*card, cardNode);
  // Both start hidden, in step with bannerWasVisible_ being false; the Sync methods bring them up.
  banner->SetActive(false);
  card->SetActive(false);
  banner_ = Ref<GameObject>(banner);
  bannerLines_ = Ref<GameObject>(banner->Find("lines"));
  card_ = Ref<GameObject>(card);
  promos_ = Ref<GameObject>(card->Find("window/promos"));
  bar_ = Ref<GameObject>(card->Find("window/bar"));
  hint_ = Ref<GameObject>(card->Find("window/hint"));
  wait_ = Ref<GameObject>(card->Find("window/wait"));
  close_ = Ref<GameObject>(card->Find("window/close"));
  fill_ = Part<Image>(card, "window/bar/fill");
  count_ = Part<Text>(card, "window/bar/count");
  hintText_ = Part<Text>(card, "window/hint");
  waitText_ = Part<Text>(card, "window/wait");
  // SyncCard moves the countdown bar through fillAmount, which needs the Filled type.
  if (Image* fill = fill_.Get()) fill->type = Image::Type::Filled;

  tabletReference_ = *layout.Vector2("tabletReference");
  bannerFirst_ = *layout.Number("bannerFirstSeconds");
  bannerShow_ = *layout.Number("bannerShowSeconds");
  bannerPause_ = *layout.Number("bannerPauseSeconds");
  bannerLine_ = *layout.Number("bannerLineSeconds");

  // A tap on an ad counts as a click-through; the close buttons do what they say.
  auto countTap = [] {
    // The network is looked up at the tap and not captured, since it may not exist yet when the
    // layer is built.
    if (LocalAdNetwork* net = Network()) net->Tap();
  };
  if (auto* b = banner->GetComponent<Button>()) b->AddListener(countTap);
  if (auto* b = card->Find("window")->GetComponent<Button>()) b->AddListener(countTap);
  if (auto* b = banner->Find("close")->GetComponent<Button>()) {
    b->AddListener([] {
      // The timetable is not touched here: DriveBanner notices that the banner has gone and starts
      // the pause itself.
      SourceBase::Play("ClosePanel");
      // Through the facade, so its adapter knows the banner went.
      if (SDKBinding* f = Facade()) f->HideBanner(kBanner);
    });
  }
  if (auto* b = close_.Get()->GetComponent<Button>()) {
    b->AddListener([] {
      SourceBase::Play("ClosePanel");
      if (LocalAdNetwork* net = Network()) net->CloseCard();
    });
  }
}

void AdOverlay::Awake() { instance = this; }

void AdOverlay::OnDestroy() {
  // Clears the pointer only if it is still this object's, so destroying an older overlay cannot
  // unregister a newer one.
  if (instance == this) instance = nullptr;
}

// Answers from the object as last drawn, not from the network. While visuals are off SyncCard does
// not run, so the answer stays as it was.
bool AdOverlay::cardShown() const {
  GameObject* c = card_.Get();
  return c && c->activeSelf();
}

bool AdOverlay::bannerShown() const {
  GameObject* b = banner_.Get();
  return b && b->activeSelf();
}

// Reads the network directly, so it can be ahead of what cardShown reports.
bool AdOverlay::rewardPending() const {
  LocalAdNetwork* net = Network();
  return net && net->card().format == LocalAdNetwork::Format::Rewarded && !net->card().rewardEarned;
}

std::optional<Vec2> AdOverlay::closePoint() const {
  GameObject* close = close_.Get();
  if (!close || !close->activeInHierarchy()) return std::nullopt;
  auto* rt = close->GetComponent<RectTransform>();
  auto* button = close->GetComponent<Button>();
  if (!rt || !button) return std::nullopt;
  Rect r = rt->ScreenRect();
  Vec2 c{r.x + r.width / 2, r.y + r.height / 2};
  // The hit test must return this very button; if something else takes the tap at its middle,
  // there is no point to offer.
  if (EventSystem::ControlAt(c) != button) return std::nullopt;
  return c;
}

void AdOverlay::LateUpdate() {
  double now = engine().time().unscaledTime();
  // Comes before the visuals check so that the timetable keeps running undrawn, and before
  // SyncBanner so that a banner put up now appears in this frame.
  DriveBanner(now);
  // The rest is what the player sees: a fast run that draws nothing leaves it be.
  if (!engine().visualsShown()) return;
  if (Canvas* c = canvas_.Get()) {
    // The interface's own tablet reference, so the ads keep their size next to the panels.
    bool tablet = ScreenShape::DeviceType(engine().screenWidth(), engine().screenHeight()) == IPhoneDeviceType::IPad;
    c->referenceResolution = tablet ? tabletReference_ : phoneReference_;
  }
  SyncBanner(now);
  SyncCard();
}

// With times of 20, 45 and 120 and the scene entered at 100, the banner is asked for at 120, taken
// down at 165 and due again at 285. bannerOurs_ marks a banner this method put up; one shown by
// other code is never hidden here.
void AdOverlay::DriveBanner(double now) {
  SDKBinding* f = Facade();
  LocalAdNetwork* net = Network();
  if (!f || !net) return;
  // The house banner belongs to the game scene, whose display is up.
  if (!UIManager::manager) {
    if (bannerOurs_ && net->bannerVisible()) f->HideBanner(kBanner);
    bannerOurs_ = false;
    // Back to unset, so the next visit to the game scene waits out the first delay again.
    nextBannerAt_ = -1;
    return;
  }
  if (nextBannerAt_ < 0) nextBannerAt_ = now + bannerFirst_;
  if (bannerOurs_) {
    // Gone by its close button, or time is up.
    if (!net->bannerVisible() || now >= bannerDownAt_) {
      // Skipped when the close button has already taken the banner away; the pause then counts
      // from the frame that notices.
      if (net->bannerVisible()) f->HideBanner(kBanner);
      bannerOurs_ = false;
      nextBannerAt_ = now + bannerPause_;
    }
    return;
  }
  // Another caller's banner holds ours back without moving the due time, so an overdue one follows
  // as soon as that banner goes.
  if (net->bannerVisible() || now < nextBannerAt_) return;
  if (f->ShowBanner(kBanner)) {
    bannerOurs_ = true;
    bannerDownAt_ = now + bannerShow_;
  } else {
    // Before the facade's delayed start there are no switches yet: look again shortly. Banners
    // switched off online are asked for again after a pause.
    nextBannerAt_ = now + (f->additionData ? bannerPause_ : 1.0);
  }
}

void AdOverlay::SyncBanner(double now) {
  LocalAdNetwork* net = Network();
  bool visible = net && net->bannerVisible();
  // Counts the change from hidden to visible, whoever asked for the banner. The count is therefore
  // at least 1 whenever the lines below are chosen, and subtracting 1 cannot wrap round.
  if (visible && !bannerWasVisible_) {
    bannerSince_ = now;
    ++bannersShown_;
  }
  bannerWasVisible_ = visible;
  SetShown(banner_, visible);
  GameObject* lines = bannerLines_.Get();
  if (!visible || !lines || lines->childCount() == 0) return;
  auto turns = static_cast<size_t>(std::max(0.0, now - bannerSince_) / bannerLine_);
  ShowOnly(lines, (bannersShown_ - 1 + turns) % lines->childCount());
}

void AdOverlay::SyncCard() {
  LocalAdNetwork* net = Network();
  using Format = LocalAdNetwork::Format;
  // Stands in when there is no network. The later reads through net rely on a default card having
  // format None, which returns before them.
  const LocalAdNetwork::Card none;
  const LocalAdNetwork::Card& c = net ? net->card() : none;
  int format = static_cast<int>(c.format);
  // A card is new when its format changes or its clock runs backwards: a rewarded card at 12.4
  // seconds followed by one at 0.1 counts as two.
  if (c.format != Format::None && (format != cardFormat_ || c.secondsShown < cardSeconds_)) ++cardsShown_;
  // Stored before the early return, so an empty spell is remembered and the same format after it
  // counts as a new card.
  cardFormat_ = format;
  cardSeconds_ = c.secondsShown;
  SetShown(card_, c.format != Format::None);
  if (c.format == Format::None) return;
  if (GameObject* promos = promos_.Get(); promos && promos->childCount() > 0) {
    ShowOnly(promos, (cardsShown_ - 1) % promos->childCount());
  }
  bool rewarded = c.format == Format::Rewarded;
  SetShown(bar_, rewarded);
  SetShown(hint_, rewarded);
  SetShown(wait_, !rewarded && !c.closeButton);
  SetShown(close_, c.closeButton);
  if (rewarded) {
    double total = net->timings().rewardedSeconds;
    // 7.5 of 30 seconds fills a quarter. A total of 0 gives a full bar instead of a division by
    // zero.
    float share = total > 0 ? static_cast<float>(std::clamp(c.secondsShown / total, 0.0, 1.0)) : 1.0f;
    // An earned reward fills the bar whatever the clock says, so it agrees with the text.
    if (c.rewardEarned) share = 1;
    if (Image* fill = fill_.Get()) fill->fillAmount = share;
    // The Chinese strings are lookup keys for XLocalization. They are looked up every frame, so
    // these labels need no XLocalize component.
    SetText(count_,
            c.rewardEarned ? XLocalization::Get("奖励已到手！") : WithSeconds("{0}秒后获得奖励", c.secondsLeft));
    SetText(hintText_, XLocalization::Get(c.rewardEarned ? "关闭广告，继续经营小店" : "现在关闭将没有奖励"));
  } else if (!c.closeButton) {
    double left = net->timings().interstitialCloseDelaySeconds - c.secondsShown;
    // With a delay of 5 and 3.2 seconds shown, 1.8 is left and reads as 2. The floor of 1 keeps
    // the label from saying 0 while the close button is still absent.
    SetText(waitText_, WithSeconds("{0}秒后可关闭", std::max(1.0, left)));
  }
}

}  // namespace pelvora
