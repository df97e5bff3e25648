// Runs the game: sets up the engine, loads the first scene and drives frames until the end.
#pragma once

#include "app/CommandLine.h"

namespace app {

// Returns the process exit status.
int Run(const Options& options);

}  // namespace app
