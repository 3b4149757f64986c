/*
 * Runs an engine on an SDL window, or on a surface in memory when offscreen. Create builds State
 * step by step, and State's destructor undoes as much as was reached. PumpEvents carries events
 * and the screen size to the engine, Render draws and presents, and PaceFrame measures the time
 * between frames. While the loading scene shows, Render also has PrepareAhead hand planned
 * pictures to the scene renderer in small slices. The holding flag links the two: it makes Render
 * draw the next scene's first frames without presenting them.
 */
#include "platform/sdl/SdlBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>

#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Haptics.h"
#include "platform/Log.h"
#include "platform/sdl/PicturePlan.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlHaptics.h"
#include "platform/sdl/SdlInput.h"

// Sanitizer builds check for leaks at exit; SDL, its drivers and fontconfig keep process-wide
// allocations that are no fault of ours. Only consulted by the leak checker.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2\nleak:libfontconfig\nleak:libdbus\nleak:libpulse\nleak:libasound\nleak:libX11\n"
         "leak:libEGL\nleak:libGLX\nleak:libGL\nleak:libLLVM\nleak:libgallium\nleak:_dri.so\nleak:libexpat\n"
         "leak:libSDL2_mixer\nleak:libSDL2_ttf\nleak:libfreetype\nleak:libwayland\n";
}

// The leaks above are expected; listing them at every exit is noise.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace pelvora {

// Fields are filled in the order Create reaches them, and null or zero means not reached.
// Offscreen runs have a surface and no window; windowed runs have a window and no surface.
struct SdlBackend::State {
  Uint32 subsystems = 0;
  bool ttf = false;
  bool offscreen = false;
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<SceneRenderer> scene;
  SdlInput input;
  std::shared_ptr<SdlAudio> audio;
  std::shared_ptr<SdlHaptics> haptics;
  // Shared by the window and the app background events, so the engine is paused once even when
  // both arrive for the same change.
  bool minimised = false;
  Uint64 lastPace = 0;
  // What the scenes ahead draw (PicturePlan), worked out on a thread of its own and made ready
  // while the loading screen shows.
  std::string prepareDuring;
  // Valid from the launch until get() takes the result, so at most one plan is being worked out.
  // While it is valid, plan is empty.
  std::future<PicturePlan> planning;
  std::optional<PicturePlan> plan;
  // The drawable size the current plan was started for; another size makes the plan out of date.
  int planWidth = 0, planHeight = 0;
  // How many of the plan's items and pictures have been handed over; both only move forward until
  // a new plan starts.
  size_t itemsAt = 0, picturesAt = 0;
  // True from the first loading frame until the first frame presented after loading.
  bool holding = false;
  // Frames of the scene ahead drawn but held back so far.
  int heldBack = 0;
  RenderStats frame;

  // Needs the renderer and either the window or the surface. Window size and pixel size are read
  // apart because they differ on high-DPI screens.
  SdlInput::Viewport Viewport() const {
    SdlInput::Viewport v;
    if (window) {
      SDL_GetWindowSize(window, &v.windowWidth, &v.windowHeight);
    } else {
      v.windowWidth = surface->w;
      v.windowHeight = surface->h;
    }
    SDL_GetRendererOutputSize(renderer, &v.pixelWidth, &v.pixelHeight);
    return v;
  }

  // Also runs when Create gives up halfway, hence the checks. The global audio and haptics entries
  // are cleared before the devices go. The scene was built on the renderer, and the renderer draws
  // to the surface or window, so they are released in that order, with the libraries last.
  ~State() {
    if (audio) AudioBackend::Install(nullptr);
    if (haptics) Haptics::Register(nullptr);
    audio.reset();
    haptics.reset();
    scene.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    if (ttf) TTF_Quit();
    if (subsystems) SDL_QuitSubSystem(subsystems);
  }
};

SdlBackend::SdlBackend(std::unique_ptr<State> state) : s_(std::move(state)) {}
SdlBackend::~SdlBackend() = default;

std::unique_ptr<SdlBackend> SdlBackend::Create(const WindowOptions& o) {
  auto s = std::make_unique<State>();
  s->offscreen = o.offscreen;
  s->prepareDuring = o.prepareDuring;
  // The application handles its own signals; SDL would turn them into quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Linear filtering for scaled textures. SDL reads this hint when a texture is created, so it is
  // set before any exist.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // Touches are read as touches; mouse presses are not repeated as touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Offscreen runs leave video out, so they start without a display.
  Uint32 wanted = SDL_INIT_EVENTS | (o.offscreen ? 0 : SDL_INIT_VIDEO);
  if (SDL_InitSubSystem(wanted) != 0) {
    Log::Error(std::string("SDL cannot start: ") + SDL_GetError());
    return nullptr;
  }
  // Recorded only after the start succeeded, so the destructor quits just what was started.
  s->subsystems = wanted;
  int w = std::max(o.width, 1), h = std::max(o.height, 1);
  if (o.offscreen) {
    s->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    s->renderer = s->surface ? SDL_CreateSoftwareRenderer(s->surface) : nullptr;
  } else {
    s->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s->window) {
      Log::Error(std::string("No window: ") + SDL_GetError());
      return nullptr;
    }
    s->renderer = SDL_CreateRenderer(s->window, -1, SDL_RENDERER_ACCELERATED);
    // A machine without an accelerated driver still gets a window, drawn in software.
    if (!s->renderer) s->renderer = SDL_CreateRenderer(s->window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!s->renderer) {
    Log::Error(std::string("No renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info;
  if (!o.offscreen && SDL_GetRendererInfo(s->renderer, &info) == 0) Log::Info(std::string("Renderer: ") + info.name);
  if (TTF_Init() != 0) {
    Log::Error(std::string("SDL_ttf cannot start: ") + TTF_GetError());
    return nullptr;
  }
  s->ttf = true;
  s->scene = std::make_unique<SceneRenderer>(s->renderer, FontLocator::Find(o.fontPath));
  if (!o.offscreen) {
    if (o.audio) {
      // A null result is no failure: the backend runs on without sound, and the same holds for
      // haptics below.
      s->audio = SdlAudio::Open();
      if (s->audio) AudioBackend::Install(s->audio);
    }
    s->haptics = SdlHaptics::Open();
    if (s->haptics) Haptics::Register(s->haptics);
  }
  // Gives the first PaceFrame a starting point; from zero, its time step would span the counter's
  // whole run.
  s->lastPace = SDL_GetPerformanceCounter();
  return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(s)));
}

int SdlBackend::pixelWidth() const { return s_->Viewport().pixelWidth; }
int SdlBackend::pixelHeight() const { return s_->Viewport().pixelHeight; }
bool SdlBackend::offscreen() const { return s_->offscreen; }
bool SdlBackend::audioOpen() const { return s_->audio != nullptr; }
const RenderStats& SdlBackend::lastFrame() const { return s_->frame; }

bool SdlBackend::PumpEvents(Engine& engine) {
  SdlInput::Viewport view = s_->Viewport();
  engine.SetScreenSize(view.pixelWidth, view.pixelHeight);
  bool open = true;
  SDL_Event e;
  // The queue is emptied even after a close event, and Quit is called once at the end.
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          // Later events in this same loop are converted with view, so it must follow the new size
          // at once.
          view = s_->Viewport();
          engine.SetScreenSize(view.pixelWidth, view.pixelHeight);
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          open = false;
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !s_->minimised) {
          s_->minimised = true;
          engine.Pause(true);
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && s_->minimised) {
          s_->minimised = false;
          engine.Pause(false);
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        if (!s_->minimised) engine.Pause(true);
        s_->minimised = true;
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        if (s_->minimised) engine.Pause(false);
        s_->minimised = false;
        break;
      default:
        s_->input.Feed(e, engine.input(), view);
        break;
    }
  }
  if (!open) engine.Quit();
  return open;
}

void SdlBackend::Draw(Engine& engine, bool prepareFirst) {
  SdlInput::Viewport view = s_->Viewport();
  engine.SetScreenSize(view.pixelWidth, view.pixelHeight);
  DrawList list = DrawList::Build(engine);
  // Bounded by kHeldFrameWait, which is affordable here because the loading screen is still up.
  if (prepareFirst) s_->scene->PrepareFrame(list, view.pixelHeight, kHeldFrameWait);
  s_->scene->Draw(list, view.pixelHeight);
  s_->frame = s_->scene->stats();
}

// With kHeldFrames at 2, the first two calls after loading raise heldBack to 1 and 2 and return
// early. The third draws, presents and lets PrepareAhead clear holding. With no active scene
// nothing is held back.
void SdlBackend::Render(Engine& engine) {
  State& s = *s_;
  Scene* active = engine.activeScene();
  if (s.holding && s.heldBack < kHeldFrames && active && active->name() != s.prepareDuring) {
    // Nothing is presented: the window keeps the loading screen a frame more.
    ++s.heldBack;
    Draw(engine, true);
    // Set after Draw, which replaces the whole of frame.
    s.frame.shown = false;
    return;
  }
  Draw(engine);
  SDL_RenderPresent(s_->renderer);
  PrepareAhead(engine);
}

// Works on the render thread within about 3 ms per frame. Each loading frame collects a finished
// plan, starts one if needed, then takes finished work and hands out more. The clock is checked
// between steps, so one long step can overrun the budget.
void SdlBackend::PrepareAhead(Engine& engine) {
  State& s = *s_;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const Uint64 began = SDL_GetPerformanceCounter();
  auto spent = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - began) / freq; };
  Scene* active = engine.activeScene();
  // An empty prepareDuring turns preparing and holding back off.
  const bool loading = !s.prepareDuring.empty() && active && active->name() == s.prepareDuring;
  if (loading) {
    int width = pixelWidth(), height = pixelHeight();
    bool current = s.planWidth == width && s.planHeight == height;
    // A wait of zero seconds only asks whether the plan is done, so the loading screen never
    // stalls on it.
    if (s.planning.valid() && s.planning.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      PicturePlan plan = s.planning.get();
      // A plan finished for a size the window no longer has is dropped with its warnings, and the
      // next step starts one for the new size.
      if (current) {
        for (const std::string& w : plan.warnings) Log::Warning(w);
        s.plan = std::move(plan);
      }
    }
    // After a resize in mid-planning, the running plan is left to finish before another starts.
    if (!s.planning.valid() && (!s.plan || !current)) {
      // The screen's size decides how big everything is drawn.
      s.plan.reset();
      // The counts belong to the old plan and would skip entries of the new one.
      s.itemsAt = s.picturesAt = 0;
      s.planWidth = width;
      s.planHeight = height;
      s.planning = std::async(std::launch::async, &PicturePlan::ForScreen, width, height);
    }
    if (!s.holding) {
      s.scene->HoldPrepared(true);
      s.holding = true;
      s.heldBack = 0;
    }
    // Half the time for what the workers have made, the rest for handing them more.
    s.scene->TakePrepared(kPrepareBudget / 2);
    if (s.plan) {
      const PicturePlan& plan = *s.plan;
      while (s.itemsAt < plan.items.size() && spent() < kPrepareBudget) s.scene->Prepare(plan.items[s.itemsAt++].Draw());
      // Pictures start once the last item has been handed over. The count moves on with each one,
      // so the next frame resumes where this one stopped.
      while (s.itemsAt == plan.items.size() && s.picturesAt < plan.pictures.size() && spent() < kPrepareBudget) {
        const PicturePlan::Picture& p = plan.pictures[s.picturesAt++];
        s.scene->PreparePicture(p.name, p.pixels);
      }
    }
    // Whatever is left goes to finished work: with 1 ms spent, 2 ms remain.
    if (spent() < kPrepareBudget) s.scene->TakePrepared(kPrepareBudget - spent());
    return;
  }
  if (s.holding) {
    // The scene ahead has drawn its first frame.
    s.scene->HoldPrepared(false);
    // Makes Render present normally again; heldBack goes back to zero when the next loading
    // begins.
    s.holding = false;
  }
  // What the workers still finish becomes a texture when it is first drawn.
  s.scene->TakePrepared(0);
}

// False until a plan for the screen has arrived, then until both counts reach its ends and no
// sprite is still in the making.
bool SdlBackend::picturesPrepared() const {
  return s_->plan && s_->itemsAt == s_->plan->items.size() && s_->picturesAt == s_->plan->pictures.size() &&
         s_->scene->sprites().preparing() == 0;
}

// Reads the pixels straight after drawing and does not present, because a renderer's content is
// undefined after a present. It replaces lastFrame like any other draw.
bool SdlBackend::SavePng(Engine& engine, const std::string& path) {
  Draw(engine);
  SdlInput::Viewport view = s_->Viewport();
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, view.pixelWidth, view.pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) {
    Log::Error(std::string("No memory for a screenshot: ") + SDL_GetError());
    return false;
  }
  bool ok = SDL_RenderReadPixels(s_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
  if (ok) {
    // The frame is opaque whatever the renderer left in its alpha channel.
    for (int y = 0; y < shot->h; ++y) {
      // The pitch counts bytes and may exceed the row's pixels, so the row is found in bytes
      // first. Alpha is the top byte: 0x00336699 becomes 0xFF336699.
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
      for (int x = 0; x < shot->w; ++x) row[x] |= 0xFF000000u;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // The error code is not looked at: if the folder could not be made, writing the PNG fails and
    // is logged below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    ok = IMG_SavePNG(shot, path.c_str()) == 0;
  }
  if (!ok) Log::Error("The frame cannot be written to " + path + ": " + SDL_GetError());
  SDL_FreeSurface(shot);
  return ok;
}

// The step includes the wait itself. A late frame is not made up for, since the next one is due a
// full frame after this call's end.
double SdlBackend::PaceFrame(int targetFps) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 now = SDL_GetPerformanceCounter();
  if (targetFps > 0) {
    Uint64 frame = static_cast<Uint64>(freq / targetFps);
    Uint64 due = s_->lastPace + frame;
    if (now < due) {
      // Sleep most of the wait, then spin the last millisecond for an even pace.
      double left = static_cast<double>(due - now) / freq * 1000.0;
      // With 10 ms left this sleeps 8 ms and leaves the rest to the loop, as SDL_Delay may wake
      // late.
      if (left > 2) SDL_Delay(static_cast<Uint32>(left - 1.5));
      while ((now = SDL_GetPerformanceCounter()) < due) {
      }
    }
  }
  double dt = static_cast<double>(now - s_->lastPace) / freq;
  s_->lastPace = now;
  return dt;
}

}  // namespace pelvora
