#pragma once

#include "core/VideoAds.h"

namespace pelvora {

// The panels' videos and interstitials through the services facade, when the run started it.
class FacadeVideoAds final : public VideoAds {
 public:
  bool PlayVideo(Done done) override;
  void PlayInter() override;
  bool IsVideoReady() const override;
};

}  // namespace pelvora
