/*
 * Each frame takes the selection's current index, turns that player's model about the vertical
 * axis and copies its name into the label.
 */
#include "content/MenuShowcase.h"

#include "engine/core/Time.h"

namespace content {

using namespace engine;

void MenuShowcase::Update() {
    game::Tov_PlayerSelection* selection = Selection.Get();
    if (!selection) return;
    const int32_t i = selection->current;
    // An index outside Players, as with an empty list, leaves model and label as they were.
    if (i < 0 || i >= static_cast<int32_t>(selection->Players.size())) return;
    const game::PlayerAttributes& shown = selection->Players[static_cast<size_t>(i)];
    if (SceneObject* model = shown.PlayerObject.Get())
        model->transform().Rotate(Vec3{0.0f, TurnSpeed * Time::deltaTime(), 0.0f});
    if (Text* t = NameText.Get()) t->text = shown.Name;
}

}  // namespace content
