/*
 * Draws the kind upgrade panel from the player's levels, the number tables and the key-value
 * store, and turns its buttons into changes of that stored state. Refresh is the hub: panel
 * events, a start, a promotion and a completion go through it, and it chooses between the start
 * button and the countdown. Update ticks the countdown from UpgradeEndTime and calls Complete once
 * it has run out. Gold and videos both work by moving the stored end earlier, so a shortened
 * upgrade finishes by the same path as one that ran its full time.
 */
#include "screens/UpgradeCommodity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/GameManager.h"
#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "core/TutorialFlags.h"
#include "core/VideoAds.h"
#include "core/XLocalization.h"
#include "floor/CommodityItem.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/CountUpText.h"
#include "screens/UiParts.h"

namespace pelvora {
namespace {

void SetShown(Ref<GameObject>& o, bool shown) {
  if (GameObject* g = o.Get()) g->SetActive(shown);
}

void SetText(Ref<Text>& t, const std::string& text) { CountUpText::Show(t.Get(), text); }

// Up to seven significant digits with trailing zeros dropped, so 2.5f reads "2.5" and 3.0f reads
// "3".
std::string General(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
  return buf;
}

// A moment as it is stored: whole seconds.
LocalDateTime Whole(LocalDateTime t) { return *LocalDateTime::Parse(t.ToText()); }

// -1 stands for no upgrade running. Kind 0 is a real kind, so callers test the sign, not zero.
int Running(KeyValueStore& s) { return s.GetInt(StoreKeys::kCommodityIsUpgrade, -1); }

}  // namespace

// A missing part does not stop the lookups; `parts` keeps the first fault and the result reports
// it at the end.
bool UpgradeCommodity::Bind(UiParts& parts) {
  _name = parts.Get<Text>("window/name", "a text");
  _icon = parts.Get<Image>("window/icon", "an image");
  _profit = parts.Get<Text>("window/rows/profit/now", "a text");
  _nextProfit = parts.Get<Text>("window/rows/profit/next", "a text");
  _madeTime = parts.Get<Text>("window/rows/made/value", "a text");
  _UpgradeTime = parts.Get<Text>("window/rows/time/value", "a text");
  _UpgradeBtn = parts.Object("window/start");
  _UpgradeNeedCoin = parts.Get<Text>("window/start/price", "a text");
  _PromoteBtn = parts.Object("window/promote");
  _PromoteNeed = parts.Get<Text>("window/promote/price", "a text");
  AccelerateImage = parts.Get<Image>("window/promote", "an image");
  _VideoBtn = parts.Object("window/video");
  _MaxBtn = parts.Object("window/max");
  _level.clear();
  for (int i = 0; i < 5; ++i) {
    std::string pip = "window/pips/pip" + std::to_string(i) + "/lit";
    _level.emplace_back(parts.Object(pip));
    // Looked up only so that a layout without the flash fails here; Refresh reaches it as child 0
    // of the pip.
    parts.Object(pip + "/flash");
  }
  if (auto* b = parts.Get<Button>("window/start", "a button")) {
    b->AddListener([this] { OnUpgrade(); });
    // The sprite the layout gives the start button is its affordable look. Without a disabled
    // sprite both looks are the same.
    if (Image* img = b->GetComponent<Image>()) canBuy = img->sprite;
    cantBuy = b->disabledSprite.empty() ? canBuy : b->disabledSprite;
  }
  if (auto* b = parts.Get<Button>("window/promote", "a button")) b->AddListener([this] { OnPromote(); });
  if (auto* b = parts.Get<Button>("window/video", "a button")) b->AddListener([this] { OnWatchVideo(); });
  if (auto* b = parts.Get<Button>("window/close", "a button")) b->AddListener([this] { OnClose(); });
  return parts.ok();
}

void UpgradeCommodity::Loading() {
  EventManager::StartListening(Events::kShowCommodity, [this](EventInfo* i) { ShowCommodity(i); }, this);
  EventManager::StartListening(Events::kShowCommodityPanel, [this](EventInfo* i) { ShowCommodityPanel(i); }, this);
  // Coins and the running upgrade change what the buttons offer while the panel shows.
  auto refreshShown = [this](EventInfo*) {
    // A hidden panel can skip this, because ShowCommodityPanel refreshes when it opens.
    if (gameObject().activeSelf()) Refresh();
  };
  EventManager::StartListening(Events::kUpdateCommodity, refreshShown, this);
  EventManager::StartListening(Events::kUpdateUpgradeInfo, refreshShown, this);
}

void UpgradeCommodity::ShowCommodityPanel(EventInfo*) {
  gameObject().SetActive(true);
  Refresh();
}

// Chooses the kind without showing the panel; the current id and level are the fallbacks for the
// record's fields.
void UpgradeCommodity::ShowCommodity(EventInfo* info) {
  id = EventInfo::GetInt(info, "id", id);
  level = EventInfo::GetInt(info, "level", level);
  Refresh();
}

// Each started 300 seconds cost one bar: 600 seconds give 2, 601 give 3. The tiny subtraction
// keeps rounding noise just above a whole number from adding a bar.
int UpgradeCommodity::GoldPrice(double secondsLeft) {
  // Computed on seconds, so ten minutes are exactly two bars.
  double bars = std::ceil(secondsLeft / 300.0 - 1e-9);
  // Written as a negation so that a NaN also ends up at one bar, like zero and negative times.
  if (!(bars >= 1)) return 1;
  // The limit keeps the cast within the range of int.
  return bars > 1e9 ? 1000000000 : static_cast<int>(bars);
}

std::string UpgradeCommodity::CountdownText(double secondsLeft) {
  auto whole = static_cast<long long>(std::floor(std::max(0.0, secondsLeft)));
  // Hours wrap at 24: 90061 seconds, a day and 1h 1m 1s, read "01h:01m:01s".
  long long h = whole / 3600 % 24, m = whole % 3600 / 60, s = whole % 60;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lldh:%02lldm:%02llds", h, m, s);
  return buf;
}

std::string UpgradeCommodity::Duration() const {
  // UpgradeTime is in minutes while the formatter is given whole seconds as text: 1.5 minutes
  // become "90".
  return NumberManager::formatDateTime(std::to_string(std::llround(static_cast<double>(UpgradeTime) * 60)));
}

// Re-reads everything the panel shows and overwrites the public state fields, so values set in
// them from outside last only until the next call, except for id.
void UpgradeCommodity::Refresh() {
  MyPlayerManager* p = MyPlayerManager::Instance();
  KeyValueStore& s = engine().store();
  const auto& levels = p->CommodityLevel();
  bool known = id >= 0 && static_cast<size_t>(id) < levels.size();
  // A kind outside the level list gets -1, which lights no pip and hides the start button.
  level = known ? levels[static_cast<size_t>(id)] : -1;
  const CommodityInfo& c = NumberManager::Instance()->costUpgradeCommodity(id);
  // The clamp keeps the table indexes within 0 to 5 even for level -1. At level 5 the next index
  // stays 5, so both profit figures are equal.
  auto L = static_cast<size_t>(std::clamp(level, 0, 5));
  size_t next = std::min<size_t>(L + 1, 5);
  // Price and duration belong to the level being bought, profit and making time to the current
  // one: at level 2 the price is coin[3] and the time per piece is time[2].
  needCoin = c.coin[next];
  nowProfit = c.profit[L];
  nextProfit = c.profit[next];
  madeTime = c.time[L];
  UpgradeTime = c.UpgradeTime[next];

  // A level reached while this kind shows flashes its pip, whichever watcher completed it.
  bool reached = gameObject().activeSelf() && shownId_ == id && shownLevel_ >= 0 && level > shownLevel_;
  for (size_t i = 0; i < _level.size(); ++i) SetShown(_level[i], static_cast<int>(i) < level);
  // Level n lights pips 0 to n-1, so reaching level 3 flashes pip 2.
  if (reached && level >= 1 && static_cast<size_t>(level - 1) < _level.size()) {
    GameObject* pip = _level[static_cast<size_t>(level - 1)].Get();
    if (GameObject* flash = pip ? pip->child(0) : nullptr) {
      // Switched off first, so a flash still active from an earlier level counts as shown anew.
      flash->SetActive(false);
      flash->SetActive(true);
    }
  }
  // Stored after the comparison above, which needs the values of the previous draw. A change of
  // kind therefore never flashes a pip.
  shownId_ = id;
  shownLevel_ = level;

  SetText(_UpgradeNeedCoin, MathUtil::ReadLongNumber(needCoin));
  if (const IceCream* kind = p->iceCream().GetItemByKind(static_cast<IceCreamType>(std::clamp(id, 0, 5)))) {
    if (Image* icon = _icon.Get()) icon->sprite = kind->CommodityIcon;
    SetText(_name, XLocalization::Get(kind->name));
  }
  SetText(_profit, MathUtil::ReadLongNumber(nowProfit));
  SetText(_nextProfit, MathUtil::ReadLongNumber(nextProfit));
  SetText(_madeTime, XLocalization::Get("制作一支需要") + General(madeTime) + XLocalization::Get("秒"));

  int running = Running(s);
  // This flag gates Update, OnPromote and OnWatchVideo; with another kind running they do nothing
  // here.
  isUpgrade = known && running == id;
  if (isUpgrade) {
    UpgradeEndTime = CommodityItem::RunningEnd(s, id, engine().Now(), UpgradeTime);
    SetShown(_UpgradeBtn, false);
    SetShown(_PromoteBtn, true);
    SetShown(_VideoBtn, true);
    // Drawn at once, so the text and the gold price are right before the next Update.
    ShowCountdown(UpgradeEndTime.SecondsSince(engine().Now()));
  } else {
    SetText(_UpgradeTime, Duration());
    SetShown(_PromoteBtn, false);
    SetShown(_VideoBtn, false);
    // Another kind upgrading, or a kind not unlocked: nothing to start here.
    bool startable = running < 0 && level >= 0;
    SetShown(_UpgradeBtn, startable);
    if (startable) {
      // A price above the coins leaves the button visible but not clickable, with its other
      // sprite.
      bool affordable = needCoin <= p->coinFloat();
      if (GameObject* start = _UpgradeBtn.Get()) {
        if (auto* b = start->GetComponent<Button>()) b->interactable = affordable;
        if (auto* img = start->GetComponent<Image>()) img->sprite = affordable ? canBuy : cantBuy;
      }
    }
  }
  // Runs last because it overrides whichever buttons the branches above have shown.
  bool atMax = level > 4;
  SetShown(_MaxBtn, atMax);
  if (atMax) {
    SetShown(_UpgradeBtn, false);
    SetShown(_PromoteBtn, false);
    SetShown(_VideoBtn, false);
  }
}

// Called on each Update of a running upgrade, since the gold price drops as time passes and with
// it the look of the promote button may change.
void UpgradeCommodity::ShowCountdown(double secondsLeft) {
  SetText(_UpgradeTime, CountdownText(secondsLeft));
  needGold = static_cast<float>(GoldPrice(secondsLeft));
  SetText(_PromoteNeed, std::to_string(static_cast<int>(needGold)) + XLocalization::Get("完成"));
  if (Image* img = AccelerateImage.Get()) {
    img->sprite = needGold <= MyPlayerManager::Instance()->Gold() ? canAccelerate : cantAccelerate;
  }
}

void UpgradeCommodity::Update() {
  if (!isUpgrade) return;
  double left = UpgradeEndTime.SecondsSince(engine().Now());
  if (left > 0) {
    ShowCountdown(left);
    return;
  }
  // Complete clears isUpgrade, so later frames return at the top unless Refresh finds this kind
  // still marked as running.
  Complete();
}

void UpgradeCommodity::Complete() {
  isUpgrade = false;
  // The kind's board item may have completed it already; then the mark no longer names this
  // kind and there is only the refresh.
  if (MyPlayerManager::Instance()->FinishKindUpgrade(id)) Log::Info("The kind upgrade panel completed kind " + std::to_string(id) + ".");
  Refresh();
}

void UpgradeCommodity::OnUpgrade() {
  SourceBase::Play("btnClick");
  // Brings level, price and duration up to date before the checks below rely on them.
  Refresh();
  MyPlayerManager* p = MyPlayerManager::Instance();
  KeyValueStore& s = engine().store();
  // Only levels 0 to 4 have a next level; -1 is a kind without an entry.
  if (level < 0 || level >= 5) {
    Log::Warning("UpgradeCommodity: kind " + std::to_string(id) + " is at level " + std::to_string(level) +
                 "; there is no upgrade to start.");
    return;
  }
  if (int running = Running(s); running >= 0) {
    Log::Warning("UpgradeCommodity: kind " + std::to_string(running) + " is upgrading; kind " + std::to_string(id) +
                 " waits.");
    return;
  }
  if (needCoin > p->coinFloat()) return;
  // Rounded to the stored form, so the end kept in memory equals the one read back later.
  LocalDateTime end = Whole(engine().Now().AddSeconds(static_cast<double>(UpgradeTime) * 60));
  // The coins and the running upgrade are one commit.
  if (!p->Purchase(needCoin, [&] { return p->StartKindUpgrade(id, end); })) return;
  UpgradeEndTime = end;
  Refresh();
  TutorialFlags::isTutorial = false;
}

void UpgradeCommodity::OnPromote() {
  SourceBase::Play("btnClick");
  if (!isUpgrade) return;
  MyPlayerManager* p = MyPlayerManager::Instance();
  LocalDateTime now = Whole(engine().Now());
  // Priced from the clock at the click, not from the label: a label drawn at 601 seconds says 3,
  // but a click at 600 pays 2.
  int price = GoldPrice(UpgradeEndTime.SecondsSince(engine().Now()));
  needGold = static_cast<float>(price);
  if (needGold > p->Gold()) return;
  KeyValueStore& s = engine().store();
  {
    // The bars and the moved end are one commit; the countdown completes on the next frame.
    KeyValueStore::Transaction promote(s);
    p->UpdateGold(-needGold);
    s.SetString(StoreKeys::CommodityEndUpgradeTime(id), now.ToText());
  }
  // With the end set to now, Update finds no time left. Refresh comes after the transaction block
  // has closed, so it works on the committed end.
  UpgradeEndTime = now;
  Refresh();
}

// The button stays visible and merely stops taking clicks while a video is pending.
void UpgradeCommodity::LockVideo(bool locked) {
  if (GameObject* v = _VideoBtn.Get()) {
    if (auto* b = v->GetComponent<Button>()) b->interactable = !locked;
  }
}

void UpgradeCommodity::OnWatchVideo() {
  SourceBase::Play("btnClick");
  if (!isUpgrade || videoPending_) return;
  GameManager::SetSoundMute(true);
  videoPending_ = true;
  LockVideo(true);
  // Each attempt has its own number, by which Answer tells the current video from an earlier one.
  uint64_t ticket = ++ticket_;
  // Kept by value, because the panel may be showing another kind when the answer comes.
  int kind = id;
  // The panel may be gone by the time the video ends; the callback then just turns the sound back
  // on.
  Ref<UpgradeCommodity> self(this);
  // The pending flag and ticket are set before this call, so an answer arriving during it is
  // already recognised.
  bool started = VideoAds::Current().PlayVideo([self, ticket, kind](bool ok) {
    if (UpgradeCommodity* panel = self.Get()) panel->Answer(ticket, kind, ok);
    else GameManager::SetSoundMute(false);
  });
  if (!started) {
    videoPending_ = false;
    // Moves past the failed attempt's ticket, so a late callback from it is ignored.
    ++ticket_;
    LockVideo(false);
    GameManager::SetSoundMute(false);
    TutorialFlags::showPromat(XLocalization::Get("视频加载失败。"));
  }
}

void UpgradeCommodity::VideoCallBack(bool isSunccess) {
  // This entry carries no ticket or kind, so it answers the pending video for the kind now shown.
  if (videoPending_) Answer(ticket_, id, isSunccess);
}

void UpgradeCommodity::Answer(uint64_t ticket, int kind, bool isSuccess) {
  // Comes before the checks, so an outdated answer does not leave the game muted.
  GameManager::SetSoundMute(false);
  if (!videoPending_ || ticket != ticket_) return;
  videoPending_ = false;
  // Uses up the ticket: a repeated callback for this video fails the check even when another video
  // is pending.
  ++ticket_;
  LockVideo(false);
  if (!isSuccess) return;
  KeyValueStore& s = engine().store();
  // The upgrade the video was for may have finished while it played: nothing left to cut.
  if (Running(s) != kind) {
    Log::Info("The video's cut finds kind " + std::to_string(kind) + " no longer upgrading.");
    return;
  }
  LocalDateTime now = engine().Now();
  const auto& levels = MyPlayerManager::Instance()->CommodityLevel();
  int kindLevel = static_cast<size_t>(kind) < levels.size() ? levels[static_cast<size_t>(kind)] : 0;
  LocalDateTime end = CommodityItem::RunningEnd(s, kind, now, CommodityItem::UpgradeMinutes(kind, kindLevel));
  // With 45 minutes left, 15 remain. With 10 left the end lies 20 minutes in the past, which
  // Update treats as run out.
  end = end.AddSeconds(-kVideoCutMinutes * 60);
  s.SetString(StoreKeys::CommodityEndUpgradeTime(kind), end.ToText());
  // UpgradeEndTime belongs to the kind on display, so a cut for another kind goes to the store
  // alone.
  if (kind == id) UpgradeEndTime = *LocalDateTime::Parse(end.ToText());
  // The board items read the new end at once, as on every other change of the upgrade.
  EventManager::TriggerEvent(Events::kUpdateUpgradeInfo);
}

void UpgradeCommodity::OnClose() {
  SourceBase::Play("ClosePanel");
  // Closing leaves the running mark and the end time in the store, so the upgrade goes on.
  gameObject().SetActive(false);
  TutorialFlags::isTutorial = false;
}

}  // namespace pelvora
