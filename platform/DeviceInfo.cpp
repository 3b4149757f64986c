/*
 * Answers questions about the machine: a lasting identifier, names, network state, and a phone
 * that can be simulated. The identifier is read from a file in the data folder, or made and stored
 * there when none is usable. The phone and the network state can be overridden through
 * process-wide variables, the first guarded by a mutex and the second atomic, so setters and
 * queries may run on different threads.
 */
#include "platform/DeviceInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

// -1 means no override; other values are Reachability enumerators.
std::atomic<int> gReachabilityOverride{-1};
std::mutex gPhoneMutex;
// No value means not on a phone, while an empty list means a phone without the queried packages.
std::optional<std::vector<std::string>> gPhone;

std::string NewIdentifier() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    uint32_t v = device();
    // Each 32-bit value gives eight digits, lowest four bits first: 0x1234abcd becomes "dcba4321".
    // Four values make the 32 digits that IsIdentifier demands.
    for (int k = 0; k < 8; ++k) id += kHex[(v >> (k * 4)) & 0x0F];
  }
  return id;
}

// Written beside the target and renamed, so a crash never leaves half an identifier.
bool WriteAtomically(const std::filesystem::path& target, const std::string& text, std::string& error) {
  std::filesystem::path tmp = target;
  tmp += ".tmp";
  {
    // The enclosing block closes the stream before the file is renamed.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    if (!out) {
      error = "cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, target, ec);
  if (ec) {
    // Taken before the remove below, which overwrites ec.
    error = ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

// Capital letters are refused, in line with the lower-case digits NewIdentifier makes.
bool DeviceInfo::IsIdentifier(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string DeviceInfo::UniqueIdentifier(const std::string& dataFolder) {
  // Without a folder nothing is stored, so each call returns a different identifier.
  if (dataFolder.empty()) return NewIdentifier();
  std::filesystem::path file = std::filesystem::path(dataFolder) / kIdentifierFile;
  if (auto text = Resources::ReadFile(file.string())) {
    std::string id = *text;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    // Text that fails the check is replaced by a new identifier below, not repaired.
    if (IsIdentifier(id)) return id;
    Log::Warning("DeviceInfo: " + file.string() + " holds no identifier; a new one is made");
  }
  std::string id = NewIdentifier();
  std::error_code ec;
  // The result is not checked here, because a folder that could not be made shows up as a failed
  // write.
  std::filesystem::create_directories(dataFolder, ec);
  std::string error;
  if (!WriteAtomically(file, id, error)) {
    Log::Error("DeviceInfo: the device identifier cannot be kept in " + file.string() + " (" + error +
               "); it holds for this run only");
  }
  return id;
}

bool DeviceInfo::IsOnDevice() {
  std::lock_guard lock(gPhoneMutex);
  return gPhone.has_value();
}

bool DeviceInfo::IsAppInstalled(const std::string& packageName) {
  std::lock_guard lock(gPhoneMutex);
  if (!gPhone) return false;
  for (const auto& p : *gPhone) {
    if (p == packageName) return true;
  }
  return false;
}

void DeviceInfo::SimulatePhone(std::optional<std::vector<std::string>> installedPackages) {
  std::lock_guard lock(gPhoneMutex);
  gPhone = std::move(installedPackages);
}

std::string DeviceInfo::DeviceName() {
  // One byte is held back and stays zero, since gethostname need not end a name it cuts short.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') return name;
  return "Linux desktop";
}

std::string DeviceInfo::DeviceModel() {
  utsname u{};
  // This is the hardware architecture, such as "x86_64", rather than a product name.
  if (uname(&u) == 0) return u.machine;
  return "unknown";
}

DeviceInfo::Reachability DeviceInfo::NetworkReachability() {
  int forced = gReachabilityOverride.load();
  if (forced >= 0) return static_cast<Reachability>(forced);
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  Reachability r = Reachability::NotReachable;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    unsigned flags = a->ifa_flags;
    // One interface that is up, running and not loopback is enough. This shows a local link, not
    // that the internet answers, and carrier data is reported only through the override.
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) {
      r = Reachability::ViaLocalArea;
      break;
    }
  }
  freeifaddrs(list);
  return r;
}

const char* DeviceInfo::ReachabilityName(Reachability r) {
  switch (r) {
    case Reachability::NotReachable: return "NotReachable";
    case Reachability::ViaCarrierData: return "ReachableViaCarrierDataNetwork";
    case Reachability::ViaLocalArea: return "ReachableViaLocalAreaNetwork";
  }
  // Reached only by a value outside the enumerators, which a cast from int can produce.
  return "NotReachable";
}

void DeviceInfo::SetReachabilityOverride(std::optional<Reachability> r) {
  gReachabilityOverride = r ? static_cast<int>(*r) : -1;
}

}  // namespace pelvora
