/*
 * Abstract contract for a leaderboard service: Initial hands the implementation its SDKUnitInfo,
 * and scores are 64-bit integers addressed by a leaderboard id string.
 */
#pragma once

#include <cstdint>
#include <string>

#include "services/config/SDKUnitInfo.h"

namespace pelvora {

// A leaderboard adapter.
class IGameCenterManager {
 public:
  virtual ~IGameCenterManager() = default;

  virtual const SDKUnitInfo& sdkInfo() const = 0;
  virtual void SetSdkInfo(SDKUnitInfo info) = 0;
  virtual void Initial(SDKUnitInfo info) = 0;
  virtual void ShowLeaderBoard() = 0;
  virtual void SubmitScores(const std::string& LeaderBoardID, int64_t scores) = 0;
};

}  // namespace pelvora
