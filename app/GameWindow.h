#pragma once

#include <functional>
#include <memory>
#include <string>

namespace pelvora {

class Engine;

// What the run asks of a window: its size, whether it draws into memory only, its font and sound.
struct WindowRequest {
  // Window size in screen points; for offscreen drawing, the frame size in pixels.
  int width = 1280, height = 720;
  // Draws into memory (frames for PNG files): no display needed.
  bool offscreen = false;
  // Empty: a font covering Chinese, found by the window's own means.
  std::string fontPath;
  bool audio = true;
};

// Where the run loop sends its frames and takes its input from. The loop knows no window
// library; a build with a window implements this beside its backend.
class GameWindow {
 public:
  virtual ~GameWindow() = default;
  // Feeds the pending input to the engine; false once the window has been closed.
  virtual bool PumpEvents(Engine& engine) = 0;
  // Waits until 1/targetFps seconds have passed since the previous call; answers the seconds
  // since the previous call.
  virtual double PaceFrame(int targetFps) = 0;
  // Draws the engine's current state and shows it.
  virtual void Render(Engine& engine) = 0;
  // Draws the engine's current state into a PNG file; false when it cannot be written.
  virtual bool SavePng(Engine& engine, const std::string& path) = 0;
  // The drawable size in pixels.
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
};

// Opens a window for a run; nothing, with the reason logged, when none can be had. An empty
// opener means the build has no window at all.
using WindowOpener = std::function<std::unique_ptr<GameWindow>(const WindowRequest&)>;

}  // namespace pelvora
