#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class Animator;
class GameObject;
class SpriteRenderer;

// A customer: picks a kind and a counter, walks its five-point route, queues, orders, takes
// the ice-cream and walks out into the pool.
class Guest : public Component {
 public:
  int TargetWorkbenchId = 0;
  int targetCommodity = 0;
  std::vector<Vec3> wayPoints;
  int index = 0;
  float speed = 5;
  int GuestNumbering = -1;
  bool CanMove = true;
  bool isWaiting = false;
  bool isMading = false;
  bool getIce = false;
  bool StartMove = false;
  bool TargetIsNull = false;
  int thisLayer = 30;

  // Scene configuration.
  Ref<Animator> ani;
  Ref<SpriteRenderer> sr_head, sr_body, sr_cloth, sr_eye, sr_lefthand, sr_righthand;
  std::string sp_forwardHead, sp_forwardBody, sp_backHead, sp_backBody;
  // The head's tint seen from the front (skin) and from behind (hair); part of the look.
  Color headFrontColor = Color::White(), headBackColor = Color::White();
  Ref<GameObject> iceCream;  // the carried ice-cream; its renderer shows the kind
  Ref<GameObject> dontBuy;   // the refusal bubble
  Ref<SpriteRenderer> iceSprite;

  void ResetData();
  void SetSRLayer(int layer, bool isForward);
  void GetIceCream(int commodityId);
  void CantBuy();

  // Fast forward: a guest sleeps between the frames in which its walk changes (an arrival, its
  // queue place, its counter's area) and walks the frames between in one go. Code that changes
  // its course from outside first brings it up to the frame the others have reached (Sync) and
  // then asks for its update (Wake). Both do nothing in exact play.
  void Sync();
  void Wake();

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void Trigger(const char* name);
  const char* lastTrigger_ = nullptr;
  // The facing whose pictures the renderers show and the layer they are drawn at (-1: not
  // known, set them).
  int appliedFacing_ = -1;
  int appliedLayer_ = -1;
  float SecuritySpeed(float base) const;
  // Fast forward: the frame the others have reached, this guest's own clock, whether it walks
  // until its next update, and the frame of that update.
  double ReachedTime() const;
  // Whether it stands at a point whose arrival only turns it to the next one (fast forward).
  bool PassesThroughNow() const;
  // `lead`: seconds from now to the frame its walk starts from.
  void PlanWake(double lead = 0);
  // One update's walk and arrival, over `dt` seconds.
  void Step(float dt);
  // Whole frames until its body first touches its counter's queue area; negative: never on
  // this stretch; 0: touching now.
  double FramesToQueueArea(Vec2 dir, float step) const;
  double clock_ = 0;
  bool walking_ = false;
};

// The spawner: fills the floor at start and sends in a guest per interval.
class GuestPool : public Component {
 public:
  static inline GuestPool* instance = nullptr;
  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  float Intervals = 1.5f;
  // Guests sent in so far by the stream and the door.
  int spawned = 0;
  // Where new guests enter and where the floor is filled at start.
  Vec3 entrance{-25, -8, 0};
  Vec3 fillPoint{0, -8, 0};
  // The looks a guest is drawn from (each the template Guest/<name>), as the layout lists them.
  std::vector<std::string> looks;

  void SetSecurityLevel();
  void GenerateGuest();
  void initialize();
  // A guest from the pool, under the spawner, before it is placed.
  Guest* TakeGuest();

  void Start() override;
  void Update() override;

 private:
  Routine Spawn();
  // A look at random; empty when the layout gave none.
  std::string PickLook();
};

// A guest's front sensor: stops the guest behind one that waits.
class GuestForward : public Component {
 public:
  Guest* guest = nullptr;
  void OnTriggerEnter2D(class Collider2D& other) override;
};

}  // namespace pelvora
