#pragma once

#include <memory>

#include "app/GameWindow.h"

namespace pelvora {

class SdlBackend;

// The game's window through the SDL backend: the only part of the executable that needs SDL.
class SdlGameWindow final : public GameWindow {
 public:
  // Nothing, with the reason logged, when SDL gives no window or renderer.
  static std::unique_ptr<GameWindow> Open(const WindowRequest& request);
  ~SdlGameWindow() override;

  bool PumpEvents(Engine& engine) override;
  double PaceFrame(int targetFps) override;
  void Render(Engine& engine) override;
  bool SavePng(Engine& engine, const std::string& path) override;
  int pixelWidth() const override;
  int pixelHeight() const override;

 private:
  explicit SdlGameWindow(std::unique_ptr<SdlBackend> backend);
  std::unique_ptr<SdlBackend> backend_;
};

}  // namespace pelvora
