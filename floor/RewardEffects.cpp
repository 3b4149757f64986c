/*
 * Pays out rewards through flying coins and runs the small effects around them. For a burst,
 * ShowNumer sets the reward and the coin count, the animation event MoveToTarget sends each
 * visible coin off in its own Fly routine, and each arrival credits one share. Whatever has not
 * landed when the burst goes or the game quits is paid by PayRest, with settled_ guarding against
 * paying twice. The other classes answer clicks, animation events and timers.
 */
#include "floor/RewardEffects.h"

#include <algorithm>
#include <sstream>

#include "core/MyPlayerManager.h"
#include "core/SourceBase.h"
#include "floor/MapManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora {

// ---- reward burst ----

void burstCoinMove::Start() { engine().Destroy(&gameObject(), 5); }

// Shows the first `num` pictures and counts them in used_. Asking for 5 with 3 pictures and a
// reward of 300 gives used_ = 3 and a share of 100. A picture whose object is gone still counts;
// its share is left to PayRest.
void burstCoinMove::ShowNumer(int num, float reward) {
  _reward = reward;
  _num = static_cast<float>(num);
  used_ = 0;
  for (size_t i = 0; i < child.size(); ++i) {
    bool shown = static_cast<int>(i) < num;
    if (GameObject* c = child[i].Get()) c->SetActive(shown);
    used_ += shown;
  }
  // A burst with no coin to show pays at once, so a claimed reward cannot vanish.
  if (used_ == 0 && reward != 0) {
    Credit(reward);
    settled_ = true;
  }
}

float burstCoinMove::Share() const {
  // Split over the coins really shown: a template with fewer pictures than asked for still pays
  // the whole reward.
  return used_ > 0 ? _reward / static_cast<float>(used_) : 0;
}

// With a reward of 300 over 3 coins and one landed, 200 is still unpaid.
float burstCoinMove::Unpaid() const { return settled_ ? 0 : Share() * static_cast<float>(used_ - paid_); }

void burstCoinMove::Credit(float amount) {
  if (amount == 0) return;
  MyPlayerManager* p = MyPlayerManager::Instance();
  if (isMoney) p->UpdateCoin(amount);
  else p->UpdateGold(amount);
}

namespace {
// These tables map the function names carried by animation events to code, so a name must match
// the one in the clip exactly.
const AnimationOperationTable<burstCoinMove> kBurstOperations{{"MoveToTarget", &burstCoinMove::MoveToTarget}};
const AnimationOperationTable<FeiZhu> kPigOperations{
    {"Remove", [](FeiZhu& pig) { pig.engine().Destroy(&pig.gameObject()); }}};
const AnimationOperationTable<EffectCurrentScript> kEffectOperations{
    {"HideThisObj", &EffectCurrentScript::HideThisObj},
    {"HideParentObj", &EffectCurrentScript::HideParentObj},
};
}  // namespace

void burstCoinMove::OnAnimationEvent(const std::string& function) { kBurstOperations.Call(*this, function); }

void burstCoinMove::MoveToTarget() {
  // The animator is stopped first so that its clip and the Fly routines do not both move the
  // coins.
  if (auto* a = GetComponent<Animator>()) a->SetEnabled(false);
  for (auto& c : child) {
    if (GameObject* coin = c.Get(); coin && coin->activeSelf()) {
      ++flying_;
      StartRoutine("Fly", Fly(c));
    }
  }
}

void burstCoinMove::Update() {
  // Read again each frame, so coins already in flight follow a target that moves with the view or
  // the display.
  if (MapManager::instance) target = MapManager::instance->RewardTarget(isMoney);
}

// Moves one coin at 15 units per second, 0.3 units in a step of 0.02 seconds, and ignores z when
// testing for arrival. The coin is looked up anew each round because it may be destroyed between
// steps.
Routine burstCoinMove::Fly(Ref<GameObject> coin) {
  for (;;) {
    GameObject* c = coin.Get();
    if (!c) co_return;
    Vec3 pos = c->transform().position();
    if ((target.xy() - pos.xy()).Length() < 0.01f) {
      if (!MoneyEndEffect.empty()) {
        if (GameObject* spark = engine().Instantiate(MoneyEndEffect)) {
          spark->transform().SetPosition({pos.x, pos.y, 0});
          engine().Destroy(spark, 2);
        }
      }
      SourceBase::Play("getMoney2");
      // After PayRest a coin may still land, with its spark and sound, but it pays nothing more.
      if (!settled_) {
        ++paid_;
        Credit(Share());
      }
      engine().Destroy(c);
      co_return;
    }
    c->transform().SetPosition(MoveTowards({pos.x, pos.y, 0}, {target.x, target.y, 0}, 15 * engine().time().deltaTime()));
    co_await WaitPhysicsStep();
  }
}

void burstCoinMove::PayRest() {
  if (settled_) return;
  // Must be read before settled_ is set, since Unpaid answers 0 from then on.
  float rest = Unpaid();
  settled_ = true;
  Credit(rest);
}

void burstCoinMove::OnApplicationQuit() { PayRest(); }

void burstCoinMove::OnDestroy() {
  // Coins still under way when the burst goes are paid now; at shutdown the progress may be
  // gone already, and the quit notification has paid them.
  if (engine().tearingDown() || engine().quitRequested()) return;
  PayRest();
}

// ---- flying pig ----

void FeiZhu::OnClick() {
  int outcome = engine().random().Range(0, 3);
  MyPlayerManager* p = MyPlayerManager::Instance();
  // Outcome 0 pays 30 seconds of average income as coins, so an income of 12 gives 360. Outcome 1
  // opens the panel with true, anything else with false; with no panel set, the same coin bonus is
  // paid instead.
  if (outcome == 0) {
    if (MapManager::instance) MapManager::instance->generateCoin(true, 5, p->avgCoin() * 30);
    SourceBase::Play("getOfflineReward");
  } else if (openRewardPanel) {
    openRewardPanel(outcome == 1);
  } else {
    Log::Info("The reward panel is not available; the pig's bonus falls back to coins.");
    if (MapManager::instance) MapManager::instance->generateCoin(true, 5, p->avgCoin() * 30);
  }
  engine().Destroy(&gameObject());
}

void FeiZhu::OnAnimationEvent(const std::string& function) { kPigOperations.Call(*this, function); }

// ---- effects ----

void EffectCurrentScript::OnEnable() {
  // Starts the countdown anew each time the object is enabled. With a time of 0 or less it stays
  // until an animation event hides it.
  if (time > 0) Invoke("HideThisObj", time, [this] { HideThisObj(); });
}

void EffectCurrentScript::HideThisObj() { gameObject().SetActive(false); }

void EffectCurrentScript::HideParentObj() {
  // Puts this object back at its parent's origin before hiding the parent, so the next showing
  // does not begin where the last one ended.
  transform().SetLocalPosition({0, 0, 0});
  if (GameObject* p = gameObject().parent()) p->SetActive(false);
}

void EffectCurrentScript::OnAnimationEvent(const std::string& function) { kEffectOperations.Call(*this, function); }

void SetAniUpdate::Awake() {
  if (auto* a = GetComponent<Animator>()) a->useUnscaledTime = true;
}

void ParticaleAnimator::Awake() {
  lastTime = engine().time().unscaledTime();
  // Our effects are animator clips: those of this object and its children run on real time.
  std::vector<Animator*> animators;
  gameObject().GetComponentsInChildren<Animator>(animators, true);
  for (Animator* a : animators) a->useUnscaledTime = true;
}

void ParticaleAnimator::Update() { lastTime = engine().time().unscaledTime(); }

// Reads text such as "(1, 2.5, 3)" by dropping the brackets and splitting at commas; stof skips
// the leading blanks. Missing or unreadable parts become 0, so "(4,x)" gives (4, 0, 0), and
// anything after the third part is ignored.
Vec3 ParticaleAnimator::Parse(const std::string& name) {
  std::string s;
  for (char ch : name) {
    if (ch != '(' && ch != ')') s += ch;
  }
  std::stringstream ss(s);
  std::string part;
  float v[3] = {0, 0, 0};
  for (int i = 0; i < 3 && std::getline(ss, part, ','); ++i) {
    try {
      v[i] = std::stof(part);
    } catch (...) {
      v[i] = 0;
    }
  }
  return {v[0], v[1], v[2]};
}

}  // namespace pelvora
