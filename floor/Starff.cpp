/*
 * Runs the making cycle of a counter's staff member, from an order to the paid sale. BeginMading
 * accepts an order and sets isMading; after that the clips drive the cycle, their events reaching
 * PlayMading, ShowIceCream and EndMading through the operation table, with one timed call to
 * PlayEndMading in between. EndMading serves the front guest, pays the counter and clears isMading
 * so the next order can start. UpdateStarffInfo supplies the MadeTime and Profit that the cycle
 * uses.
 */
#include "floor/Starff.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "floor/Guest.h"
#include "floor/Workbench.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"

namespace pelvora {

void Starff::Awake() {
  if (!_workbench) _workbench = GetComponentInParent<Workbench>();
  ani = GetComponent<Animator>();
  // Listening from creation: a counter opened this frame may get an order before the next one.
  EventManager::StartListening(Events::kUpdateStarffInfo, [this](EventInfo* i) { UpdateStarffInfo(i); }, this);
  EventManager::StartListening(Events::kBeginMading, [this](EventInfo* i) { BeginMading(i); }, this);
  if (_workbench) StarffId = _workbench->id;
}

void Starff::Start() {}

void Starff::UpdateStarffInfo(EventInfo*) {
  // While the counter is locked, MadeTime and Profit keep their former values.
  if (!_workbench || _workbench->level <= 0) return;
  MyPlayerManager* p = MyPlayerManager::Instance();
  NumberManager* n = NumberManager::Instance();
  int k = std::clamp(_workbench->commodityId, 0, 5);
  // A kind beyond the list, or one with a negative level, counts as level 0, so L stays within 0
  // to 5 for both tables below.
  int L = static_cast<size_t>(k) < p->CommodityLevel().size() ? std::clamp(p->CommodityLevel()[static_cast<size_t>(k)], 0, 5) : 0;
  const CommodityInfo& kind = n->costUpgradeCommodity(k);
  MadeTime = kind.time[static_cast<size_t>(L)];
  // The cast drops any fraction: a factor of 2.7 would count as 2.
  float factor = static_cast<float>(static_cast<long long>(kind.profit[static_cast<size_t>(L)]));
  Profit = n->costWorkbenchProfit(_workbench->level, _workbench->id) * factor;
  EventManager::TriggerEvent(Events::kGetAvgCoin);
}

Animator* Starff::TableAnimator() {
  if (!_workbench) return nullptr;
  auto stage = static_cast<size_t>(std::clamp(_workbench->Level(), 0, 2));
  return stage < _workbench->makeTableAni.size() ? _workbench->makeTableAni[stage].Get() : nullptr;
}

void Starff::PlayClip(const std::string& clip) {
  if (ani) ani->Play(clip);
}

void Starff::BeginMading(EventInfo* info) {
  // An order that arrives while one is being made is dropped, not queued.
  if (EventInfo::GetInt(info, "StarffId", 0) != StarffId || isMading) return;
  if (Animator* table = TableAnimator()) table->SetTrigger(MyPlayerManager::Instance()->isDouble() ? "Double" : "Run");
  isMading = true;
  PlayClip("StarffBeginMade");
}

void Starff::PlayMading() {
  PlayClip("StarffMading");
  // With MadeTime 5 the end clip is due after 4 seconds, or after 1.5 when doubled (2.5 - 1).
  // Times that would fall below zero become an immediate call.
  double delay = (MyPlayerManager::Instance()->isDouble() ? MadeTime * 0.5 : MadeTime) - 1;
  Invoke("PlayEndMading", std::max(delay, 0.0), [this] { PlayEndMading(); });
}

void Starff::PlayEndMading() {
  if (_workbench && !_workbench->guests.empty()) PlayClip("StarffEndMade");
}

void Starff::ShowIceCream() {
  if (!_workbench) return;
  // The made ice-cream shows for a moment over the counter; a fast run that draws nothing skips
  // it (and the frame that would hide it again).
  GameObject* ice = engine().visualsShown() ? _workbench->iceCreamObj.Get() : nullptr;
  if (ice) {
    ice->SetActive(true);
    const auto& kinds = MyPlayerManager::Instance()->iceCream().item;
    auto k = static_cast<size_t>(_workbench->commodityId);
    if (ice->childCount() > 0 && k < kinds.size()) {
      if (auto* sr = ice->child(0)->GetComponent<SpriteRenderer>()) sr->sprite = kinds[k].Icon;
    }
  }
  SourceBase::Play("MadeEnd");
}

void Starff::EndMading() {
  // The counter's speed-up also clears isMading, so a clip event that comes after it stops here
  // and does not sell a second time.
  if (!isMading || !_workbench) return;
  if (Animator* table = TableAnimator()) table->SetTrigger("Idle");
  auto& queue = _workbench->guests;
  if (!queue.empty()) {
    Guest* front = queue.front();
    front->GetIceCream(_workbench->commodityId);
    front->isWaiting = false;
    front->GuestNumbering = -1;
    front->SetSRLayer(8, true);
    queue.erase(queue.begin());
    // The guests behind keep their old places for half a second, then the counter renumbers them.
    Invoke("DelaySetGuest", 0.5, [this] { DelaySetGuest(); });
  }
  PlayClip("StarffIdle");
  {
    // The guest counted and the sale paid are one commit, as the sale itself is.
    KeyValueStore::Transaction sale(engine().store());
    MyPlayerManager::Instance()->UpdateGuestNum(1);
    _workbench->UpdateCurrentCoin(Profit);
  }
  isMading = false;
}

void Starff::DelaySetGuest() {
  if (_workbench) _workbench->RenumberQueue();
}

namespace {
// Clip files refer to these names, and a controller with an event that names no registered
// operation is refused, so a renamed entry needs the same change in the clips.
const AnimationOperationTable<Starff> kAnimationOperations{
    {"PlayMading", &Starff::PlayMading},
    {"ShowIceCream", &Starff::ShowIceCream},
    {"EndMading", &Starff::EndMading},
    {"PlayEndMading", &Starff::PlayEndMading},
};
}  // namespace

void Starff::OnAnimationEvent(const std::string& function) { kAnimationOperations.Call(*this, function); }

}  // namespace pelvora
