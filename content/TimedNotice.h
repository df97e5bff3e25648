// A notice that hides itself a few real seconds after it is shown (the menus' confirmations).
#pragma once

#include "engine/core/Component.h"

namespace content {

class TimedNotice : public engine::Component {
public:
    float Seconds = 3.0f;  // real seconds on screen

    void OnEnable() override;
    void Update() override;

private:
    float shown_ = 0.0f;
};

}  // namespace content
