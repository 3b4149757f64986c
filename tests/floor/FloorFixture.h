#pragma once

#include "core/NumberManager.h"
#include "floor/Boss.h"
#include "floor/FlyingCat.h"
#include "floor/Guest.h"
#include "floor/MapManager.h"
#include "floor/Starff.h"
#include "floor/Workbench.h"
#include "platform/Collider2D.h"
#include "platform/ObjectPool.h"
#include "support/GameFixture.h"

namespace pelvora::testing {

// The game scene with its shop floor; helpers reach into the floor's parts.
class FloorFixture : public GameFixture {
 protected:
  MapManager& map() { return *MapManager::instance; }
  Workbench& counter(int id) { return *map().workBench.at(static_cast<size_t>(id)); }
  Boss& boss() { return *map().starff_boss; }
  Treasury& treasury() { return *map().starff_Treasury; }
  GuestPool& spawner() { return *engine->FindObjectOfType<GuestPool>(); }
  NumberManager& balance() { return *NumberManager::Instance(); }

  // Stops the stream of new guests, for tests that place their own.
  void StopSpawner() { spawner().StopAllRoutines(); }

  // A guest from the pool, placed at a point of the floor.
  Guest* NewGuest(Vec3 at) {
    Guest* g = spawner().TakeGuest();
    g->transform().SetPosition(at);
    return g;
  }

  // Opens counter `id` and gives it enough coins first; returns the counter.
  Workbench& Open(int id) {
    progress().UpdateCoin(counter(id).needCoin);
    counter(id).OnUnclock();
    return counter(id);
  }

  Collider2D& BodyOf(Guest* g) { return *g->GetComponent<Collider2D>(); }

  // Sets the coins exactly, through the progress: adding the difference in single precision may
  // round, spending all and then adding the amount does not.
  void SetCoins(float coins) {
    progress().UpdateCoin(-progress().coinFloat());
    progress().UpdateCoin(coins);
  }
};

}  // namespace pelvora::testing
