#include "app/Report.h"

#include <nlohmann/json.hpp>

#include "core/MyPlayerManager.h"
#include "floor/Boss.h"
#include "floor/FlyingCat.h"
#include "floor/MapManager.h"
#include "floor/Workbench.h"
#include "platform/Engine.h"

namespace pelvora {

std::string Report::ProgressLine(Engine& engine) {
  nlohmann::ordered_json j;
  MyPlayerManager* p = engine.FindObjectOfType<MyPlayerManager>();
  if (!p || !p->started()) {
    j["error"] = "the progress was not loaded";
    return j.dump();
  }
  j["coins"] = p->coinFloat();
  j["gold"] = p->Gold();
  j["shopLevel"] = p->shopLevel();
  j["shopExp"] = p->shopExp();
  j["shopMaxExp"] = p->shopMaxExp();
  j["avgCoin"] = p->avgCoin();
  j["treasuryLevel"] = p->TreasuryLevel();
  j["courierLevel"] = p->FlyingCarLevel();
  j["securityLevel"] = p->SecurityLevel();
  j["couriers"] = p->FlyCatNum();
  j["counterLevels"] = p->WorkbenchLevel();
  j["kindLevels"] = p->CommodityLevel();
  j["isDouble"] = p->isDouble();
  j["achievements"] = {{"A_allCoin", p->A_allCoin()},       {"A_UnclockWork", p->A_UnclockWork()},
                       {"A_UnclockIce", p->A_UnclockIce()}, {"A_BossLevel", p->A_BossLevel()},
                       {"A_WorkLevel", p->A_WorkLevel()},   {"A_FlyCatLevel", p->A_FlyCatLevel()},
                       {"A_GuestNum", p->A_GuestNum()},     {"A_ClickDoor", p->A_ClickDoor()},
                       {"A_Accelerate", p->A_Accelerate()}, {"A_WatchTime", p->A_WatchTime()}};
  if (MapManager* map = MapManager::instance) {
    nlohmann::ordered_json floor;
    std::vector<float> piles, loads;
    for (Workbench* w : map->workBench) piles.push_back(w->currentCoin);
    for (auto& c : map->starff_FlyingCat) {
      if (FlyingCat* cat = c.Get()) loads.push_back(cat->currentMoney);
    }
    floor["counterPiles"] = piles;
    floor["managerLoad"] = map->starff_boss ? map->starff_boss->money : 0.0f;
    floor["treasury"] = map->starff_Treasury ? map->starff_Treasury->money : 0.0f;
    floor["courierLoads"] = loads;
    j["floor"] = floor;
  }
  j["gameSeconds"] = engine.time().time();
  j["storeWrites"] = engine.store().WriteCount();
  return j.dump();
}

}  // namespace pelvora
