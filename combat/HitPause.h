// HitPause: a blow that lands holds the game still for a few hundredths of a second, so it is
// felt. One component in the gameplay scene runs it on real time; Request from anywhere. A pause
// never stretches a slow motion or a pause that something else set: it acts only from the normal
// time scale and gives that back only if it still holds its own.
#pragma once

#include "engine/core/Component.h"

namespace game {

class HitPause : public engine::Component {
public:
    float Scale = 0.05f;      // the time scale of the held moment
    float Longest = 0.15f;    // seconds of real time a pause may last, whatever is asked

    static inline engine::Ref<HitPause> Instance;

    // Holds the game for `realSeconds` (a longer request extends a running pause).
    static void Request(float realSeconds);
    bool Holding() const { return left_ > 0.0f; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Hold(float realSeconds);
    void Release();
    float left_ = 0.0f;
};

}  // namespace game
