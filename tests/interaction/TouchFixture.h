#pragma once

#include <string>

#include "app/SceneLayout.h"
#include "floor/Guest.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "screens/ButtonManager.h"
#include "screens/FingerTouch.h"
#include "support/GameFixture.h"

namespace pelvora::testing {

// The game scene on a screen of a chosen size, with pointer helpers in screen pixels (y up) and
// the shipped layout at hand.
class TouchFixture : public GameFixture {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void StartAt(int width, int height) {
    NewEngine();
    engine->SetScreenSize(width, height);
    StartGame();
    std::string error;
    auto loaded = SceneLayout::Load(error);
    ASSERT_TRUE(loaded) << error;
    layout = std::move(*loaded);
    // No guest walks in by itself: every guest comes from a tap on the door.
    spawner().StopAllRoutines();
    spawner().CancelInvoke();
  }

  Camera& camera() { return *Camera::main(); }
  Vec3 cameraAt() { return camera().transform().position(); }
  FingerTouch& drag() { return *engine->FindObjectOfType<FingerTouch>(); }
  GuestPool& spawner() { return *engine->FindObjectOfType<GuestPool>(); }
  Vec2 ScreenOf(Vec3 world) { return camera().WorldToScreenPoint(world); }
  Vec2 DoorOnScreen() { return ScreenOf(layout.door); }

  void Frame() { engine->Step(kFrame); }
  void Press(Vec2 p) {
    engine->input().PointerDown(p);
    Frame();
  }
  // Moves the held pointer from `from` by `d` in `frames` equal steps, a frame each.
  Vec2 MoveBy(Vec2 from, Vec2 d, int frames) {
    for (int i = 1; i <= frames; ++i) {
      engine->input().PointerMove(from + d * (static_cast<float>(i) / static_cast<float>(frames)));
      Frame();
    }
    return from + d;
  }
  void Release(Vec2 p) {
    engine->input().PointerUp(p);
    Frame();
  }
  void Tap(Vec2 p) {
    Press(p);
    Release(p);
  }

  // A world button of our own on layer 8, at `at`, with a square area of `size`.
  ButtonManager* MakeButton(Vec3 at, float size, int* clicks) {
    GameObject* o = engine->CreateObject("testButton", nullptr, false);
    o->SetTag("ButtonManager");
    o->SetLayer(8);
    o->transform().SetLocalPosition(at);
    o->AddComponent<BoxCollider2D>()->size = {size, size};
    auto* b = o->AddComponent<ButtonManager>();
    b->AddListener([clicks] { ++*clicks; });
    o->SetActive(true);
    return b;
  }

  SceneLayout layout;
};

}  // namespace pelvora::testing
