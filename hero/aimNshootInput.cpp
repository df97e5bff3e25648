#include "hero/aimNshootInput.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace game {

using namespace engine;

namespace {
const Name kZoom("Zoom");
const Name kFire("Fire");
const Name kMouseX("Mouse X");
const Name kMouseY("Mouse Y");
}  // namespace

void aimNshootInput::Start() {
    aim_ = GetComponent<aimNshoot>();
    if (!aim_) Log::Error(std::string(kMissingLabel) + name() + kMissingText);
}

void aimNshootInput::Update() {
    aimNshoot* aim = aim_.Get();
    if (!aim) return;
    const bool zoom = Input::GetButtonDown(kZoom) || zoomTapped_;
    const bool fire = Input::GetButtonDown(kFire) || fireTapped_;
    zoomTapped_ = fireTapped_ = false;
    aim->_inputs.AssignValue(zoom, fire, Input::GetAxis(kMouseX), Input::GetAxis(kMouseY));
}

}  // namespace game
