#include "app/FacadeVideoAds.h"

#include "services/facade/SDKBinding.h"

namespace pelvora {
namespace {

// The facade of the running engine, if one has started.
SDKBinding* Facade() { return SDKBinding::alreadyInitial() ? SDKBinding::Instance() : nullptr; }

}  // namespace

bool FacadeVideoAds::PlayVideo(Done done) {
  SDKBinding* f = Facade();
  return f && f->PlayVideo(std::move(done));
}

void FacadeVideoAds::PlayInter() {
  if (SDKBinding* f = Facade()) f->PlayInter(nullptr);
}

bool FacadeVideoAds::IsVideoReady() const {
  SDKBinding* f = Facade();
  return f && f->VideoIsReady();
}

}  // namespace pelvora
