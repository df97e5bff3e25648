// Shows an interstitial advert when its scene opens.
#pragma once

#include "engine/core/Component.h"

namespace game {

class showinter : public engine::Component {
public:
    void Start() override;
};

}  // namespace game
