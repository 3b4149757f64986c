#include "services/util/SecretMask.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace pelvora {
namespace {

std::mutex gMutex;
std::vector<std::string>& Secrets() {
  // Never destroyed: background transfers still mask their log lines while the program ends.
  static auto* secrets = new std::vector<std::string>;
  return *secrets;
}

}  // namespace

void SecretMask::Register(std::string_view secret) {
  if (secret.size() < 6) return;
  std::lock_guard lock(gMutex);
  auto& s = Secrets();
  if (std::find(s.begin(), s.end(), secret) != s.end()) return;
  s.emplace_back(secret);
  // Longer secrets first, so that one containing another is masked whole.
  std::sort(s.begin(), s.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void SecretMask::Clear() {
  std::lock_guard lock(gMutex);
  Secrets().clear();
}

std::string SecretMask::Apply(std::string_view text) {
  std::string out(text);
  std::lock_guard lock(gMutex);
  for (const auto& secret : Secrets()) {
    for (size_t pos = out.find(secret); pos != std::string::npos; pos = out.find(secret, pos + kMask.size())) {
      out.replace(pos, secret.size(), kMask);
    }
  }
  return out;
}

}  // namespace pelvora
