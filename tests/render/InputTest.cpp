/*
 * Checks how SDL events become the engine's pointer, touches and keys. Small helpers build the
 * events by hand, SdlInput::Feed translates them with the help of a viewport, and the tests read
 * the result from Input. Feed's result tells whether the event was taken. SdlInput has to be kept
 * between events, since it matches a finger's later events to its first, and EndFrame on Input
 * separates what happened this frame from what is still held.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "platform/sdl/SdlInput.h"

namespace pelvora {
namespace {

SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  // SDL_Event is a union whose motion and button parts are laid out differently, so just the part
  // that fits the type is filled.
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.button = button;
  }
  return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  // Finger positions are fractions of the window from 0 to 1, counted from the top left, not
  // pixels.
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  return e;
}

TEST(SdlInput, WindowPointsBecomeDrawablePixelsFromTheLowerLeft) {
  struct Case {
    // The window's size in points comes first, then the drawable's size in pixels.
    SdlInput::Viewport view;
    int x, y;
    Vec2 pixels;
  } cases[] = {
      {{1280, 720, 1280, 720}, 0, 0, {0, 720}},
      {{1280, 720, 1280, 720}, 1280, 720, {1280, 0}},
      {{1280, 720, 1280, 720}, 100, 20, {100, 700}},
      // High-DPI: twice as many pixels as points.
      {{640, 360, 1280, 720}, 320, 180, {640, 360}},
      {{640, 360, 1280, 720}, 10, 350, {20, 20}},
  };
  for (const Case& c : cases) {
    // Fresh objects for each case, so a press left over from the last one cannot satisfy the
    // checks.
    Input input;
    SdlInput sdl;
    EXPECT_TRUE(sdl.Feed(Mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y), input, c.view));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(input.mousePosition().x, c.pixels.x);
    // The y axis is flipped and then scaled: for the last case (360 - 350) * 2 = 20.
    EXPECT_FLOAT_EQ(input.mousePosition().y, c.pixels.y);
  }
}

TEST(SdlInput, PointerPressesMovesAndReleases) {
  SdlInput::Viewport v{800, 600, 800, 600};
  Input input;
  SdlInput sdl;
  sdl.Feed(Mouse(SDL_MOUSEMOTION, 10, 10), input, v);
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_FLOAT_EQ(input.mousePosition().y, 590);
  sdl.Feed(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT), input, v);
  EXPECT_FALSE(input.GetMouseButtonDown(0)) << "only the left button is the pointer";
  sdl.Feed(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), input, v);
  sdl.Feed(Mouse(SDL_MOUSEMOTION, 30, 10), input, v);
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_FLOAT_EQ(input.mousePosition().x, 30);
  sdl.Feed(Mouse(SDL_MOUSEBUTTONUP, 30, 10), input, v);
  // No EndFrame has run, so the release is still reported although the button is no longer held.
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButton(0));
}

TEST(SdlInput, ATouchAndTheMouseEventsMadeFromItCountOnce) {
  SdlInput::Viewport v{1000, 500, 1000, 500};
  Input input;
  SdlInput sdl;
  EXPECT_TRUE(sdl.Feed(Finger(SDL_FINGERDOWN, 12345678901, 0.25f, 0.2f), input, v));
  // SDL sends this second event for the same touch, marked by its device id; taking it too would
  // press twice.
  EXPECT_FALSE(sdl.Feed(Mouse(SDL_MOUSEBUTTONDOWN, 250, 100, SDL_TOUCH_MOUSEID), input, v));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, 250);
  // 0.2 from the top of 500 pixels is 100, so 400 from the bottom.
  EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, 400);
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  // A second finger gets the next small id; moving the first moves the pointer.
  sdl.Feed(Finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f), input, v);
  EXPECT_EQ(input.GetTouch(1).fingerId, 1);
  sdl.Feed(Finger(SDL_FINGERMOTION, 12345678901, 0.3f, 0.2f), input, v);
  // From 0.25 to 0.3 of a width of 1000 pixels.
  EXPECT_FLOAT_EQ(input.GetTouch(0).deltaPosition.x, 50);
  EXPECT_FLOAT_EQ(input.mousePosition().x, 300);
  sdl.Feed(Finger(SDL_FINGERUP, 12345678901, 0.3f, 0.2f), input, v);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  // The lifted finger stays in the list until the frame ends, so that its release can be seen.
  input.EndFrame();
  EXPECT_EQ(input.touchCount(), 1);
  // The released id is free again.
  sdl.Feed(Finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f), input, v);
  // GetTouch takes a place in the list, not an id: finger 99 now comes first with id 1, and the
  // new finger follows with the freed id 0.
  EXPECT_EQ(input.GetTouch(1).fingerId, 0);
  // Touches SDL makes up from the mouse are not touches.
  EXPECT_FALSE(sdl.Feed(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), input, v));
  EXPECT_EQ(input.touchCount(), 2);
  EXPECT_FALSE(sdl.Feed(Finger(SDL_FINGERMOTION, 555, 0.5f, 0.5f), input, v)) << "an unknown finger";
}

TEST(SdlInput, KeysHaveTheEnginesNames) {
  struct Case {
    SDL_Keycode key;
    const char* name;
  } cases[] = {{SDLK_a, "A"}, {SDLK_t, "T"}, {SDLK_z, "Z"},          {SDLK_0, "0"},
               {SDLK_ESCAPE, "Escape"}, {SDLK_SPACE, "Space"}, {SDLK_RETURN, "Return"}, {SDLK_LEFT, "Left"}};
  for (const Case& c : cases) EXPECT_EQ(SdlInput::KeyName(c.key), c.name);

  // Keys have no position, so a default viewport will do.
  SdlInput::Viewport v;
  Input input;
  SdlInput sdl;
  sdl.Feed(Key(SDL_KEYDOWN, SDLK_b), input, v);
  EXPECT_TRUE(input.GetKeyDown("B"));
  // Ends the frame of the first press; otherwise GetKeyDown would still be true from it and the
  // repeat could not be judged.
  input.EndFrame();
  sdl.Feed(Key(SDL_KEYDOWN, SDLK_b, 1), input, v);
  EXPECT_FALSE(input.GetKeyDown("B")) << "a held key repeats without pressing again";
  EXPECT_TRUE(input.GetKey("B"));
  sdl.Feed(Key(SDL_KEYUP, SDLK_b), input, v);
  EXPECT_FALSE(input.GetKey("B"));
}

}  // namespace
}  // namespace pelvora
