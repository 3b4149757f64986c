#pragma once

#include "core/EventName.h"

namespace pelvora {

// Every event the game raises, in one place; who raises and who listens is noted beside each.
namespace Events {

// Hides every panel (game controller).
inline constexpr EventName kCloseMenu{"CloseMenu"};
// Panel refreshes: prices and stats.
inline constexpr EventName kUpdateTreasuryinfo{"UpdateTreasuryinfo"};
inline constexpr EventName kUpdateFlyingCatinfo{"UpdateFlyingCatinfo"};
inline constexpr EventName kUpdateSecurityinfo{"UpdateSecurityinfo"};
// Counter panel; from the upgrade sign with int "id", "level", "typeId".
inline constexpr EventName kUpdateWorkbenchinfo{"UpdateWorkbenchinfo"};
inline constexpr EventName kUpdateAchievementItem{"UpdateAchievementItem"};
inline constexpr EventName kSetShopItemInfo{"SetShopItemInfo"};
// Heads-up display: coins, income and gold; level and experience.
inline constexpr EventName kUpdateUICoin{"UpdateUICoin"};
inline constexpr EventName kUpdateUILevel{"UpdateUILevel"};
// Raised on every coin change; nobody listens.
inline constexpr EventName kSetCoinFloat{"SetCoinFloat"};
// Kind board items.
inline constexpr EventName kUpdateCommodity{"UpdateCommodity"};
// Kind upgrade panel; from the kind board with int "id", "level".
inline constexpr EventName kShowCommodity{"ShowCommodity"};
inline constexpr EventName kShowCommodityPanel{"ShowCommodityPanel"};
// Every kind board item rereads its running upgrade.
inline constexpr EventName kUpdateUpgradeInfo{"UpdateUpgradeInfo"};
// Shop map: labels, hints, capacities and speeds of the facilities.
inline constexpr EventName kSetTreasuryLevel{"SetTreasuryLevel"};
inline constexpr EventName kSetFlyingCarLevel{"SetFlyingCarLevel"};
inline constexpr EventName kSetSecurityLevel{"SetSecurityLevel"};
// Every counter refreshes fully.
inline constexpr EventName kSetWorkbench{"SetWorkbench"};
// Staff recompute making time and profit; then the shop map recomputes the income.
inline constexpr EventName kUpdateStarffInfo{"UpdateStarffInfo"};
inline constexpr EventName kGetAvgCoin{"GetAvgCoin"};
// A guest orders: int "StarffId".
inline constexpr EventName kBeginMading{"BeginMading"};
// The manager collects: int "bossId", float "capacity".
inline constexpr EventName kGetCoinToBoss{"GetCoinToBoss"};
// A counter switches kind: int "workeId", kind "IceCreamType".
inline constexpr EventName kChooseKind{"ChooseKind"};
// The kind chooser opens for a counter: int "workeId", kind "type".
inline constexpr EventName kUpdateIceCreamItem{"UpdateIceCreamItem"};
// The one-finger receiver.
inline constexpr EventName kDisableInput{"DisableInput"};
inline constexpr EventName kEnableInput{"EnableInput"};

}  // namespace Events
}  // namespace pelvora
