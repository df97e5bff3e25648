// The device's back key (Escape) presses a panel's close button while the panel is shown, as a
// person expects of a dialog.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace content {

class BackKeyButton : public engine::Component {
public:
    engine::Ref<engine::Button> Target;

    void Update() override;
};

}  // namespace content
