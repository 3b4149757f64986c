#pragma once

#include <optional>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class Button;
class Canvas;
class Engine;
class GameObject;
class Image;
class Text;
class UiLayout;

// Our own ads on screen, drawn every frame from the local ad network's state, in the window
// and headless alike: the banner strip at the top, and the full-screen card of an interstitial
// (its close button comes after a delay) or of a rewarded video (a countdown to the reward; a
// close before its end gives the reward up). Both promote the game's own features. The layer
// is drawn over the panels and the notice box; while a card shows, its dimmed backdrop takes
// every tap, so none reaches the panels or the floor.
//
// In the game scene it also puts the house banner up now and then through the facade: first
// after `bannerFirstSeconds`, for `bannerShowSeconds`, then again `bannerPauseSeconds` after it
// went (its own close button sends it away early). Layout and timings: resources/ui/Ads.json.
// Lives for the whole run.
class AdOverlay : public Component {
 public:
  // Over the panels (10) and the notice box drawn over them (60).
  static constexpr int kSortingOrder = 100;
  static constexpr const char* kLayout = "Ads";

  static inline AdOverlay* instance = nullptr;

  // Builds the layer, kept across scenes; null (with the fault logged) when the layout is broken.
  static AdOverlay* Create(Engine& engine);
  // Whether the layout file holds everything the layer is built from; false with `error`.
  static bool CheckLayout(std::string& error);

  bool cardShown() const;
  bool bannerShown() const;
  // A rewarded video still counting down: closing now gives its reward up.
  bool rewardPending() const;
  // The middle of the card's close button, when it shows and a tap there reaches it.
  std::optional<Vec2> closePoint() const;

  // After the event system's clicks, so a card asked for in this frame shows in it.
  int ExecutionOrder() const override { return 1000; }
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void Build(const UiLayout& layout);
  void DriveBanner(double now);
  void SyncBanner(double now);
  void SyncCard();

  Ref<Canvas> canvas_;
  Ref<GameObject> banner_, bannerLines_, card_, promos_, bar_, hint_, wait_, close_;
  Ref<Image> fill_;
  Ref<Text> count_, hintText_, waitText_;
  Vec2 phoneReference_{1280, 720}, tabletReference_{930, 600};
  double bannerFirst_ = 20, bannerShow_ = 45, bannerPause_ = 120, bannerLine_ = 6;

  // The house banner's own schedule, on unscaled game time; negative: not yet set.
  double nextBannerAt_ = -1, bannerDownAt_ = 0;
  bool bannerOurs_ = false;
  // When the banner on show came up, and how many times it has; its lines take turns.
  double bannerSince_ = 0;
  bool bannerWasVisible_ = false;
  size_t bannersShown_ = 0;
  // The card on show as last drawn; each new card shows the next promotion.
  int cardFormat_ = 0;
  double cardSeconds_ = 0;
  size_t cardsShown_ = 0;
};

}  // namespace pelvora
