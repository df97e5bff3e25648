/*
 * Acts only on the frame the key goes down, so holding it clicks once.
 */
#include "content/BackKeyButton.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace content {

using namespace engine;

void BackKeyButton::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    if (Button* b = Target.Get(); b && b->gameObject().activeInHierarchy()) b->Click();
}

}  // namespace content
