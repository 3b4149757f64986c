#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelvora {

// Device and application facts of the desktop build: a device identifier that survives
// restarts, the device's name, whether the game runs on a phone and whether the network can be
// reached.
class DeviceInfo {
 public:
  // Name of the file in the data folder that keeps the identifier.
  static constexpr const char* kIdentifierFile = "device_id";

  // The device's identifier: 32 lowercase hexadecimal digits, made once at random and kept in
  // `dataFolder`. A missing or damaged file gets a new one. When the folder cannot be written
  // the identifier still holds for this run (logged) and a new one is made at the next start.
  // Empty `dataFolder`: an identifier for this run only.
  static std::string UniqueIdentifier(const std::string& dataFolder);
  // Whether `text` has the form of an identifier made here.
  static bool IsIdentifier(const std::string& text);
  // The machine's host name; "Linux desktop" when it has none.
  static std::string DeviceName();
  // The processor architecture, for reports ("x86_64").
  static std::string DeviceModel();
  // The desktop build never runs on a phone: store apps and intents do not exist here, and
  // both answer false, unless a test simulates a phone.
  static bool IsOnDevice();
  static bool IsAppInstalled(const std::string& packageName);
  // A phone with these apps installed; nullopt ends the simulation.
  static void SimulatePhone(std::optional<std::vector<std::string>> installedPackages);

  enum class Reachability { NotReachable = 0, ViaCarrierData = 1, ViaLocalArea = 2 };
  // ViaLocalArea when a network interface other than loopback is up, else NotReachable.
  static Reachability NetworkReachability();
  static const char* ReachabilityName(Reachability r);
  // Tests decide the answer; nullopt gives the machine's again.
  static void SetReachabilityOverride(std::optional<Reachability> r);
};

}  // namespace pelvora
