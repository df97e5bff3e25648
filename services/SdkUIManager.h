// Sets up the partner's customer-service text and the more-games and privacy buttons of a menu
// when it starts: the text and the more-games button are shown only on the OPPO channel.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class SdkUIManager : public engine::Component {
public:
    engine::Ref<engine::Text> kefuTxt;
    engine::Ref<engine::SceneObject> moreGame;
    engine::Ref<engine::SceneObject> privacyBtn;

    void Start() override;
    void showPrivacy();
    void showMoreGame();
    GS_METHODS();
};

}  // namespace game
