// Removes a one-shot effect's object a fixed time after it starts.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace game {

class CSC_ParticleDel : public engine::Component {
public:
    float lifeTime = 5.0f;

    void Start() override;

private:
    engine::Sequence RemoveLater();
};

}  // namespace game
