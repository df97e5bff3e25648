// The built-in meshes. Sizes at scale 1 follow the usual convention of 3D tools:
//   Box       1 x 1 x 1, centred
//   Sphere    diameter 1, centred
//   Capsule   height 2 along Y, diameter 1, centred
//   Cylinder  height 2 along Y, diameter 1, centred
//   Plane     10 x 10 in XZ, facing +Y, centred
//   Cone      height 1 along Y (base at -0.5, tip at +0.5), base diameter 1
#pragma once

#include <cstdint>

namespace engine {

enum class PrimitiveType : int32_t { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4, Cone = 5 };
inline constexpr int kPrimitiveTypeCount = 6;

}  // namespace engine
