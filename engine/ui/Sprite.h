// A sprite: a named picture drawn by the UI. The game ships no image files; sprites are drawn
// procedurally from a shape and a colour.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

struct Sprite {
    enum class Shape { Rect, RoundedRect, Circle, Ring, Triangle, Cross, Star, Skull, Clock, Lock };
    std::string name;
    Shape shape = Shape::Rect;
    Color tint = Color::White();
};
using SpriteRef = std::shared_ptr<const Sprite>;

inline SpriteRef MakeSprite(std::string name, Sprite::Shape shape = Sprite::Shape::Rect,
                            Color tint = Color::White()) {
    return std::make_shared<const Sprite>(Sprite{std::move(name), shape, tint});
}

}  // namespace engine
