/*
 * Runs clicks, picks the tint and keeps the button listed with its scene's UIEventSystem: enabling
 * adds it, while disabling or destruction removes it through listedIn_.
 */
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIEventSystem.h"

namespace engine {

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // True means the click was passed on, not that the handlers succeeded.
    Scene::Guard(this, "onClick", [&] { onClick.Invoke(); });
    return true;
}

}  // namespace engine

namespace engine {

Graphic* Button::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Button::OnEnable() { gameObject().scene().GetSystem<UIEventSystem>().AddButton(this); }

void Button::OnDisable() {
    if (listedIn_) listedIn_->RemoveButton(this);
}

Button::~Button() {
    if (listedIn_) listedIn_->RemoveButton(this);
}

Color Button::CurrentTint() const {
    // Disabled wins over highlighted, so hovering a disabled button changes nothing.
    if (!interactable) return disabledColor;
    return highlighted_ ? highlightedColor : normalColor;
}

}  // namespace engine
