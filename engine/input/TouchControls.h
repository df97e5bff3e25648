// TouchControls: the fingers on a touch screen. Each finger is given one role where it lands and
// keeps it until it lifts: the movement stick, a named on-screen button, the UI (a tap clicks
// where the finger lifts) or the look (its drags turn the view). DesktopInput feeds it finger
// events in drawable pixels; it writes what the fingers do into the DeviceState, which the
// ControlMap turns into the named axes and buttons, so any number of fingers act at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

struct DeviceState;

// What lies under a finger where it lands.
struct TouchTarget {
    enum class Kind : int { Look = 0, UI = 1, Button = 2, Stick = 3 };
    Kind kind = Kind::Look;
    std::string button;       // Button: the named button the finger holds
    float stickRadius = 0.0f;  // Stick: pixels from the centre to full deflection
    bool fixedCentre = false;  // Stick: the base stays at `centre`; else it sits where the thumb lands
    Vec2 centre;
};

class TouchControls {
public:
    // Of the stick's radius: a resting thumb wobbles, and that must not walk the hero.
    static constexpr float kDeadZone = 0.15f;
    // Pushed this far out (of the radius) the stick is at its rim: the hero runs.
    static constexpr float kRimDeflection = 0.9f;

    // The role of a finger landing at a point; without it every finger looks around.
    std::function<TouchTarget(Vec2)> targetAt;

    void Down(int64_t finger, Vec2 at, DeviceState& s);
    void Move(int64_t finger, Vec2 at, DeviceState& s);
    void Up(int64_t finger, Vec2 at, DeviceState& s);
    // Every finger lifted without a click (the window lost focus).
    void ReleaseAll(DeviceState& s);
    // The stick as held now, for drawing.
    TouchStickView stickView() const;
    size_t fingersDown() const { return fingers_.size(); }

private:
    struct Finger {
        int64_t id = 0;
        TouchTarget target;
        Vec2 centre;  // the stick's base
        Vec2 at;
    };
    Finger* Find(int64_t id);
    // The stick and the held buttons from the fingers down.
    void Publish(DeviceState& s) const;
    std::vector<Finger> fingers_;
};

}  // namespace engine
