/*
 * Flies couriers between the treasury and the exit and keeps their loads in the store. Start
 * restores the load and launches MoveToPoint, a coroutine that works through wayPoints 0, 1 and 2:
 * point 1 is the treasury stop, while points 0 and 2 pay out whatever is carried. At the stop it
 * starts Loading, and the trip resumes once the conveyor pieces have hidden themselves and
 * isCanMoving is set again. The front sensor uses the same flag to hold a courier behind another,
 * so isWaiting tells a loading stop from a mere blockage.
 */
#include "floor/FlyingCat.h"

#include <algorithm>
#include <cmath>

#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/StoreKeys.h"
#include "floor/Boss.h"
#include "floor/MapManager.h"
#include "floor/Stride.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/ui/Text.h"

namespace pelvora {

int FlyingCat::Slot() const { return MapManager::instance ? MapManager::instance->CourierSlot(this) : -1; }

void FlyingCat::SetLoad(float load) {
  currentMoney = load;
  if (Text* t = txt_CurrentMoney.Get()) t->text = MathUtil::ReadLongNumber(currentMoney);
  int slot = Slot();
  // With no slot (-1) the load lives only in memory and on the label.
  if (slot >= 0) engine().store().SetFloat(StoreKeys::FlyCatMoney(slot), currentMoney);
}

void FlyingCat::Start() {
  Capacity = NumberManager::Instance()->costUpgradeFlying(MyPlayerManager::Instance()->FlyingCarLevel(), 1);
  index = 0;
  isCanMoving = true;
  if (MapManager* map = MapManager::instance) {
    wayPoints = map->FlyingMoveTarget;
    TrackMoney = map->TrackMoney;
  }
  int slot = Slot();
  // A load restored here is credited when the courier reaches point 0, before it heads for the
  // treasury.
  if (slot >= 0) currentMoney = engine().store().GetFloat(StoreKeys::FlyCatMoney(slot), 0);
  if (Text* t = txt_CurrentMoney.Get()) t->text = MathUtil::ReadLongNumber(currentMoney);
  if (GameObject* m = CarMoney.Get()) m->SetActive(currentMoney > 0);
  StartMoving();
}

void FlyingCat::StartMoving() { StartRoutine("MoveToPoint", MoveToPoint()); }

int FlyingCat::StepsAhead(Vec3 from, Vec3 target) {
  // After a step that reaches a contact, one step more: that step's physics tells the sensor.
  if (contactAhead_) {
    contactAhead_ = false;
    return 1;
  }
  Vec2 d = target.xy() - from.xy();
  float dist = d.Length();
  float step = moveSpeed * static_cast<float>(Time::kFixedDeltaTime);
  if (dist < Stride::kArrived || step <= 0) return 1;
  // At least one step, so the caller always waits; the upper bound keeps the cast to int in range.
  int arrive = static_cast<int>(std::clamp(Stride::Moves(dist, step), 1.0, 1e6));
  // The physics sees another courier where it stood when it last moved: while one flies too,
  // look again every few steps so that neither flies through the other.
  if (MapManager* map = MapManager::instance) {
    for (const auto& c : map->starff_FlyingCat) {
      FlyingCat* other = c.Get();
      if (other && other != this && other->isCanMoving && !other->isWaiting) arrive = std::min(arrive, kStepsWhileOthersFly);
    }
  }
  // The vector is the shift per physics step. With arrive = 40 and a contact change after 12
  // steps, it returns 12 and sets contactAhead_, so the next call returns 1.
  int contact = engine().physics().StepsUntilContactChange(gameObject(), d * (step / dist), arrive);
  if (contact < arrive) {
    contactAhead_ = true;
    return contact;
  }
  return arrive;
}

void FlyingCat::Update() {
  if (MyPlayerManager::devShortcuts && engine().input().GetKeyDown("B")) {
    StartRoutine("StartLoadingMoney", Loading());
  }
}

Routine FlyingCat::MoveToPoint() {
  if (Animator* a = ani.Get()) a->SetTrigger("Run");
  MapManager* map = MapManager::instance;
  for (;;) {
    if (!isCanMoving) {
      co_await WaitUntil([this] { return isCanMoving; });
      // Only a loading stop moves money; a courier released by its sensor skips this and flies on.
      if (isWaiting) {
        Treasury* treasury = map ? map->starff_Treasury : nullptr;
        float stock = treasury ? treasury->money : 0;
        KeyValueStore::Transaction transfer(engine().store());
        // Capacity 100 and stock 250 load 100 and debit 100; stock 80 is taken whole.
        if (Capacity >= stock) {
          SetLoad(currentMoney + stock);
          if (treasury) treasury->AddMoney(-stock);
        } else {
          SetLoad(Capacity);
          if (treasury) treasury->AddMoney(-Capacity);
        }
        isWaiting = false;
        if (map && map->chuansongdaiAni) map->chuansongdaiAni->speed = 1;
      }
      // index is kept, so the new routine plays "Run" and heads for the same point.
      StartMoving();
      co_return;
    }
    if (wayPoints.size() < 3) {
      co_await WaitPhysicsStep();
      continue;
    }
    Vec3 target = wayPoints[static_cast<size_t>(std::clamp(index, 0, 2))];
    Vec3 pos = transform().position();
    if ((target.xy() - pos.xy()).Length() >= 0.01f) {
      int steps = 1;
      if (isCanMoving) {
        Vec3 next = MoveTowards({pos.x, pos.y, 0}, {target.x, target.y, 0}, moveSpeed * engine().time().deltaTime());
        transform().SetPosition(next);
        if (engine().fastForward()) steps = StepsAhead(next, target);
      }
      co_await WaitPhysicsSteps(steps);
      continue;
    }
    int old = index;
    index = old + 1;
    if (old == 1) {
      isCanMoving = false;
      if (Animator* a = ani.Get()) a->SetTrigger("Idle");
      Treasury* treasury = map ? map->starff_Treasury : nullptr;
      if (treasury && treasury->money <= 0) {
        if (GameObject* sign = treasury->TresuryNullEffect.Get()) sign->SetActive(true);
        co_await WaitUntil([treasury] { return treasury->money > 0; });
        if (GameObject* sign = treasury->TresuryNullEffect.Get()) sign->SetActive(false);
      }
      isWaiting = true;
      StartRoutine("StartLoadingMoney", Loading());
    } else {
      {
        // Crediting the load and emptying the car are one commit, so a kill cannot pay it twice.
        KeyValueStore::Transaction delivery(engine().store());
        // Must come before SetLoad(0), which clears the amount being credited.
        MyPlayerManager::Instance()->UpdateCoin(currentMoney);
        SetLoad(0);
      }
      if (GameObject* m = CarMoney.Get()) m->SetActive(false);
      if (old >= 2 && map && map->starff_FlyingCat.size() > 1) {
        // At the exit, index is 3 during this wait. It ends when one of the first two couriers is
        // loading, which spaces the couriers out.
        co_await WaitUntil([map] {
          for (size_t i = 0; i < 2 && i < map->starff_FlyingCat.size(); ++i) {
            if (FlyingCat* c = map->starff_FlyingCat[i].Get(); c && c->isWaiting) return true;
          }
          return false;
        });
      }
      // Later laps restart at point 0 but aim straight for point 1, so the payout at point 0
      // happens only on the first lap.
      index = 1;
      transform().SetPosition(wayPoints[0]);
    }
    co_await WaitPhysicsStep();
  }
}

Routine FlyingCat::ShowPiece(Delay* piece, float delay) {
  co_await WaitSeconds(delay);
  piece->gameObject().SetActive(true);
}

Routine FlyingCat::Loading() {
  MoneyIsMoving = true;
  MapManager* map = MapManager::instance;
  if (map && map->chuansongdaiAni) map->chuansongdaiAni->speed = 2;
  for (size_t i = 0; i < TrackMoney.size(); ++i) {
    Delay* piece = TrackMoney[i];
    // The pieces come from the map's shared list, so each must be pointed at the courier now
    // loading, or EndMove would release another one.
    piece->cat = this;
    StartRoutine("ShowPiece" + std::to_string(i), ShowPiece(piece, piece->delayTime));
  }
  co_await WaitSeconds(2.5);
  if (GameObject* m = CarMoney.Get()) m->SetActive(true);
  co_await WaitSeconds(5);
  MoneyIsMoving = false;
  // Without conveyor pieces nothing would ever end the wait; the show is over now.
  if (TrackMoney.empty()) isCanMoving = true;
}

void FlyingCat::LoadingMoney(bool isBegin) {
  if (GameObject* m = CarMoney.Get()) m->SetActive(isBegin);
  for (size_t i = 0; i < TrackMoney.size(); ++i) {
    Delay* piece = TrackMoney[i];
    if (isBegin) {
      StartRoutine("ShowPiece" + std::to_string(i), ShowPiece(piece, piece->delayTime));
    } else {
      piece->gameObject().SetActive(false);
    }
  }
}

namespace {
const AnimationOperationTable<Delay> kDelayOperations{{"EndMove", &Delay::EndMove}};
}  // namespace

void Delay::OnAnimationEvent(const std::string& function) { kDelayOperations.Call(*this, function); }

// While MoneyIsMoving holds, for the first 7.5 seconds of the show, pieces keep looping. After
// that each hides at the end of its pass, and the one that finds no other piece active releases
// the courier: of three pieces, the first two to finish return early.
void Delay::EndMove() {
  if (!cat || cat->MoneyIsMoving) return;
  gameObject().SetActive(false);
  for (Delay* piece : cat->TrackMoney) {
    if (piece->gameObject().activeSelf()) return;
  }
  cat->isCanMoving = true;
}

void FlyCatForward::OnTriggerEnter2D(Collider2D& other) {
  if (!flycat || other.gameObject().tag() != "FlyCat") return;
  auto* ahead = other.gameObject().GetComponent<FlyingCat>();
  if (!ahead || ahead == flycat) return;
  // Two couriers whose sensors touch each other would both wait forever; the one that stopped
  // first keeps waiting and the other flies on.
  if (ahead->blockedBy == flycat) return;
  flycat->blockedBy = ahead;
  flycat->isCanMoving = false;
}

void FlyCatForward::OnTriggerExit2D(Collider2D& other) {
  if (!flycat || other.gameObject().tag() != "FlyCat") return;
  auto* ahead = other.gameObject().GetComponent<FlyingCat>();
  // Only the latest blocker's exit releases the courier: if it touched one courier and then a
  // second, the first one leaving changes nothing.
  if (!ahead || ahead != flycat->blockedBy) return;
  flycat->blockedBy = nullptr;
  flycat->isCanMoving = true;
}

}  // namespace pelvora
