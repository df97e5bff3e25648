// Material: the colour and procedural texture a renderer draws with. Materials are shared between
// renderers (MaterialRef); Renderer::MaterialInstance() gives a renderer a copy of its own.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

// Procedural textures; the game ships no image files.
enum class TexturePattern : int32_t {
    None = 0,     // plain colour
    Checker = 1,  // squares of `color` and `patternColor`
    Stripes = 2,  // bands along the texture's v direction
    Grid = 3,     // thin `patternColor` lines on `color` (floors, buildings' windows)
    Noise = 4,    // value noise mixing both colours (grass, dirt, concrete)
    Bricks = 5,   // offset rows of bricks with `patternColor` mortar
    Track = 6,    // tread bars across v: the texture a track scroller moves
};

struct Material {
    std::string name;
    Color color = Color::White();
    TexturePattern pattern = TexturePattern::None;
    // Second colour of the pattern.
    Color patternColor{0.2f, 0.2f, 0.2f, 1.0f};
    // Pattern repeats per unit of texture coordinate.
    Vec2 mainTextureScale{1.0f, 1.0f};
    // Added to texture coordinates before the pattern is evaluated; textures repeat, so only the
    // fractional part matters (a track scroller accumulates it without bound).
    Vec2 mainTextureOffset{0.0f, 0.0f};
    // Drawn at full colour regardless of light (lamps, muzzle flashes, screens); still fogged.
    bool emissive = false;

    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
};
using MaterialRef = std::shared_ptr<Material>;

inline MaterialRef MakeMaterial(std::string name, Color color, TexturePattern pattern = TexturePattern::None,
                                Color patternColor = {0.2f, 0.2f, 0.2f, 1.0f}, Vec2 scale = {1.0f, 1.0f}) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->pattern = pattern;
    m->patternColor = patternColor;
    m->mainTextureScale = scale;
    return m;
}

}  // namespace engine
