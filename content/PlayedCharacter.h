// The character chosen in the selection, made the hero of the gameplay scene: its trim colour
// (the Manager paints its armour and car) and its Speed, Handling and Acceleration applied to the
// motor's and the car's tuning when the scene starts.
#pragma once

#include "content/Roster.h"
#include "engine/core/Component.h"
#include "engine/kits/Vehicle.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "hero/TPCharacter.h"

namespace content {

class PlayedCharacter : public engine::Component {
public:
    engine::Ref<game::TPCharacter> Motor;
    engine::Ref<engine::Vehicle> Car;
    engine::Ref<engine::SkinnedMeshRenderer> Trim;

    // The roster index played (GameManager.CurrentPlayer), once started.
    int played() const { return played_; }
    void Start() override;

private:
    int played_ = -1;
};

}  // namespace content
