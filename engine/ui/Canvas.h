// The root of a UI tree drawn over the 3D view. Elements below it are laid out in reference
// pixels and scaled to the window; canvases draw in ascending sortingOrder.
//
// Scaling keeps shapes square: the scale is a blend, in log space, of window width / reference
// width and window height / reference height (matchWidthOrHeight 0 = width only, 1 = height
// only). The canvas then spans the window: its size in reference pixels is the window size
// divided by the scale, so anchored elements follow the window's edges.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas : public Component {
public:
    static constexpr uint32_t kFamily = kFamilyCanvas;
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

    static constexpr float kDefaultWidth = 1280.0f;
    static constexpr float kDefaultHeight = 720.0f;
    Vec2 referenceResolution{kDefaultWidth, kDefaultHeight};
    int sortingOrder = 0;
    float matchWidthOrHeight = 0.5f;
    // World-space canvases (health bars over enemies) are drawn at their object's position,
    // facing the camera, `worldUnitsPerPixel` world units per reference pixel; they take no clicks.
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    float worldUnitsPerPixel = 0.01f;
    // World space: the most screen pixels per reference pixel at 720 screen rows (in proportion
    // on other screens), so a canvas right before the camera does not fill the screen; 0 for
    // no limit. World-space canvases draw before every screen-space one, under the HUD.
    float maxScale = 0.0f;

    // Screen pixels per reference pixel for a window of that size.
    float ScaleFor(float screenWidth, float screenHeight) const;
    float scaleFactor() const;  // for the current Screen size
    // The canvas's size in reference pixels: the reference resolution for a world-space canvas,
    // else the current Screen size divided by the scale.
    Vec2 size() const;

    void Awake() override;
    // Enabled canvases are listed with the scene's UIEventSystem, so finding them never scans
    // the whole scene.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UITree;
    // Whether a parent holds a canvas too, as last found, and the hierarchy it was found in
    // (SceneObject::familyLinksVersion): a crowd's bars are not walked up every frame.
    bool nested_ = false, nestedKnown_ = false;
    uint32_t nestedFor_ = 0;
};

}  // namespace engine
