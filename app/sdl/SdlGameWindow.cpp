/*
 * Adapts the SDL backend to the game's window interface: Open copies the request into backend
 * options, and the window it returns owns the backend and forwards its calls to it.
 */
#include "app/sdl/SdlGameWindow.h"

#include "platform/sdl/SdlBackend.h"

namespace pelvora {

std::unique_ptr<GameWindow> SdlGameWindow::Open(const WindowRequest& request) {
  WindowOptions w;
  w.width = request.width;
  w.height = request.height;
  w.offscreen = request.offscreen;
  w.fontPath = request.fontPath;
  w.audio = request.audio;
  auto backend = SdlBackend::Create(w);
  // Returning here keeps backend_ non-null in the forwarding methods below.
  if (!backend) return nullptr;
  return std::unique_ptr<GameWindow>(new SdlGameWindow(std::move(backend)));
}

SdlGameWindow::SdlGameWindow(std::unique_ptr<SdlBackend> backend) : backend_(std::move(backend)) {}
// Defined here because unique_ptr needs the complete SdlBackend to delete it.
SdlGameWindow::~SdlGameWindow() = default;

bool SdlGameWindow::PumpEvents(Engine& engine) { return backend_->PumpEvents(engine); }
double SdlGameWindow::PaceFrame(int targetFps) { return backend_->PaceFrame(targetFps); }
void SdlGameWindow::Render(Engine& engine) { backend_->Render(engine); }
bool SdlGameWindow::SavePng(Engine& engine, const std::string& path) { return backend_->SavePng(engine, path); }
int SdlGameWindow::pixelWidth() const { return backend_->pixelWidth(); }
int SdlGameWindow::pixelHeight() const { return backend_->pixelHeight(); }

}  // namespace pelvora
