// The game's scenes: fills the build list.
#pragma once

namespace content {

// Registers the scenes of the build list, in build order.
void RegisterScenes();

}  // namespace content
