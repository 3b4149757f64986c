/*
 * Keeps one device for the whole process and passes each impact to it if present.
 */
#include "platform/Haptics.h"

namespace pelvora {
namespace {

std::shared_ptr<HapticDevice>& Device() {
  // Created at first use, so it is ready even during static initialisation elsewhere.
  static std::shared_ptr<HapticDevice> device;
  return device;
}

}  // namespace

void Haptics::LightImpact() {
  if (auto& d = Device()) d->Rumble(0.35f, 20);
}

bool Haptics::available() { return Device() != nullptr; }

void Haptics::Register(std::shared_ptr<HapticDevice> device) { Device() = std::move(device); }

}  // namespace pelvora
