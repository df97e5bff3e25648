// Small builders for the scenes' UI: rects, panels, labels and buttons laid out in the canvas's
// 1280x720 reference pixels.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace content {

// A canvas object stretched over the screen.
engine::SceneObject* MakeCanvas(engine::Scene& scene, const std::string& name, int sortingOrder);

// An element anchored at `anchor` (fractions of the parent) with its centre `offset` pixels away.
engine::SceneObject* MakeRect(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                              engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size);

// A full-screen panel with a tinted background image.
engine::SceneObject* MakePanel(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                               engine::Color background);

engine::Text& MakeLabel(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                        const std::string& text, int fontSize, engine::Vec2 anchor, engine::Vec2 offset,
                        engine::Vec2 size, engine::Color color = engine::Color::White());

engine::Button& MakeButton(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                           const std::string& label, engine::Vec2 anchor, engine::Vec2 offset,
                           std::function<void()> onClick, engine::Vec2 size = {260, 70});

}  // namespace content
