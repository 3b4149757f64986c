/*
 * Holds one process-wide settings object, loaded on first use and replaced by Apply. Callers share
 * ownership of a const object, so settings obtained before an Apply stay alive and unchanged.
 */
#include "services/config/SDKData.h"

#include <mutex>

#include "services/util/SecretMask.h"

namespace pelvora {
namespace {

std::mutex gMutex;
std::shared_ptr<const ServicesSettings> gSettings;

void RegisterSecrets(const ServicesSettings& s) {
  for (const auto& secret : s.Secrets()) SecretMask::Register(secret);
}

}  // namespace

std::shared_ptr<const ServicesSettings> SDKData::Settings() {
  std::lock_guard lock(gMutex);
  if (!gSettings) {
    auto loaded = std::make_shared<const ServicesSettings>(ServicesSettings::Load());
    // Registered before the pointer is published, so the masking knows the secrets by the time a
    // caller can read them.
    RegisterSecrets(*loaded);
    gSettings = loaded;
  }
  return gSettings;
}

void SDKData::Apply(ServicesSettings settings) {
  RegisterSecrets(settings);
  auto applied = std::make_shared<const ServicesSettings>(std::move(settings));
  std::lock_guard lock(gMutex);
  gSettings = std::move(applied);
}

std::string SDKData::OtherSetting(std::string_view name) {
  // Keeps the settings alive while `v` points into them, even if Apply swaps gSettings meanwhile.
  auto s = Settings();
  const std::string* v = s->otherKeys.Get(std::string(name));
  return v ? *v : std::string();
}

}  // namespace pelvora
