// Bodies: every model the game ships, built in code. Names are file names under assets/models.
#pragma once

#include <vector>

#include "tools/assetgen/GltfWriter.h"

namespace assetgen {

std::vector<Body> AllBodies();

}  // namespace assetgen
