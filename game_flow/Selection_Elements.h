// The character selection's UI elements, set by the scene.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace game {

struct Selection_Elements {
    engine::Ref<engine::SceneObject> LoadingScreen;  // panel shown while the next scene loads
    engine::Ref<engine::Slider> FillBar;             // load progress, 0 to 1
    engine::Ref<engine::Image> lockedIndicator;      // drawn over a locked character
    engine::Ref<engine::Text> availableCashText;     // coin balance
    engine::Ref<engine::Image> Speed_Bar;
    engine::Ref<engine::Image> Handling_Bar;
    engine::Ref<engine::Image> Acceleration_Bar;
    engine::Ref<engine::Text> InfoText;              // how to open a level-gated character
    engine::Ref<engine::Button> PlayLevelsBtn;       // confirms the shown character
    engine::Ref<engine::Button> NextBtn;
    engine::Ref<engine::Button> PrevBtn;
    engine::Ref<engine::Button> buyBtn;              // its first child text is the price label
};

}  // namespace game
