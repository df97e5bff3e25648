/*
 * Passes the aim and fire presses and the swipe axes to the aimNshoot on the same object,
 * overwriting its inputs each Update. HUD taps wait in a Press until the next Update reads them.
 */
#include "hero/aimNshootInput.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game_flow/SceneContract.h"

namespace game {

using namespace engine;

namespace {
const Name kZoom(contract::kAimButton);
const Name kFire(contract::kFireButton);
const Name kMouseX(contract::kLookXAxis);
const Name kMouseY(contract::kLookYAxis);
}  // namespace

void aimNshootInput::Press::Tap() {
    tapped = true;
    tapFrame = Time::frameCount();
}

// A tap made in the same frame as the last named press is dropped: with both in frame 10, frame
// 10's read returns true and frame 11's discards the tap.
bool aimNshootInput::Press::Read(bool namedDown) {
    const uint64_t frame = Time::frameCount();
    const bool tap = tapped && tapFrame != namedFrame;
    tapped = false;
    if (namedDown) namedFrame = frame;
    return namedDown || tap;
}

void aimNshootInput::TapZoom() { zoom_.Tap(); }
void aimNshootInput::TapFire() { fire_.Tap(); }

void aimNshootInput::Start() {
    aim_ = GetComponent<aimNshoot>();
    if (!aim_) Log::Error(std::string(kMissingLabel) + name() + kMissingText);
}

void aimNshootInput::Update() {
    aimNshoot* aim = aim_.Get();
    if (!aim) return;
    const bool zoom = zoom_.Read(Input::GetButtonDown(kZoom));
    const bool fire = fire_.Read(Input::GetButtonDown(kFire));
    aim->_inputs.AssignValue(zoom, fire, Input::GetAxis(kMouseX), Input::GetAxis(kMouseY));
}

}  // namespace game
