#pragma once

#include "app/Options.h"

namespace pelvora {

// `pelvora update`: one resource-update check without the game, as the developers' panel
// starts it. Prints the outcome (the new version and the files fetched, that nothing differs,
// or why it failed) and answers the exit code: 0 on success or nothing to do, 1 on failure.
class UpdateCommand {
 public:
  static int Run(const Options& options);
};

}  // namespace pelvora
