#pragma once

namespace pelvora {

class Engine;

// Registers the game's scenes ("Loading", "Game") and object templates with the engine.
class GameScenes {
 public:
  static void Register(Engine& engine);
  // Builds the objects that live for the whole run (audio players); the loading scene does it
  // at start, tests that load "Game" directly call it first.
  static void CreatePersistent(Engine& engine);
  // Whether the first scene starts the publisher services (the game does; tests mostly not).
  static inline bool withServices = false;
  // Whether the game scene has its first-run guide (the game does; most tests leave it out, as
  // it holds the first drags and shows over their frames).
  static inline bool withTutorial = true;
};

}  // namespace pelvora
