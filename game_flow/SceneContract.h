// The scene contract: the layers, masks, tags, object pools, named inputs and scene names that the
// scenes and the game's components agree on, each defined once here. Every use reads the name.
// The desktop control table (engine/input/ControlMap.cpp) binds the named inputs; the engine
// cannot read this header, so a test checks that the two list the same names.
#pragma once

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "game_flow/Scenes.h"

namespace game::contract {

// --- Layers (0..31) ---

// The ground, streets, kerbs and plain solid props.
inline constexpr int kDefaultLayer = 0;
// The hero's bullets: on the layer that ray and sphere casts skip by default, so no view cone,
// aim ray or camera probe stops at one.
inline constexpr int kBulletLayer = engine::Physics::kIgnoreRaycastLayer;
// Canvases and their widgets; a label only, nothing filters by it.
inline constexpr int kUILayer = 5;
// Enemies and enemy cars: what the hero's bullets, fists and rams hit.
inline constexpr int kEnemyLayer = 9;
// The hero's robot and car: the enemies' foe, the weapon kit's protected layer, turrets' target.
inline constexpr int kHeroLayer = 10;
// Walls the hero can walk up (wall walking).
inline constexpr int kWalkableWallLayer = 11;
// Walls the hero can cling to from a web swing (wall stick's default mask).
inline constexpr int kStickWallLayer = 15;

// --- Masks ---

inline constexpr engine::LayerMask kEnemyMask = engine::LayerBit(kEnemyLayer);
inline constexpr engine::LayerMask kHeroMask = engine::LayerBit(kHeroLayer);
inline constexpr engine::LayerMask kWalkableWallMask = engine::LayerBit(kWalkableWallLayer);
inline constexpr engine::LayerMask kStickWallMask = engine::LayerBit(kStickWallLayer);
// Ground and both kinds of wall: what blocks a line of sight, a camera or a walk.
inline constexpr engine::LayerMask kSolidMask =
    engine::LayerBit(kDefaultLayer) | kWalkableWallMask | kStickWallMask;
// What an enemy's shot stops at: the solid city and the hero.
inline constexpr engine::LayerMask kEnemyShotMask = kSolidMask | kHeroMask;

// --- Tags ---

// The object carrying the level controller.
inline constexpr const char* kGameControllerTag = "GameController";
// Enemies (root objects); also what the hero's contact damage accepts off the enemy layer.
inline constexpr const char* kEnemyTag = "Enemy";
// The hero and the hero's car.
inline constexpr const char* kPlayerTag = "Player";
// The child of a target at which gunners aim.
inline constexpr const char* kLookAtTag = "LookAt";
// Gun objects that ranged enemies fire through the trigger "Fire".
inline constexpr const char* kGunsTag = "Guns";
// The camera that renders the scene when several are on (the engine picks it by this tag).
inline constexpr const char* kMainCameraTag = "MainCamera";

// --- Object pools ---

// The hero's bullets, their impact effects and timed effects.
inline constexpr const char* kBulletPool = "VBullet";
// The blasts of falling wrecks.
inline constexpr const char* kProjectilesPool = "Projectiles";

// --- Named inputs ---

// The movement stick.
inline constexpr const char* kMoveXAxis = "Joystick Move X";
inline constexpr const char* kMoveYAxis = "Joystick Move Y";
// Looking around (swipes on a phone, the mouse or the right stick), and aiming while aiming.
inline constexpr const char* kLookXAxis = "Mouse X";
inline constexpr const char* kLookYAxis = "Mouse Y";
// The free cameras' zoom.
inline constexpr const char* kZoomAxis = "Mouse ScrollWheel";
inline constexpr const char* kJumpButton = "Jump";
inline constexpr const char* kFireButton = "Fire";
// The melee strike.
inline constexpr const char* kPunchButton = "Fire2";
inline constexpr const char* kSprintButton = "Sprint";
// Aiming on and off.
inline constexpr const char* kAimButton = "Zoom";
// Held while swinging on the web line.
inline constexpr const char* kSwingButton = "Swing";

// Every named input above, for the check against the control table.
inline constexpr const char* kAxes[] = {kMoveXAxis, kMoveYAxis, kLookXAxis, kLookYAxis, kZoomAxis};
inline constexpr const char* kButtons[] = {kJumpButton, kFireButton,  kPunchButton,
                                           kSprintButton, kAimButton, kSwingButton};

// --- Scenes ---

// The five scenes of the build list are the members of `Scenes`, loaded by SceneName(member).
// The free camera's tour of the city, outside the build list (--viewer).
inline constexpr const char* kViewerScene = "Viewer";

}  // namespace game::contract
