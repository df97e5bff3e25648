/*
 * Fills the menu's partner widgets once, in Start, from the SDK facade's answers and wires two
 * buttons to the pages it opens; each reference is tested first, so a scene may leave any of the
 * three unset.
 */
#include "services/SdkUIManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/Sdk.h"

namespace game {

namespace {
// Reuses the Button the scene put on the object, so the new listener joins that one; a Button is
// added only where none exists.
engine::Button& ButtonOf(engine::SceneObject& object) {
    engine::Button* b = object.GetComponent<engine::Button>();
    return b ? *b : object.AddComponent<engine::Button>();
}
}  // namespace

GS_DEFINE_METHODS(SdkUIManager, engine::Component, GS_M(SdkUIManager, showPrivacy), GS_M(SdkUIManager, showMoreGame))

void SdkUIManager::Start() {
    if (engine::Text* text = kefuTxt.Get()) {
        text->text = Orv::Sdk::getServiceEmail();
        text->gameObject().SetActive(Orv::Sdk::getChannel() == Orv::Channel::OPPO);
    }
    if (engine::SceneObject* button = moreGame.Get()) {
        button->SetActive(Orv::Sdk::getChannel() == Orv::Channel::OPPO);
        ButtonOf(*button).onClick.AddListener([] { Orv::Sdk::showMoreGame(); });
    }
    // The privacy button stays as the scene shows it, on every channel.
    if (engine::SceneObject* button = privacyBtn.Get())
        ButtonOf(*button).onClick.AddListener([] { Orv::Sdk::showPrivacy(); });
}

void SdkUIManager::showPrivacy() { Orv::Sdk::showPrivacy(); }

void SdkUIManager::showMoreGame() { Orv::Sdk::showMoreGame(); }

}  // namespace game
