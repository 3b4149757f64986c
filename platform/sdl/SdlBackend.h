#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace pelvora {

class Engine;

struct WindowOptions {
  // Window size in screen points (drawable pixels may be more on high-DPI screens); for
  // offscreen rendering, the frame size in pixels.
  int width = 1280, height = 720;
  // Draws into memory with SDL's software renderer: no display, window or video driver needed.
  bool offscreen = false;
  // Font file for all text; empty: a font covering Chinese found through fontconfig.
  std::string fontPath;
  std::string title = "Pelvora";
  // Opens the audio device (windowed runs only; offscreen runs are silent).
  bool audio = true;
  // While the scene of this name shows, what the scene and screen layouts (resources/scenes,
  // resources/ui) draw is made ready, so the scenes they describe draw their first frame at once.
  std::string prepareDuring = "Loading";
};

// What the last frame cost: items drawn, pictures rasterised and labels laid out anew, and how
// pictures went to the screen: plain copies of rasters of their exact look, or scaled and turned.
struct RenderStats {
  size_t items = 0;
  size_t picturesRasterised = 0;
  size_t labelsRendered = 0;
  size_t plainCopies = 0;
  size_t transformed = 0;
  // False for the frames held back after the loading screen: they drew the scene ahead without
  // showing it.
  bool shown = true;
};

// The SDL window: shows the engine's frames, feeds its input, plays its sounds through
// SDL_mixer and its haptics through SDL's haptic devices, and writes frames to PNG files.
// One backend at a time per process.
class SdlBackend {
 public:
  // Nothing, with the reason logged, when SDL cannot give a window or renderer.
  static std::unique_ptr<SdlBackend> Create(const WindowOptions& options);
  ~SdlBackend();
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Feeds the pending window events to the engine: pointer, touch and keys to its input, the
  // drawable size to its screen size, minimising to its pause notification. When the window
  // is closed it tells the engine to quit and answers false.
  bool PumpEvents(Engine& engine);
  // Draws the engine's current state and shows it. While the scene named by
  // WindowOptions::prepareDuring shows (the loading screen), what the scenes ahead will draw
  // (PicturePlan) is made ready: pictures rasterised on worker threads at the looks they will be
  // drawn with, labels and fonts in a few milliseconds of each frame, so that the first frame of
  // the scene ahead rasterises nothing. Its first two frames are drawn but not shown (the
  // loading screen stays up two frames more): they make the labels whose texts came with the
  // scene and the looks no plan foresaw, and touch everything the scene draws, so the first frame
  // shown costs an ordinary one.
  void Render(Engine& engine);
  // Whether everything the scenes ahead draw has been made ready.
  bool picturesPrepared() const;
  // Draws the engine's current state and writes it to a PNG file (folders are created).
  bool SavePng(Engine& engine, const std::string& path);
  // Waits until 1/targetFps seconds have passed since the previous call (no wait for 0 or
  // less) and answers the seconds since the previous call: the next frame's time step.
  double PaceFrame(int targetFps);

  // The drawable size in pixels.
  int pixelWidth() const;
  int pixelHeight() const;
  bool offscreen() const;
  bool audioOpen() const;
  const RenderStats& lastFrame() const;

 private:
  struct State;
  explicit SdlBackend(std::unique_ptr<State> state);
  // With `prepareFirst`, what the frame needs is made before it is drawn (PrepareFrame).
  void Draw(Engine& engine, bool prepareFirst = false);
  void PrepareAhead(Engine& engine);
  static constexpr double kPrepareBudget = 0.003;
  // The frames of the scene ahead drawn but not shown: the one that builds it and the one of
  // its first updates (labels its components fill in then are made too).
  static constexpr int kHeldFrames = 2;
  // The longest a held-back frame waits for the rasters of looks no plan foresaw.
  static constexpr double kHeldFrameWait = 0.05;
  std::unique_ptr<State> s_;
};

}  // namespace pelvora
