#include "engine/input/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "engine/input/ControlMap.h"

namespace engine {

TouchControls::Finger* TouchControls::Find(int64_t id) {
    for (Finger& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void TouchControls::Down(int64_t id, Vec2 at, DeviceState& s) {
    // A finger that lands again without having lifted (a lost event) starts afresh, and its
    // old role ends without a click.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }),
                   fingers_.end());
    Finger f;
    f.id = id;
    f.at = at;
    f.target = targetAt ? targetAt(at) : TouchTarget{};
    using Kind = TouchTarget::Kind;
    if (f.target.kind == Kind::Stick) {
        const bool taken = std::any_of(fingers_.begin(), fingers_.end(),
                                       [](const Finger& o) { return o.target.kind == Kind::Stick; });
        // One thumb holds the stick; a second finger there looks around.
        if (taken || f.target.stickRadius <= 0.0f) f.target = TouchTarget{};
        f.centre = f.target.fixedCentre ? f.target.centre : at;
    }
    if (f.target.kind == Kind::Button) s.touchPressed.push_back(f.target.button);
    if (f.target.kind == Kind::UI) s.mousePosition = at;
    s.touchLanded = true;
    s.device = InputDevice::Touch;
    fingers_.push_back(std::move(f));
    Publish(s);
}

void TouchControls::Move(int64_t id, Vec2 at, DeviceState& s) {
    Finger* f = Find(id);
    if (!f) return;
    if (f->target.kind == TouchTarget::Kind::Look) s.touchLook = s.touchLook + (at - f->at);
    if (f->target.kind == TouchTarget::Kind::UI) s.mousePosition = at;
    f->at = at;
    s.device = InputDevice::Touch;
    Publish(s);
}

void TouchControls::Up(int64_t id, Vec2 at, DeviceState& s) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
    if (it == fingers_.end()) return;
    switch (it->target.kind) {
        case TouchTarget::Kind::Look: s.touchLook = s.touchLook + (at - it->at); break;
        case TouchTarget::Kind::UI:
            // A tap clicks where the finger lifts, as a mouse click happens on release.
            s.mousePosition = at;
            s.clicks.push_back(at);
            break;
        default: break;
    }
    fingers_.erase(it);
    Publish(s);
}

void TouchControls::ReleaseAll(DeviceState& s) {
    fingers_.clear();
    Publish(s);
}

void TouchControls::Publish(DeviceState& s) const {
    s.touchDown = !fingers_.empty();
    s.touchStick = {};
    s.touchStickRim = false;
    s.touchHeld.clear();
    for (const Finger& f : fingers_) {
        if (f.target.kind == TouchTarget::Kind::Button) s.touchHeld.push_back(f.target.button);
        if (f.target.kind != TouchTarget::Kind::Stick) continue;
        // Screen y grows down; the stick's "up" is positive.
        Vec2 d{(f.at.x - f.centre.x) / f.target.stickRadius, (f.centre.y - f.at.y) / f.target.stickRadius};
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        s.touchStickRim = length >= kRimDeflection;
        if (length <= kDeadZone) continue;
        // Past the dead zone the push grows from 0 to 1 at the rim, in the thumb's direction.
        const float push = (std::min(length, 1.0f) - kDeadZone) / (1.0f - kDeadZone);
        s.touchStick = {d.x / length * push, d.y / length * push};
    }
}

TouchStickView TouchControls::stickView() const {
    for (const Finger& f : fingers_) {
        if (f.target.kind != TouchTarget::Kind::Stick) continue;
        Vec2 d = f.at - f.centre;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length > f.target.stickRadius) d = d * (f.target.stickRadius / length);
        return {true, f.centre, f.centre + d};
    }
    return {};
}

}  // namespace engine
