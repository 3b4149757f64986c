/*
 * Keeps one counter's level, looks, kind, queue and takings in step with the store. SetWorkbench
 * is the central refresh: it rereads the level and kind, derives the stage and the prices, and
 * shows either the locked or the working counter. Guests join through the trigger area and leave
 * when the staff's cycle or the Quicken routine serves them; both pay through UpdateCurrentCoin,
 * and GetCoinToBoss takes the money out again. Changes that belong together are grouped in store
 * transactions, and the stage and kind have to be saved before a refresh because the refresh reads
 * them back.
 */
#include "floor/Workbench.h"

#include <algorithm>
#include <cmath>

#include "core/Analytics.h"
#include "core/EventManager.h"
#include "core/Events.h"
#include "core/IceCreamInfo.h"
#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "core/StoredValueRules.h"
#include "core/TutorialFlags.h"
#include "core/XLocalization.h"
#include "floor/Boss.h"
#include "floor/Guest.h"
#include "floor/MapManager.h"
#include "floor/Starff.h"
#include "floor/UpgradeHint.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "floor/Looks.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

const IceCream* KindByType(IceCreamType type) {
  // The last matching entry wins, as the sign's lookup expects.
  const IceCream* found = nullptr;
  for (const auto& item : MyPlayerManager::Instance()->iceCream().item) {
    if (item.type == type) found = &item;
  }
  return found;
}

}  // namespace

void Workbench::Start() {
  MyPlayerManager* p = MyPlayerManager::Instance();
  level = static_cast<size_t>(id) < p->WorkbenchLevel().size() ? p->WorkbenchLevel()[static_cast<size_t>(id)] : 0;
  SetWorkbench(nullptr);
  EventManager::StartListening(Events::kSetWorkbench, [this](EventInfo* i) { SetWorkbench(i); }, this);
  EventManager::StartListening(Events::kGetCoinToBoss, [this](EventInfo* i) { GetCoinToBoss(i); }, this);
  EventManager::StartListening(Events::kChooseKind, [this](EventInfo* i) { ChooseKind(i); }, this);
  if (!starff) starff = GetComponentInChildren<Starff>(true);
  // SetWorkbench above may already have drawn the pile, but with takings of 0. The calls below
  // draw it again from the loaded sum.
  currentCoin = engine().store().GetFloat(StoreKeys::Workbench(id, "CurrentCoin"), 0);
  if (Text* t = txt_CurrentMoney.Get()) t->text = MathUtil::ReadLongNumber(currentCoin);
  // Needed even after SetWorkbench, because SetLevel returns early when the saved stage already
  // fits the level and then sets up no stage objects.
  SetWorkbenchLevel();
  UpdateMoneyObj();
}

// Reads the store on each call and refreshes the cached _level, which TableAnimator here uses
// without a read.
int Workbench::Level() {
  _level = StoredValueRules::Game().ReadInt(engine().store(), StoreKeys::Workbench(id, "Level"), 0);
  return _level;
}

void Workbench::SetLevel(int stage) {
  // SetWorkbench loads _level from the store just before its call, so the animation and the save
  // below happen only when the stage really changes, for example at level 200 with stage 0 saved.
  if (stage == _level) return;
  _level = stage;
  if (GameObject* o = UnclockObj.Get()) {
    if (auto* a = o->GetComponent<Animator>()) a->SetTrigger("Unclock");
  }
  Log::Error("柜台编号:" + std::to_string(id) + "   _level:" + std::to_string(stage));
  // This has to come before SetWorkbenchLevel, which calls Level() and would otherwise bring the
  // old stage back from the store.
  engine().store().SetInt(StoreKeys::Workbench(id, "Level"), stage);
  SetWorkbenchLevel();
}

void Workbench::SetWorkbench(EventInfo*) {
  MyPlayerManager* p = MyPlayerManager::Instance();
  NumberManager* n = NumberManager::Instance();
  auto idx = static_cast<size_t>(id);
  level = idx < p->WorkbenchLevel().size() ? p->WorkbenchLevel()[idx] : 0;
  _level = StoredValueRules::Game().ReadInt(engine().store(), StoreKeys::Workbench(id, "Level"), 0);
  // Levels up to 199 give stage 0, 200 to 399 stage 1, and 400 or more stage 2.
  SetLevel(level >= 400 ? 2 : (level >= 200 ? 1 : 0));

  upgrade1LCoin = n->costWorkbenchCoinAhead(id, level, 1);
  upgrade10Coin = n->costWorkbenchCoinAhead(id, level, 10);
  bool hinted = UpgradeHint::Apply(UpPromat[0], UpPromat[1], p->coinFloat(), upgrade1LCoin, upgrade10Coin);
  if (SpriteRenderer* sr = upgradeRender.Get()) {
    sr->sprite = hinted ? CanUpgrade : CantUpgrade;
    GameObject& g = sr->gameObject();
    if (g.childCount() > 0 && g.child(0)->childCount() > 0) g.child(0)->child(0)->SetActive(hinted);
  }
  if (Text* t = text.Get()) t->text = std::to_string(level) + XLocalization::Get("级");

  commodityId = StoredValueRules::Game().ReadInt(engine().store(), StoreKeys::Workbench(id, "Type"), 0);
  type = static_cast<IceCreamType>(commodityId);
  ShowKindSign();
  if (!starff) starff = GetComponentInChildren<Starff>(true);

  if (level > 0) {
    Looks::Show(dontUnclockObj, false);
    Looks::Show(UnclockObj, true);
    // Level and kind are both current by now, and the staff derives its making time and profit
    // from them.
    if (starff) starff->UpdateStarffInfo(nullptr);
    const auto& data = n->WorkenchData.at(id);
    // At the upper limit there is nothing left to buy, so this undoes what UpgradeHint::Apply may
    // have shown above.
    if (data.UpperLimit <= static_cast<float>(level)) UpgradeHint::Hide(UpPromat[0], UpPromat[1]);
    return;
  }
  needCoin = n->WorkenchData.at(id).unclock;
  if (Text* t = unclockText.Get()) t->text = MathUtil::ReadLongNumber(needCoin);
  Looks::Show(dontUnclockObj, true);
  Looks::Show(UnclockObj, false);
  // The same comparison as in OnUnclock, so the button looks clickable exactly when the price can
  // be paid; an equal amount is enough.
  bool affordable = needCoin <= p->coinFloat();
  if (SpriteRenderer* b = unclockBtn.Get()) b->sprite = affordable ? canClick : cantClick;
  if (Text* t = unclockText.Get()) t->color = affordable ? Color{1, 0, 1, 1} : Color::White();
}

void Workbench::ShowKindSign() {
  SpriteRenderer* sign = spriteRenderer.Get();
  if (!sign) return;
  // A type without an entry leaves the sign's present picture in place.
  if (const IceCream* kind = KindByType(type)) sign->sprite = kind->CounterIcon;
}

void Workbench::SetWorkbenchLevel() {
  int stage = std::clamp(Level(), 0, 2);
  // The takings show on the pile of the current stage; the other stages' piles are hidden.
  MoneyObj.clear();
  for (size_t s = 0; s < moneyParent.size(); ++s) {
    GameObject* parent = moneyParent[s].Get();
    if (!parent) continue;
    bool current = s == static_cast<size_t>(stage);
    parent->SetActive(current);
    if (!current) continue;
    // Child order matters: UpdateMoneyObj fills the pile from the first child onwards.
    for (size_t i = 0; i < parent->childCount(); ++i) MoneyObj.emplace_back(parent->child(i));
  }
  for (size_t i = 0; i < qiantai.size(); ++i) {
    Looks::Show(qiantai[i], false);
    if (i < houtai.size()) Looks::Show(houtai[i], false);
  }
  if (static_cast<size_t>(stage) < qiantai.size()) Looks::Show(qiantai[static_cast<size_t>(stage)], true);
  if (static_cast<size_t>(stage) < houtai.size()) Looks::Show(houtai[static_cast<size_t>(stage)], true);
  // A new stage's pile shows the takings at once.
  UpdateMoneyObj();
}

void Workbench::UpdateMoneyObj() {
  // Whole takings over whole profit, in double precision: amounts beyond the integer range
  // (or not finite, from a damaged save) must not overflow a conversion.
  double n = 0;
  double profit = starff ? std::floor(static_cast<double>(starff->Profit)) : 0;
  double coins = std::floor(static_cast<double>(currentCoin));
  // One pile object stands for one sale's profit: takings of 1050 at a profit of 200.7 give
  // floor(1050 / 200) = 5, so the first five objects show. Without staff, or with a profit below
  // 1, n stays 0 and the pile is hidden.
  if (std::isfinite(coins) && std::isfinite(profit) && coins > 0 && profit >= 1) n = std::floor(coins / profit);
  for (size_t i = 0; i < MoneyObj.size(); ++i) Looks::Show(MoneyObj[i], static_cast<double>(i) < n);
}

void Workbench::UpdateCurrentCoin(float coin) {
  KeyValueStore& store = engine().store();
  // A sale (pile, experience, takings) or a hand-over is one commit with the rest of its transfer.
  KeyValueStore::Transaction change(store);
  // Only a sale is positive. A hand-over comes in with a negative amount and must not add to the
  // totals or give experience.
  if (coin > 0) {
    SourceBase::Play("getMoney1");
    totalPaid += coin;
    store.SetFloat(StoreKeys::kTakingsTotal, store.GetFloat(StoreKeys::kTakingsTotal, 0) + coin);
    if (!obj_Money.empty()) {
      if (GameObject* popup = engine().Instantiate(obj_Money, moneyPos.Get())) {
        if (GameObject* label = popup->Find("Text")) {
          if (auto* t = label->GetComponent<Text>()) t->text = MathUtil::ReadLongNumber(coin);
        }
        engine().Destroy(popup, 1.0);
      }
    }
    MyPlayerManager::Instance()->UpdateExp(coin);
  }
  // The sum changes first, since the pile, the label and the saved value are all taken from it.
  currentCoin += coin;
  UpdateMoneyObj();
  if (Text* t = txt_CurrentMoney.Get()) t->text = MathUtil::ReadLongNumber(currentCoin);
  store.SetFloat(StoreKeys::Workbench(id, "CurrentCoin"), currentCoin);
}

void Workbench::OnUnclock() {
  MyPlayerManager* p = MyPlayerManager::Instance();
  if (needCoin > p->coinFloat()) return;
  SourceBase::Play("Upgrade");
  // The unlock, its price and the counter's first kind are one commit.
  KeyValueStore::Transaction purchase(engine().store());
  if (!p->UpdateWorkbenchLevel(id, 1)) return;  // a damaged save: no purchase, no charge
  p->UpdateCoin(-needCoin);
  Analytics::Current().Unlock("counter", id, needCoin);
  int kind = 0;
  const auto& kinds = p->CommodityLevel();
  // The counter prefers the kind with its own number if that kind's level is 0 or more, otherwise
  // the highest-numbered kind that qualifies. With id 3 and levels 2, 0, -1, -1 the loop passes 3
  // and 2 and settles on 1. If none qualifies, kind 0 remains.
  if (static_cast<size_t>(id) < kinds.size() && kinds[static_cast<size_t>(id)] >= 0) {
    kind = id;
  } else {
    for (int i = static_cast<int>(kinds.size()) - 1; i >= 0; --i) {
      if (kinds[static_cast<size_t>(i)] >= 0) {
        kind = i;
        break;
      }
    }
  }
  Looks::Show(UnclockObj, true);
  Looks::Show(dontUnclockObj, false);
  if (GameObject* o = UnclockObj.Get()) {
    if (auto* a = o->GetComponent<Animator>()) a->SetTrigger("Unclock");
  }
  EventInfo info;
  info.eventInteger["workeId"] = id;
  info.eventIceCreamType["IceCreamType"] = static_cast<IceCreamType>(kind);
  // Called directly while the purchase transaction is open, so the kind is saved with it; its
  // refresh also picks up the new level.
  ChooseKind(&info);
}

void Workbench::ChooseKind(EventInfo* info) {
  // The event goes to every listening counter; one without an id reads as -1 and matches none with
  // a valid number.
  if (EventInfo::GetInt(info, "workeId", -1) != id) return;
  type = EventInfo::GetKind(info, "IceCreamType", IceCreamType::韭菜火炬冰淇淋);
  commodityId = static_cast<int>(type);
  // Saved before the refresh below, which reads the kind back from the store.
  engine().store().SetInt(StoreKeys::Workbench(id, "Type"), commodityId);
  ShowKindSign();
  SetWorkbench(nullptr);
}

void Workbench::OnUpgrade() {
  SourceBase::Play("OpenPanel");
  EventInfo info;
  info.eventInteger["id"] = id;
  info.eventInteger["level"] = level;
  info.eventInteger["typeId"] = static_cast<int>(type);
  EventManager::TriggerEvent(Events::kUpdateWorkbenchinfo, &info);
}

void Workbench::GetCoinToBoss(EventInfo* info) {
  if (EventInfo::GetInt(info, "bossId", -1) != id) return;
  float capacity = EventInfo::GetFloat(info, "capacity", 0);
  // The smaller of the two: a capacity of 300 takes 300 from takings of 500, but only 120 from
  // takings of 120.
  float amount = capacity >= currentCoin ? currentCoin : capacity;
  KeyValueStore::Transaction transfer(engine().store());
  if (MapManager::instance && MapManager::instance->starff_boss) MapManager::instance->starff_boss->GetMoney(amount);
  UpdateCurrentCoin(-amount);
}

void Workbench::ClickWorkbenchSprite() {
  SourceBase::Play("OpenPanel");
  EventManager::TriggerEvent(Events::kCloseMenu);
  EventInfo info;
  info.eventInteger["workeId"] = id;
  info.eventIceCreamType["type"] = type;
  EventManager::TriggerEvent(Events::kUpdateIceCreamItem, &info);
  if (TutorialFlags::isTutorialKind) TutorialFlags::isTutorialKind = false;
}

void Workbench::quickenEnd() {
  SourceBase::Play("btnClick");
  StartRoutine("quicken", Quicken());
}

Animator* Workbench::TableAnimator() {
  auto stage = static_cast<size_t>(std::clamp(_level, 0, 2));
  return stage < makeTableAni.size() ? makeTableAni[stage].Get() : nullptr;
}

Routine Workbench::Quicken() {
  if (guests.empty()) co_return;
  // The front guest may still be walking up. During the wait the staff can serve the queue empty,
  // hence the second check after it, and front is taken only then.
  co_await WaitUntil([this] { return guests.empty() || (guests.front() && guests.front()->isWaiting); });
  if (guests.empty()) co_return;
  Guest* front = guests.front();
  if (starff) starff->PlayClip("StarffIdle");
  if (Animator* a = TableAnimator()) a->SetTrigger("Idle");
  front->GetIceCream(commodityId);
  front->isWaiting = false;
  front->GuestNumbering = -1;
  front->SetSRLayer(8, true);
  guests.erase(guests.begin());
  MyPlayerManager* p = MyPlayerManager::Instance();
  {
    // The guest counted, the sale paid and the speed-up counted are one commit.
    KeyValueStore::Transaction sale(engine().store());
    p->UpdateGuestNum(1);
    UpdateCurrentCoin(starff ? starff->Profit : 0);
    // Frees the staff for the next order, and makes Starff::EndMading ignore an event still to
    // come from the interrupted cycle.
    if (starff) starff->isMading = false;
    p->UpdateAccelerate(1);
  }
  // The same half second as after a normal sale, before the others move up.
  co_await WaitSeconds(0.5);
  RenumberQueue();
}

void Workbench::RenumberQueue() {
  for (size_t i = 0; i < guests.size(); ++i) {
    // A new place may set the guest walking (fast forward: from the frame everyone has reached).
    guests[i]->Sync();
    guests[i]->GuestNumbering = static_cast<int>(i);
    // Each place back adds two layers: 8 for the front, 10 for the next, 26 for the tenth.
    guests[i]->SetSRLayer(8 + 2 * static_cast<int>(i), false);
    guests[i]->Wake();
  }
}

void Workbench::OnTriggerEnter2D(Collider2D& other) {
  if (other.gameObject().tag() != "Guest") return;
  Guest* guest = other.gameObject().GetComponent<Guest>();
  // A guest that steps out of the area and back in keeps its place.
  if (!guest || std::find(guests.begin(), guests.end(), guest) != guests.end()) return;
  // The tenth guest still joins, as the size is 9 then; the eleventh finds 10 and is turned away
  // without entering the queue.
  if (guests.size() > kQueueLimit - 1) {
    guest->CantBuy();
    return;
  }
  guests.push_back(guest);
  // Numbers the whole queue, not just the newcomer, so guests still waiting for the delayed
  // renumbering after a sale get their new places now.
  RenumberQueue();
}

}  // namespace pelvora
