#pragma once

#include "platform/Component.h"

namespace pelvora {

// A reference for integrators: one method per service family, each making sample calls on the
// facade with fixed arguments. No user interface of its own; made only with --dev.
class SDKDemo : public Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  void TaviParams();
  void PurchaseItem();
  void Review();
  void Ads();
  void Share();
  void ShowFeedback();
  void ShowLeaderBoard();
  void Analystic();

  int bannerListener() const { return bannerListener_; }

 private:
  int bannerListener_ = 0;
};

}  // namespace pelvora
