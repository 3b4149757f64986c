/*
 * Runs the manager's round as one endless coroutine, Circuit, steered by `index`: 0 is the
 * treasury, n is the counter at workBench[n - 1], and -1 means the bag is full. At a counter he
 * waits, then sends an event with his free capacity; takings arrive through GetMoney, which may
 * set -1 while that event is being handled. At the treasury ToTreasury empties the bag. Load and
 * treasury total are written to the store at each change, and Start and Awake read them back.
 */
#include "floor/Boss.h"

#include <algorithm>
#include <cmath>

#include "core/MathUtil.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "floor/MapManager.h"
#include "floor/Stride.h"
#include "floor/Workbench.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

// The physics steps a walker at `speed` takes for `distance` (at least one).
int StepsToCover(float distance, float speed) {
  // The clamp comes before the cast because a speed near zero could give a count too large for an
  // int.
  double moves = Stride::Moves(distance, speed * static_cast<float>(Time::kFixedDeltaTime));
  return static_cast<int>(std::clamp(moves, 1.0, 1e6));
}

Workbench* CounterAtStop(int stop) {
  MapManager* map = MapManager::instance;
  if (!map || stop < 1 || static_cast<size_t>(stop - 1) >= map->workBench.size()) return nullptr;
  return map->workBench[static_cast<size_t>(stop - 1)];
}

void ShowEffect(int stop, bool shown) {
  Workbench* w = CounterAtStop(stop);
  if (!w) return;
  auto stage = static_cast<size_t>(std::clamp(w->Level(), 0, 2));
  if (stage < w->moveToBossEffect.size()) {
    if (GameObject* e = w->moveToBossEffect[stage].Get()) e->SetActive(shown);
  }
}

}  // namespace

void Boss::Start() {
  index = 1;
  if (MapManager::instance) wayPoints = MapManager::instance->bossMoveTarget;
  money = engine().store().GetFloat(StoreKeys::kBossMoney, 0);
  maxMoney = NumberManager::Instance()->costUpgradeTreasury(MyPlayerManager::Instance()->TreasuryLevel(), 1);
  if (gameObject().childCount() > 0) {
    GameObject* first = gameObject().child(0);
    for (size_t i = 0; i < first->childCount(); ++i) moneyObj.emplace_back(first->child(i));
  }
  ShowLoad();
  StartRoutine("Circuit", Circuit());
}

void Boss::Face(bool towardCounters) {
  transform().SetTurnedY(towardCounters);
  if (Text* t = txt_CurrentMoney.Get()) t->transform().SetTurnedY(towardCounters);
}

// Each open counter overwrites the result, so the last open one in the list decides; 0 means none
// is open.
int Boss::LastOpenStop() const {
  MapManager* map = MapManager::instance;
  int last = 0;
  if (!map) return 0;
  for (Workbench* w : map->workBench) {
    if (w->level > 0) last = w->id + 1;
  }
  return last;
}

int Boss::NextStop(int stop) const {
  MapManager* map = MapManager::instance;
  if (!map) return 0;
  // Stop n belongs to list entry n - 1, so starting at n skips the current counter. With entries 0
  // and 2 open, stop 1 leads to stop 3.
  for (size_t i = static_cast<size_t>(stop); i < map->workBench.size(); ++i) {
    if (map->workBench[i]->level > 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

Routine Boss::Circuit() {
  co_await WaitSeconds(1);
  for (;;) {
    if (wayPoints.empty()) {
      // The loop must suspend here too, or it would spin without ever returning control.
      co_await WaitPhysicsStep();
      continue;
    }
    // This turns the -1 of a full bag into the treasury stop.
    if (index < 0 || static_cast<size_t>(index) >= wayPoints.size()) index = 0;
    Vec3 target = wayPoints[static_cast<size_t>(index)];
    Vec3 pos = transform().position();
    if ((target.xy() - pos.xy()).Length() >= 0.01f) {
      Vec3 next = MoveTowards({pos.x, pos.y, 0}, {target.x, target.y, 0}, speed * engine().time().deltaTime());
      transform().SetPosition(next);
      // Fast forward: nothing changes his walk before he arrives, so he sleeps through the steps
      // and walks them in one go.
      co_await WaitPhysicsSteps(engine().fastForward() ? StepsToCover((target.xy() - next.xy()).Length(), speed) : 1);
      continue;
    }
    // Arrived.
    if (index == 0) {
      if (MapManager::instance && MapManager::instance->starff_Treasury) {
        if (Animator* a = MapManager::instance->starff_Treasury->ani.Get()) a->SetTrigger("Open");
      }
      SourceBase::Play("MoneyMove");
    } else if (Workbench* w = CounterAtStop(index); w && w->level > 0) {
      ShowEffect(index, true);
      SourceBase::Play("MoneyMove");
    }
    if (Animator* a = ani.Get()) {
      a->SetBool("Walk", false);
      a->SetBool("Idle", true);
    }
    co_await WaitSeconds(time);
    if (index != 0) {
      // Kept in a local because GetMoney can overwrite index during the event, while the effect to
      // hide still belongs to this stop.
      int stop = index;
      EventInfo info;
      info.eventInteger["bossId"] = stop - 1;
      info.eventFloat["capacity"] = maxMoney - money;
      // Every open counter is visited in id order, also when they were bought out of order;
      // after the highest open one the manager turns back.
      if (stop >= LastOpenStop()) {
        ShowEffect(stop, false);
        EventManager::TriggerEvent(Events::kGetCoinToBoss, &info);
        index = 0;
        Face(false);
      } else {
        EventManager::TriggerEvent(Events::kGetCoinToBoss, &info);
        // Still positive means the bag did not fill up. Otherwise GetMoney has already hidden the
        // effect and turned him round.
        if (index > 0) {
          ShowEffect(stop, false);
          index = NextStop(stop);
        } else {
          index = 0;  // full: straight back to the treasury
        }
      }
    } else {
      ToTreasury();
      Face(true);
      index = NextStop(0);
      // With no counter open he still walks to the first stop and back, so a counter opened
      // meanwhile is found on a later round.
      if (index == 0) index = 1;
    }
    if (Animator* a = ani.Get()) {
      a->SetBool("Idle", false);
      a->SetBool("Walk", true);
    }
  }
}

void Boss::GetMoney(float amount) {
  money += amount;
  if (maxMoney - money <= 0) {
    // The effect is looked up by index, so it is hidden before index becomes -1.
    if (index > 0) ShowEffect(index, false);
    index = -1;
    Face(false);
  }
  ShowLoad();
}

void Boss::ShowLoad() {
  size_t n = moneyObj.size();
  for (size_t i = 0; i < n; ++i) {
    // Coin i needs a load above i equal shares of the capacity. With a capacity of 100 and four
    // coins the limits are 0, 25, 50 and 75, so a load of 60 shows three and an empty bag none.
    if (GameObject* c = moneyObj[i].Get()) c->SetActive(money > (maxMoney / static_cast<float>(n)) * static_cast<float>(i));
  }
  if (Text* t = txt_CurrentMoney.Get()) t->text = MathUtil::ReadLongNumber(money);
  engine().store().SetFloat(StoreKeys::kBossMoney, money);
}

void Boss::ToTreasury() {
  // The hand-over is one commit: after a kill the money is with the manager or in the treasury.
  KeyValueStore::Transaction transfer(engine().store());
  float load = money;
  if (MapManager::instance && MapManager::instance->starff_Treasury) MapManager::instance->starff_Treasury->AddMoney(load);
  // Taking off the whole load brings money to 0, and ShowLoad then hides the coins and stores the
  // empty bag inside the same transaction.
  GetMoney(-load);
}

void Treasury::Awake() {
  money = engine().store().GetFloat(StoreKeys::kTreasuryMoney, 0);
  if (Text* t = txt_CurrentMoney.Get()) t->text = MathUtil::ReadLongNumber(money);
}

void Treasury::AddMoney(float amount) {
  money += amount;
  if (Text* t = txt_CurrentMoney.Get()) t->text = MathUtil::ReadLongNumber(money);
  engine().store().SetFloat(StoreKeys::kTreasuryMoney, money);
}

// Reads the double income state once per call, so it has to be called again when that state
// changes.
void Security::ShowAni() {
  Animator* a = ani.Get();
  if (!a) return;
  if (MyPlayerManager::Instance()->isDouble()) {
    a->SetBool("Idle", false);
    a->SetBool("Double", true);
  } else {
    a->SetBool("Double", false);
    a->SetBool("Idle", true);
  }
}

}  // namespace pelvora
