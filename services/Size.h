// A screen size in pixels.
#pragma once

namespace Orv {

struct Size {
    int Width = 0;
    int Height = 0;

    Size() = default;
    Size(int width, int height) : Width(width), Height(height) {}
    bool operator==(const Size&) const = default;
};

}  // namespace Orv
