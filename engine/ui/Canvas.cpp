/*
 * Works out how many screen pixels a reference pixel covers and, from that, the canvas size that
 * layout uses. Enabling and disabling keep the scene's UIEventSystem list of canvases up to date.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

float Canvas::ScaleFor(float screenWidth, float screenHeight) const {
    float rw = referenceResolution.x > 1 ? referenceResolution.x : kDefaultWidth;
    float rh = referenceResolution.y > 1 ? referenceResolution.y : kDefaultHeight;
    // The floor of 1 keeps log2 finite when the window has no area.
    float sw = screenWidth > 1 ? screenWidth : 1, sh = screenHeight > 1 ? screenHeight : 1;
    float m = math::Clamp01(matchWidthOrHeight);
    // Blending in log space treats doubling and halving alike.
    float logScale = (1 - m) * std::log2(sw / rw) + m * std::log2(sh / rh);
    // With reference 1280x720, window 2560x720 and match 0.5, the logs are 1 and 0, so the scale
    // is 2^0.5, about 1.41.
    return std::exp2(logScale);
}

float Canvas::scaleFactor() const {
    return ScaleFor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

Vec2 Canvas::size() const {
    if (renderMode == RenderMode::WorldSpace) return referenceResolution;
    float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

void Canvas::Awake() {
    // Every scene with a UI gets the hit test.
    gameObject().scene().GetSystem<UIEventSystem>();
}

void Canvas::OnEnable() { gameObject().scene().GetSystem<UIEventSystem>().AddCanvas(this); }

void Canvas::OnDisable() {
    // Unlike OnEnable, this accepts that the scene has no such system.
    if (UIEventSystem* ui = gameObject().scene().FindSystem<UIEventSystem>()) ui->RemoveCanvas(this);
}

}  // namespace engine
