/*
 * Builds the game's models in code: each maker fills one Body with a skeleton, a material list,
 * meshes and, for bodies that move by themselves, animation clips, and AllBodies runs the makers
 * one after another. Bones come first, because meshes and clips refer to them by index or name;
 * the inverse bind is computed once the last bone is in. Humanoids share a skeleton and the armour
 * fitted to it, while drones, the walker and the cars are rigid meshes that each hang on one bone.
 * The same car pieces serve the drivable cars and the transformation, so their shapes stay equal.
 * Meshes name their material by its position in the list, so lists and indexes must change
 * together.
 */
#include "tools/assetgen/Bodies.h"

#include <algorithm>
#include <deque>
#include <cmath>
#include <functional>

#include "tools/assetgen/Humanoid.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {

using engine::Color;
using engine::Quat;
using engine::Vec3;

namespace {

// The values are positions in the list that Materials() returns, so the order here and there must
// match. Transformation() also relies on these three taking slots 0 to 2.
enum Mat { kBody = 0, kJoint = 1, kTrim = 2 };

std::vector<engine::ModelMaterial> Materials(Color body, Color trim, Color joint = {0.16f, 0.17f, 0.2f, 1}) {
    return {{"Body", body, false}, {"Joint", joint, false}, {"Trim", trim, true}};
}

// Adds up the local offsets from the bone to its root, whose parent is -1. Rest rotations are not
// applied, so the sum is the bone's place in the model only when its ancestors rest unrotated.
Vec3 RestPosition(const engine::Skeleton& sk, int bone) {
    Vec3 p{};
    for (int b = bone; b >= 0; b = sk.bones[static_cast<size_t>(b)].parent) p += sk.bones[static_cast<size_t>(b)].position;
    return p;
}

// The armour of a humanoid, one skinned mesh per material.
struct Look {
    // Scales widths and depths but not limb lengths, which come from the skeleton. Head, shoulder
    // pads and hands grow with its square root, so a heavy body does not get an outsized head.
    float bulk = 1.0f;          // width of the armour
    float shoulderPad = 1.0f;   // size of the shoulder pads
    float fist = 1.0f;
    float headTaper = 0.85f;    // top of the helmet
    float chestTaper = 1.15f;   // >1: wider at the shoulders
    bool antenna = false, fins = false, horns = false, backpack = false, spikes = false, visor = true, eye = false;
    // Shifts the chest box 0.04 forward and tips it by 12 degrees. The bones stay where they are,
    // so the clips are not affected.
    bool hunch = false;
};

// Shapes are placed from the skeleton's rest pose, so the humanoid bones must already be in
// body.skeleton and `o` must hold their indexes. Paint, frame and lights are gathered in three
// builders, and each becomes a single mesh at the end.
void Dress(Body& body, const Bones& o, const Look& k) {
    const engine::Skeleton& sk = body.skeleton;
    MeshBuilder paint("Paint", kBody, true), joint("Frame", kJoint, true), trim("Lights", kTrim, true);
    auto P = [&](int b) { return RestPosition(sk, b); };
    const float w = k.bulk;
    // A box along a limb from bone a to bone b.
    auto limb = [&](MeshBuilder& m, int a, int b, float width, float depth, float inset, float taper = 1.0f) {
        // The box is centred between the two joints and is not rotated, so it suits limbs that
        // hang straight down at rest. The inset is shared by both ends: joints 0.36 apart with an
        // inset of 0.05 give a box 0.31 long and a gap of 0.025 at each end, where the joint
        // shapes show. The whole box follows bone a.
        const Vec3 pa = P(a), pb = P(b);
        const float len = Distance(pa, pb);
        const Vec3 c = (pa + pb) * 0.5f;
        m.Box(c, {width, len - inset, depth}, a, {}, taper);
    };
    const Vec3 hips = P(o.hips), chest = P(o.chest), neck = P(o.neck), head = P(o.head);
    paint.Box(hips + Vec3{0, 0.02f, 0}, Vec3{0.36f * w, 0.2f, 0.24f * w}, o.hips, {}, 1.1f);
    // The waist is weighted between hips and spine so that it bends with both. NoBlend ends that
    // before the next shape goes into the same builder; the elbows and knees below do likewise.
    joint.Blend(o.hips, o.spine).Cylinder(hips + Vec3{0, 0.15f, 0}, 0.12f * w, 0.14f, o.spine).NoBlend();
    // The extra 0.06 makes the chest overlap its neighbours: with the centre lowered by 0.05, the
    // upright box runs from 0.05 below the chest bone to 0.01 above the neck bone.
    const float chestH = Distance(chest, neck) + 0.06f;
    paint.Box(chest + Vec3{0, chestH * 0.5f - 0.05f, k.hunch ? 0.04f : 0}, {0.46f * w, chestH, 0.28f * w}, o.chest,
              {k.hunch ? 12.0f : 0.0f, 0, 0}, k.chestTaper);
    paint.Box(P(o.spine) + Vec3{0, 0.1f, 0}, {0.32f * w, 0.16f, 0.22f * w}, o.spine);
    trim.Box(chest + Vec3{0, chestH * 0.55f, 0.15f * w}, {0.16f * w, 0.07f, 0.02f}, o.chest);
    joint.Cylinder(neck + Vec3{0, 0.03f, 0}, 0.06f, 0.08f, o.neck);
    // For a bulk of 1.35 the square root is about 1.16, so the head is 0.30 wide instead of the
    // 0.35 that plain scaling would give.
    const float hs = 0.26f * std::sqrt(w);
    paint.Box(head + Vec3{0, 0.11f, 0}, {hs, 0.24f, hs * 1.05f}, o.head, {}, k.headTaper);
    if (k.visor) trim.Box(head + Vec3{0, 0.13f, hs * 0.53f}, {hs * 0.8f, 0.055f, 0.02f}, o.head);
    if (k.eye) trim.Sphere(head + Vec3{0, 0.12f, hs * 0.5f}, {0.09f, 0.09f, 0.05f}, o.head, 8);
    if (k.antenna) {
        joint.Cylinder(head + Vec3{0.08f, 0.3f, -0.04f}, 0.012f, 0.16f, o.head);
        trim.Sphere(head + Vec3{0.08f, 0.39f, -0.04f}, {0.04f, 0.04f, 0.04f}, o.head, 6);
    }
    // Multiplying both the offset and the roll by s mirrors one horn into the other; the taper of
    // 0.3 narrows the tips.
    if (k.horns)
        for (float s : {-1.0f, 1.0f})
            paint.Box(head + Vec3{s * hs * 0.5f, 0.26f, 0}, {0.05f, 0.2f, 0.06f}, o.head, {0, 0, -s * 25}, 0.3f);
    if (k.fins)
        for (float s : {-1.0f, 1.0f})
            paint.Box(chest + Vec3{s * 0.12f * w, chestH * 0.7f, -0.2f * w}, {0.03f, 0.42f, 0.16f}, o.chest,
                      {-20, 0, s * 10}, 0.4f);
    if (k.backpack) {
        joint.Box(chest + Vec3{0, chestH * 0.45f, -0.19f * w}, {0.3f * w, 0.32f, 0.12f}, o.chest);
        for (float s : {-1.0f, 1.0f})
            trim.Cylinder(chest + Vec3{s * 0.09f * w, chestH * 0.2f, -0.25f * w}, 0.04f, 0.08f, o.chest);
    }
    // Index 0 is the side at -X and 1 the side at +X, as in the bone arrays. Offsets and tilts
    // across the body are multiplied by x so that both sides mirror each other.
    for (int s = 0; s < 2; ++s) {
        const float x = s == 0 ? -1.0f : 1.0f;
        const Vec3 sh = P(o.upperArm[s]);
        paint.Sphere(sh + Vec3{x * 0.03f, 0.02f, 0}, Vec3{0.2f, 0.17f, 0.2f} * (k.shoulderPad * std::sqrt(w)), o.upperArm[s], 10);
        if (k.spikes)
            joint.Box(sh + Vec3{x * 0.06f, 0.14f * k.shoulderPad, 0}, {0.07f, 0.16f, 0.07f}, o.upperArm[s], {0, 0, -x * 20}, 0.2f);
        limb(joint, o.upperArm[s], o.lowerArm[s], 0.09f * w, 0.09f * w, 0.06f);
        joint.Blend(o.upperArm[s], o.lowerArm[s]).Sphere(P(o.lowerArm[s]), {0.1f * w, 0.12f, 0.1f * w}, o.lowerArm[s], 8).NoBlend();
        limb(paint, o.lowerArm[s], o.hand[s], 0.12f * w, 0.12f * w, 0.04f, 1.1f);
        // With a fist of 1.5 and a bulk of 1.35 the factor is about 1.74, which makes the hand
        // 0.17 wide instead of 0.1.
        joint.Box(P(o.hand[s]) - Vec3{0, 0.05f, 0}, Vec3{0.1f, 0.11f, 0.11f} * (k.fist * std::sqrt(w)), o.hand[s]);
        limb(paint, o.upperLeg[s], o.lowerLeg[s], 0.15f * w, 0.17f * w, 0.05f, 1.1f);
        joint.Blend(o.upperLeg[s], o.lowerLeg[s]).Sphere(P(o.lowerLeg[s]), {0.12f * w, 0.14f, 0.12f * w}, o.lowerLeg[s], 8).NoBlend();
        limb(paint, o.lowerLeg[s], o.foot[s], 0.13f * w, 0.15f * w, 0.05f, 1.25f);
        trim.Box(P(o.lowerLeg[s]) + Vec3{0, -0.12f, 0.09f * w}, {0.05f, 0.1f, 0.015f}, o.lowerLeg[s]);
        joint.Box(P(o.foot[s]) + Vec3{0, -0.035f, 0.05f}, {0.13f * w, 0.07f, 0.27f}, o.foot[s]);
    }
    // Skinned meshes are finished with the number of bones present now. Transformation() adds the
    // car's bones after this call, so they are not counted, and the humanoid indexes used here
    // must keep their values.
    const int joints = sk.boneCount();
    for (MeshBuilder* m : {&paint, &joint, &trim})
        if (!m->empty()) body.meshes.push_back(m->Finish(joints));
}

Body Robot(const std::string& name, const Build& b, const Look& look, Color paint, Color trim) {
    Body body;
    // The name doubles as the path below the output folder: assetgen appends ".gltf" to it and
    // creates the folder in front.
    body.name = "robots/" + name;
    const Bones o = AddHumanoidSkeleton(body.skeleton, b);
    body.materials = Materials(paint, trim);
    Dress(body, o, look);
    AddHeroClips(body, o, b);
    return body;
}

// Here `file` is the whole path without its extension. The gunner flag both adds the rifle mesh
// and is passed on to the clip maker, so weapon and movements go together.
Body Brawler(const std::string& file, const Build& b, const Look& look, Color paint, Color trim, bool gunner) {
    Body body;
    body.name = file;
    const Bones o = AddHumanoidSkeleton(body.skeleton, b);
    body.materials = Materials(paint, trim);
    Dress(body, o, look);
    if (gunner) {
        // The rifle rides on the right hand, pointing forward.
        MeshBuilder rifle("Rifle", kJoint, false);
        // The shapes are in the hand bone's own frame, since the mesh follows that single bone.
        // The long box runs along Z from 0.09 behind the hand to 0.53 in front of it.
        rifle.Box({0, -0.06f, 0.22f}, {0.07f, 0.1f, 0.62f}, -1).Box({0, -0.13f, 0.05f}, {0.05f, 0.12f, 0.06f}, -1);
        engine::ModelMesh m = rifle.Finish(0);
        m.bone = o.hand[1];
        body.meshes.push_back(std::move(m));
    }
    AddEnemyClips(body, o, b, gunner);
    return body;
}

// --- Clips of the bodies that are not humanoid ---

using Keys = std::vector<std::pair<float, Vec3>>;  // (share of the clip, Euler or offset)

// Key times are shares of the clip and are multiplied by its length, so the length has to be set
// beforehand: a share of 0.3 in a 0.6 second clip lands at 0.18 seconds. Angles are Euler degrees,
// and keys should be listed in rising order of share.
void Rot(engine::AnimationClip& c, const std::string& bone, const Keys& keys,
         engine::KeyInterpolation interp = engine::KeyInterpolation::Linear) {
    std::vector<float> t;
    std::vector<Quat> q;
    for (const auto& [u, e] : keys) t.push_back(u * c.length), q.push_back(Quat::Euler(e));
    c.AddRotationKeys(bone, t, q, interp);
}

// Keys are offsets from `rest`, but the clip stores the sum. The caller must therefore pass the
// position the bone was given in the skeleton, or the part jumps away from its place when the clip
// plays.
void Move(engine::AnimationClip& c, const std::string& bone, const Vec3& rest, const Keys& keys,
          engine::KeyInterpolation interp = engine::KeyInterpolation::Linear) {
    std::vector<float> t;
    std::vector<Vec3> v;
    for (const auto& [u, p] : keys) t.push_back(u * c.length), v.push_back(rest + p);
    c.AddPositionKeys(bone, t, v, interp);
}

engine::AnimationClip Clip(const std::string& name, float length) {
    engine::AnimationClip c;
    c.name = name;
    c.length = length;
    return c;
}

// A full turn in thirds (a quaternion key pair cannot say more than half a turn).
Keys Spin(float turns) {
    Keys k;
    for (int i = 0; i <= 6; ++i) k.push_back({i / 6.0f, {0, 360.0f * turns * i / 6.0f, 0}});
    return k;
}

// Both drones share bones, rotors and arms. The flag picks the hull and the eye light, and which
// way the hull tips in the attack.
Body Drone(const std::string& file, bool kamikaze, Color hull, Color trim) {
    Body body;
    body.name = file;
    engine::Skeleton& sk = body.skeleton;
    const int root = sk.Add("Root", -1, {});
    const int hullBone = sk.Add("Hull", root, {});
    int rotors[4];
    // Even rotors sit at -X and odd ones at +X, the first two at the front (+Z) and the last two
    // behind.
    for (int k = 0; k < 4; ++k)
        rotors[k] = sk.Add("Rotor" + std::to_string(k), hullBone, {(k % 2 ? 0.62f : -0.62f), 0.2f, (k < 2 ? 0.62f : -0.62f)});
    const int eye = sk.Add("Eye", hullBone, {0, -0.18f, 0.42f});
    sk.ComputeInverseBind();
    body.materials = Materials(hull, trim);
    // A rigid mesh follows one bone completely, so its shapes are given in that bone's frame and
    // not in the body's.
    auto rigid = [&](MeshBuilder& m, int bone) {
        engine::ModelMesh mesh = m.Finish(0);
        mesh.bone = bone;
        body.meshes.push_back(std::move(mesh));
    };
    MeshBuilder shell("Shell", kBody, false);
    if (kamikaze) {
        shell.Sphere({}, {0.85f, 0.7f, 0.85f}, -1, 10);
        // Six spikes stand 60 degrees apart round the ball. For k = 1 the direction is (0.87, 0,
        // 0.5), so the spike is centred at (0.39, 0, 0.225). The pitch of 90 lays the box flat and
        // the yaw turns it along d; std::sin wants radians while the box takes degrees.
        for (int k = 0; k < 6; ++k) {
            const float a = k * 60.0f;
            const Vec3 d{std::sin(a * engine::kDeg2Rad), 0, std::cos(a * engine::kDeg2Rad)};
            shell.Box(d * 0.45f, {0.08f, 0.28f, 0.08f}, -1, {90, a, 0}, 0.1f);
        }
    } else {
        shell.Cylinder({}, 0.55f, 0.22f, -1, {}, 14, 0.3f).Sphere({0, 0.12f, 0}, {0.55f, 0.3f, 0.55f}, -1, 10);
    }
    MeshBuilder arms("Arms", kJoint, false);
    for (int k = 0; k < 4; ++k) {
        // Each arm is a box along Z, centred halfway to its rotor and yawed toward it. For the
        // rotor at (0.62, 0.2, 0.62) that is a length of 0.90 and a yaw of 45 degrees. Half the
        // rotor's height plus 0.1 brings the arm to 0.2, level with the rotor bone.
        const Vec3 p = sk.bones[static_cast<size_t>(rotors[k])].position;
        arms.Box(p * 0.5f + Vec3{0, 0.1f, 0}, {0.08f, 0.06f, p.Magnitude()}, -1, {0, std::atan2(p.x, p.z) * engine::kRad2Deg, 0});
        arms.Cylinder(p + Vec3{0, -0.05f, 0}, 0.07f, 0.1f, -1);
    }
    rigid(shell, hullBone);
    rigid(arms, hullBone);
    for (int k = 0; k < 4; ++k) {
        MeshBuilder blade("Blade" + std::to_string(k), kJoint, false);
        blade.Box({0, 0.02f, 0}, {0.5f, 0.02f, 0.07f}, -1).Box({0, 0.02f, 0}, {0.07f, 0.02f, 0.5f}, -1);
        rigid(blade, rotors[k]);
    }
    MeshBuilder light("EyeLight", kTrim, false);
    // The eye bone sits at the front, at z = 0.42, so the offset of -0.42 carries this box back
    // under the middle of the ball. It still moves with the eye bone when the attack clip shifts
    // it.
    if (kamikaze) light.Box({0, -0.1f, -0.42f}, {0.36f, 0.26f, 0.36f}, -1);
    else light.Sphere({}, {0.24f, 0.24f, 0.24f}, -1, 8);
    rigid(light, eye);

    // Hovering: a slow bob and a tilt, rotors at full spin; faster and nose-down while chasing.
    auto hover = [&](const std::string& name, float length, float bob, float tilt, float spin) {
        engine::AnimationClip c = Clip(name, length);
        // The hull rises at a quarter of the clip and sinks at three quarters. First and last key
        // are equal here and in the sway below, so the hull does not jump when the clip repeats.
        Move(c, "Hull", {}, {{0, {0, 0, 0}}, {0.25f, {0, bob, 0}}, {0.5f, {0, 0, 0}}, {0.75f, {0, -bob, 0}}, {1, {0, 0, 0}}});
        Rot(c, "Hull", {{0, {tilt, 0, 3}}, {0.5f, {tilt, 0, -3}}, {1, {tilt, 0, 3}}});
        for (int k = 0; k < 4; ++k) Rot(c, "Rotor" + std::to_string(k), Spin(spin * (k % 2 ? 1.0f : -1.0f)));
        body.clips.push_back(c);
    };
    hover("Idle", 2.0f, 0.08f, 0, 6);
    hover("Walk", 1.5f, 0.06f, 8, 6);
    hover("Chase", 1.0f, 0.04f, 15, 8);
    engine::AnimationClip attack = Clip("Attack", 0.6f);
    // Positive pitch is nose-down: the kamikaze tips 35 degrees into its dive, while the other
    // drone rears back by 12 as it fires. The peak comes after 0.18 of the 0.6 seconds.
    Rot(attack, "Hull", {{0, {0, 0, 0}}, {0.3f, {kamikaze ? 35.0f : -12.0f, 0, 0}}, {1, {0, 0, 0}}});
    Move(attack, "Eye", sk.bones[static_cast<size_t>(eye)].position, {{0, {}}, {0.2f, {0, 0, -0.06f}}, {1, {}}});
    for (int k = 0; k < 4; ++k) Rot(attack, "Rotor" + std::to_string(k), Spin(5 * (k % 2 ? 1.0f : -1.0f)));
    body.clips.push_back(attack);
    engine::AnimationClip dead = Clip("Dead", 1.5f);
    // Unlike the other clips this one does not return to its first pose. It tips the hull over but
    // has no position keys, so it does not lower the drone.
    Rot(dead, "Hull", {{0, {}}, {1, {60, 0, 80}}});
    for (int k = 0; k < 4; ++k) Rot(dead, "Rotor" + std::to_string(k), {{0, {}}, {1, {0, 90, 0}}});
    body.clips.push_back(dead);
    return body;
}

// The route walker: a box-bodied mech on bird legs (knees bending back) with a gun arm.
Body RouteWalker() {
    Body body;
    body.name = "enemies/RouteWalker";
    engine::Skeleton& sk = body.skeleton;
    const int root = sk.Add("Root", -1, {});
    const int hull = sk.Add("Body", root, {0, 1.25f, 0});
    const int gun = sk.Add("GunArm", hull, {0.45f, 0.1f, 0.15f});
    const int head = sk.Add("Sensor", hull, {0, 0.38f, 0.15f});
    int thigh[2], shin[2], foot[2];
    // The leg offsets add up to a walker standing on y = 0: 1.25 - 0.15 - 0.5 - 0.55 puts the foot
    // bone at 0.05, and the sole of the foot box lies 0.05 below it. A change to one of these
    // heights needs another to make up for it.
    for (int s = 0; s < 2; ++s) {
        const std::string side = s ? ".R" : ".L";
        const float x = s ? 0.28f : -0.28f;
        thigh[s] = sk.Add("Thigh" + side, hull, {x, -0.15f, 0});
        shin[s] = sk.Add("Shin" + side, thigh[s], {0, -0.5f, 0.25f});
        foot[s] = sk.Add("Foot" + side, shin[s], {0, -0.55f, -0.2f});
    }
    sk.ComputeInverseBind();
    body.materials = Materials({0.80f, 0.80f, 0.76f, 1}, {1.0f, 0.15f, 0.1f, 1});
    auto rigid = [&](MeshBuilder& m, int bone) {
        engine::ModelMesh mesh = m.Finish(0);
        mesh.bone = bone;
        body.meshes.push_back(std::move(mesh));
    };
    MeshBuilder box("Hull", kBody, false);
    box.Box({0, 0.05f, 0}, {0.8f, 0.5f, 0.7f}, -1, {}, 0.8f).Box({0, -0.22f, 0}, {0.6f, 0.12f, 0.5f}, -1);
    rigid(box, hull);
    MeshBuilder sensor("Sensor", kTrim, false);
    sensor.Box({0, 0, 0.05f}, {0.35f, 0.12f, 0.3f}, -1);
    rigid(sensor, head);
    MeshBuilder arm("Gun", kJoint, false);
    arm.Box({0.06f, 0, 0.25f}, {0.16f, 0.16f, 0.7f}, -1).Cylinder({0.06f, 0, 0.66f}, 0.05f, 0.2f, -1, {90, 0, 0}, 8);
    rigid(arm, gun);
    for (int s = 0; s < 2; ++s) {
        MeshBuilder t("Thigh" + std::to_string(s), kBody, false), sh("Shin" + std::to_string(s), kJoint, false),
            f("Foot" + std::to_string(s), kJoint, false);
        // The tilts follow the bone offsets: the shin lies 0.5 below and 0.25 ahead of the thigh,
        // an angle of about 26 degrees, and the foot 0.55 below and 0.2 behind the shin, which is
        // 20. Moving those bones means working out these angles again.
        t.Box({0, -0.25f, 0.12f}, {0.14f, 0.58f, 0.16f}, -1, {-26, 0, 0});
        sh.Box({0, -0.27f, -0.1f}, {0.1f, 0.6f, 0.1f}, -1, {20, 0, 0});
        f.Box({0, -0.02f, 0.1f}, {0.16f, 0.06f, 0.36f}, -1);
        rigid(t, thigh[s]);
        rigid(sh, shin[s]);
        rigid(f, foot[s]);
    }
    auto stride = [&](const std::string& name, float length, float swing, float bob) {
        engine::AnimationClip c = Clip(name, length);
        Keys l, r, kl, kr;
        // Nine keys trace one sine cycle, with the thighs in opposite phase. At a quarter of the
        // clip the right thigh is a full swing forward and the left a full swing back. A shin
        // bends by up to 12 degrees while its own leg swings forward, which for the right leg is
        // round the start and end of the cycle and for the left round the middle.
        for (int i = 0; i <= 8; ++i) {
            const float u = i / 8.0f, w = std::sin(2 * engine::kPi * (u - 0.0f));
            r.push_back({u, {-swing * w, 0, 0}});
            l.push_back({u, {swing * w, 0, 0}});
            kr.push_back({u, {-12.0f * std::max(0.0f, std::cos(2 * engine::kPi * u)), 0, 0}});
            kl.push_back({u, {-12.0f * std::max(0.0f, -std::cos(2 * engine::kPi * u)), 0, 0}});
        }
        Rot(c, "Thigh.R", r);
        Rot(c, "Thigh.L", l);
        Rot(c, "Shin.R", kr);
        Rot(c, "Shin.L", kl);
        // The body dips twice in a cycle, at the moments when the legs are furthest apart. The
        // rest position repeats the one given to the "Body" bone above and must change with it.
        Move(c, "Body", {0, 1.25f, 0}, {{0, {0, 0, 0}}, {0.25f, {0, -bob, 0}}, {0.5f, {0, 0, 0}}, {0.75f, {0, -bob, 0}}, {1, {0, 0, 0}}});
        Rot(c, "Body", {{0, {0, 0, 3}}, {0.5f, {0, 0, -3}}, {1, {0, 0, 3}}});
        body.clips.push_back(c);
    };
    engine::AnimationClip idle = Clip("Idle", 2.0f);
    Rot(idle, "Sensor", {{0, {0, -30, 0}}, {0.5f, {0, 30, 0}}, {1, {0, -30, 0}}});
    Move(idle, "Body", {0, 1.25f, 0}, {{0, {}}, {0.5f, {0, -0.03f, 0}}, {1, {}}});
    body.clips.push_back(idle);
    stride("Walk", 1.1f, 20, 0.05f);
    stride("Chase", 0.7f, 30, 0.08f);
    engine::AnimationClip attack = Clip("Attack", 0.6f);
    // The gun kicks back 0.15 within 0.06 seconds and eases forward over the rest of the clip. The
    // rest position is again a copy of the bone's own.
    Move(attack, "GunArm", {0.45f, 0.1f, 0.15f}, {{0, {}}, {0.1f, {0, 0, -0.15f}}, {1, {}}});
    Rot(attack, "Body", {{0, {}}, {0.1f, {-6, 0, 0}}, {1, {}}});
    body.clips.push_back(attack);
    engine::AnimationClip dead = Clip("Dead", 1.5f);
    // The hull drops from 1.25 to 0.5 in the first 0.9 seconds, then settles to 0.45. The thighs
    // fold up meanwhile, because the legs hang from the hull and are carried down with it.
    Move(dead, "Body", {0, 1.25f, 0}, {{0, {}}, {0.6f, {0, -0.75f, 0}}, {1, {0, -0.8f, 0}}});
    Rot(dead, "Body", {{0, {}}, {0.6f, {25, 0, 20}}, {1, {30, 0, 25}}});
    Rot(dead, "Thigh.L", {{0, {}}, {1, {-80, 0, -30}}});
    Rot(dead, "Thigh.R", {{0, {}}, {1, {-70, 0, 30}}});
    body.clips.push_back(dead);
    return body;
}

// --- Cars ---

// Where each kind of surface sits in a car's material list: the cars, the wheel and the
// transformation share the pieces below, each with its own list. The paint is "Body", the
// material the game re-skins.
struct CarMaterials {
    int paint, frame, lamp, glass, tailLight, tyre, rim;
};
constexpr CarMaterials kCarMaterials{0, 1, 2, 3, 4, 5, 6};

// The order is fixed by kCarMaterials, whose numbers are positions in this list. Transformation()
// also takes entry 2 from here for its lamps and copies the entries from 3 onward into the same
// slots of its own list.
std::vector<engine::ModelMaterial> CarMaterialList(Color paint) {
    return {{"Body", paint, false},
            {"Joint", {0.1f, 0.11f, 0.13f, 1}, false},
            {"Trim", {1.0f, 0.95f, 0.75f, 1}, true},
            {"Glass", {0.2f, 0.3f, 0.4f, 0.55f}, false},
            {"TailLight", {0.85f, 0.08f, 0.05f, 1}, true},
            {"Tyre", {0.07f, 0.07f, 0.08f, 1}, false},
            {"Rim", {0.72f, 0.74f, 0.78f, 1}, false}};
}

// A car in its own frame: standing on y = 0, front toward +Z. The wheels are where the game's
// vehicle has them (content/CarForm.h): radius 0.35 m, 0.8 m either side, axles 1.35 m from
// the middle.
struct CarPlan {
    // Lengthways, tailZ must lie behind noseZ, and noseZ more than 0.12 short of half the length,
    // or the hood gets no length. With these defaults the tail is 0.85 long, the doors 2.3 and the
    // nose 1.05, which add up to 4.2.
    float length = 4.2f, width = 1.76f, bottom = 0.34f, bodyH = 0.55f;
    float cabinZ = -0.25f, cabinLength = 2.0f, cabinH = 0.5f, cabinTaper = 0.8f;
    float noseZ = 1.05f, tailZ = -1.25f;  // the doors run between
    bool spoiler = false;
    float wheelRadius = 0.35f, tyreWidth = 0.24f, halfTrack = 0.8f, axleZ = 1.35f;
    float top() const { return bottom + bodyH; }
};

// One piece of a body: its pivot in the body's frame and its meshes in the pivot's (a deque: a
// mesh being built stays put while the next is added).
struct CarPiece {
    std::string name;
    Vec3 at;
    std::deque<MeshBuilder> meshes;
};

// A road wheel round its centre, the axle along X: tyre, rim and five spokes through it, so
// that it is seen to roll from either side.
void WheelMeshes(CarPiece& w, float radius, float width, const CarMaterials& m) {
    const std::string base = "Car." + w.name;
    MeshBuilder tyre(base + ".Tyre", m.tyre, false), rim(base + ".Rim", m.rim, false), hub(base + ".Hub", m.frame, false);
    // The cylinders are rolled by 90 degrees to lie along X. Each inner part is a little wider
    // than the one round it, so it stands out at both sides: for a tyre of 0.24 the rim is 0.26,
    // the spokes 0.28 and the hub 0.29.
    tyre.Cylinder({}, radius, width, -1, {0, 0, 90}, 16);
    rim.Cylinder({}, radius * 0.62f, width + 0.02f, -1, {0, 0, 90}, 16);
    hub.Cylinder({}, radius * 0.16f, width + 0.05f, -1, {0, 0, 90}, 8);
    // Spokes stand 72 degrees apart in the YZ plane, and the box is pitched by the same angle as
    // its centre so that it points outward. Each runs from 0.17 to 0.51 of the radius, from the
    // edge of the hub to inside the rim.
    for (int k = 0; k < 5; ++k) {
        const float a = 72.0f * k, r = a * engine::kDeg2Rad;
        hub.Box(Vec3{0, -std::sin(r), std::cos(r)} * (radius * 0.34f), {width + 0.04f, 0.05f, radius * 0.34f}, -1, {a, 0, 0});
    }
    w.meshes = {tyre, rim, hub};
}

// The body as pieces that together make the whole car: nose, tail, two door halves, hood and
// cabin. The transformation folds these same pieces, so the car it ends in is the car driven.
std::vector<CarPiece> CarPieces(const CarPlan& p, const CarMaterials& m) {
    std::vector<CarPiece> out;
    const float midY = p.bottom + p.bodyH * 0.5f, top = p.top();
    const float w = p.width, hw = w * 0.5f, hl = p.length * 0.5f;
    auto add = [&](const std::string& name, Vec3 at) -> CarPiece& {
        // The reference points into the vector and holds only until the next piece is added, so
        // each block below finishes its piece before another begins.
        out.push_back({name, at, {}});
        return out.back();
    };
    auto mesh = [](CarPiece& c, int material) -> MeshBuilder& {
        // The number in the name is the count of meshes before this one, giving "Car.Nose.0",
        // "Car.Nose.1" and so on.
        c.meshes.emplace_back("Car." + c.name + "." + std::to_string(c.meshes.size()), material, false);
        return c.meshes.back();
    };
    {
        const float len = hl - p.noseZ;
        CarPiece& c = add("Nose", {0, midY, p.noseZ + len * 0.5f});
        // Shapes that end in "- at" are written in the car's frame and moved into the pivot's by
        // the subtraction. The piece's bone adds the pivot back.
        const Vec3 at = c.at;
        mesh(c, m.paint).Box({}, {w, p.bodyH, len}, -1, {}, 0.97f);
        MeshBuilder& lamps = mesh(c, m.lamp);
        MeshBuilder& frame = mesh(c, m.frame);
        for (float s : {-1.0f, 1.0f}) {
            lamps.Box(Vec3{s * w * 0.34f, midY + 0.09f, hl} - at, {0.34f, 0.11f, 0.04f}, -1);
            // The dark panel marks the wheel arch. Its centre lies 0.005 outside the flank and it
            // is 0.02 thick, so it stands 0.015 proud of the paint and does not share its plane.
            frame.Box(Vec3{s * (hw + 0.005f), p.wheelRadius + 0.12f, p.axleZ} - at, {0.02f, 0.3f, p.wheelRadius * 2.3f}, -1);
        }
        frame.Box(Vec3{0, midY - 0.06f, hl} - at, {w * 0.4f, 0.12f, 0.03f}, -1);
        frame.Box(Vec3{0, p.bottom + 0.06f, hl + 0.03f} - at, {w * 0.96f, 0.12f, 0.08f}, -1);
    }
    {
        // tailZ is negative, so the sum is the distance from the rear of the doors to the rear
        // end: 2.1 - 1.25 gives 0.85.
        const float len = hl + p.tailZ;
        CarPiece& c = add("Tail", {0, midY, p.tailZ - len * 0.5f});
        const Vec3 at = c.at;
        mesh(c, m.paint).Box({}, {w, p.bodyH, len}, -1, {}, 0.97f);
        MeshBuilder& lights = mesh(c, m.tailLight);
        MeshBuilder& frame = mesh(c, m.frame);
        for (float s : {-1.0f, 1.0f}) {
            lights.Box(Vec3{s * w * 0.36f, midY + 0.09f, -hl} - at, {0.3f, 0.1f, 0.04f}, -1);
            frame.Box(Vec3{s * (hw + 0.005f), p.wheelRadius + 0.12f, -p.axleZ} - at, {0.02f, 0.3f, p.wheelRadius * 2.3f}, -1);
        }
        frame.Box(Vec3{0, p.bottom + 0.06f, -hl - 0.03f} - at, {w * 0.96f, 0.12f, 0.08f}, -1);
        if (p.spoiler) {
            mesh(c, m.paint).Box(Vec3{0, top + 0.22f, -hl + 0.2f} - at, {w * 0.95f, 0.05f, 0.32f}, -1, {-6, 0, 0});
            // The struts reach from 0.01 below the deck to 0.21 above it, so they sink slightly
            // into both the body and the wing and leave no gap.
            for (float s : {-1.0f, 1.0f}) frame.Box(Vec3{s * w * 0.3f, top + 0.1f, -hl + 0.2f} - at, {0.05f, 0.22f, 0.08f}, -1);
        }
    }
    // Each door half is a solid block from the flank to the centre line, so the two together fill
    // the middle of the car. At a width of 1.76 each is 0.88 wide, centred 0.44 from the middle.
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f, len = p.noseZ - p.tailZ;
        CarPiece& c = add(side == 0 ? "DoorL" : "DoorR", {s * hw * 0.5f, midY, (p.noseZ + p.tailZ) * 0.5f});
        const Vec3 at = c.at;
        mesh(c, m.paint).Box({}, {hw, p.bodyH, len}, -1);
        MeshBuilder& frame = mesh(c, m.frame);
        frame.Box(Vec3{s * (hw + 0.005f), midY + 0.12f, at.z + 0.15f} - at, {0.02f, 0.035f, 0.2f}, -1);
        frame.Box(Vec3{s * (hw + 0.005f), p.bottom + 0.05f, at.z} - at, {0.02f, 0.08f, len}, -1);
    }
    {
        // The hood stops short of the nose at both ends. With the default plan it is 0.93 long and
        // runs from 1.09 to 2.02, leaving 0.04 behind it and 0.08 in front.
        const float len = hl - p.noseZ - 0.12f;
        CarPiece& c = add("Hood", {0, top + 0.03f, p.noseZ + 0.04f + len * 0.5f});
        mesh(c, m.paint).Box({}, {w * 0.84f, 0.06f, len}, -1, {3, 0, 0});
        if (p.spoiler) mesh(c, m.frame).Box({0, 0.05f, -len * 0.1f}, {w * 0.3f, 0.06f, len * 0.45f}, -1, {3, 0, 0}, 0.7f);
    }
    {
        CarPiece& c = add("Cabin", {0, top + p.cabinH * 0.5f, p.cabinZ});
        const float cw = w * 0.86f;
        mesh(c, m.glass).Box({}, {cw, p.cabinH, p.cabinLength}, -1, {}, p.cabinTaper);
        // The roof takes the taper of the glass so that it matches the narrowed top edge. For the
        // hero car, 1.76 * 0.86 * 0.72 gives a roof 1.09 wide and 1.44 long.
        mesh(c, m.paint).Box({0, p.cabinH * 0.5f + 0.025f, 0}, {cw * p.cabinTaper, 0.05f, p.cabinLength * p.cabinTaper}, -1);
        // Inside: the dashboard and two seats, seen through the glass.
        MeshBuilder& inside = mesh(c, m.frame);
        inside.Box({0, -p.cabinH * 0.3f, p.cabinLength * 0.4f}, {cw * 0.9f, 0.12f, 0.25f}, -1);
        for (float s : {-1.0f, 1.0f}) {
            inside.Box({s * cw * 0.24f, -p.cabinH * 0.38f, -p.cabinLength * 0.08f}, {0.42f, 0.1f, 0.45f}, -1);
            inside.Box({s * cw * 0.24f, -p.cabinH * 0.1f, -p.cabinLength * 0.22f}, {0.42f, 0.5f, 0.1f}, -1, {-12, 0, 0});
        }
    }
    return out;
}

// Rigid meshes of a piece on bone `bone`.
void AddPieceMeshes(Body& body, CarPiece& piece, int bone) {
    // The shapes are relative to the piece's pivot, so the bone has to sit at that pivot in the
    // assembled car.
    for (MeshBuilder& b : piece.meshes) {
        engine::ModelMesh m = b.Finish(0);
        m.bone = bone;
        body.meshes.push_back(std::move(m));
    }
}

// A car body, its pieces on bones of their own, and a steering wheel (bone "SteeringWheel",
// turned by the driver's steering). The road wheels are the vehicle's own (cars/Wheel).
Body Car(const std::string& file, const CarPlan& p, Color paint) {
    Body body;
    body.name = file;
    engine::Skeleton& sk = body.skeleton;
    body.materials = CarMaterialList(paint);
    const int root = sk.Add("Root", -1, {});
    std::vector<CarPiece> pieces = CarPieces(p, kCarMaterials);
    std::vector<int> bones;
    for (const CarPiece& c : pieces) bones.push_back(sk.Add(c.name, root, c.at));
    // The lookup depends on the piece name used in CarPieces(). The steering wheel hangs from this
    // bone, so its position is measured from the middle of the cabin.
    const int cabin = sk.Find("Cabin");
    const Vec3 wheelAt{-0.36f, -p.cabinH * 0.05f, p.cabinLength * 0.3f};  // before the left seat
    const int wheel = sk.Add("SteeringWheel", cabin, wheelAt, Quat::Euler(-25, 0, 0));
    sk.ComputeInverseBind();
    for (size_t i = 0; i < pieces.size(); ++i) AddPieceMeshes(body, pieces[i], bones[i]);
    MeshBuilder steering("Car.Steering", kCarMaterials.frame, false);
    steering.Cylinder({}, 0.17f, 0.03f, -1, {90, 0, 0}, 12).Box({}, {0.32f, 0.03f, 0.02f}, -1).Box({0, -0.08f, 0}, {0.03f, 0.16f, 0.02f}, -1);
    engine::ModelMesh m = steering.Finish(0);
    m.bone = wheel;
    body.meshes.push_back(std::move(m));
    return body;
}

// The shared material list is kept whole although the wheel uses just tyre, rim and frame, because
// the indexes in kCarMaterials count from its start.
Body Wheel(const CarPlan& p) {
    Body body;
    body.name = "cars/Wheel";
    body.materials = CarMaterialList({0.5f, 0.5f, 0.5f, 1});
    const int root = body.skeleton.Add("Root", -1, {});
    body.skeleton.ComputeInverseBind();
    CarPiece w{"Wheel", {}, {}};
    WheelMeshes(w, p.wheelRadius, p.tyreWidth, kCarMaterials);
    AddPieceMeshes(body, w, root);
    return body;
}

// --- The transformation ---

struct RobotSpec {
    std::string name;
    Build build;
    Look look;
    Color paint, trim;
};

// Goes from 0 to 1 with a level start and finish; 0.25 gives about 0.16 and 0.5 gives 0.5. There
// is no clamping, so x must already lie between 0 and 1.
float Ease(float x) { return x * x * (3.0f - 2.0f * x); }
// Runs past 1 and comes back: how a part locks home.
float Lock(float x) {
    // The curve is exactly 0 at x = 0 and 1 at x = 1. In between it peaks at about 1.06 near x =
    // 0.62, so a part overshoots by some 6 percent of its way before it returns.
    constexpr float c1 = 1.3f, c3 = c1 + 1.0f;
    const float k = x - 1.0f;
    return 1.0f + c3 * k * k * k + c1 * k * k;
}

// How one car piece leaves the robot: hidden inside the body part between bones `from` and
// `to` until `start`, then out along an arc that rises by `lift`, growing and turning from
// `fold` into place, locked home at `end` (shares of the clip, robot to car).
struct PieceTrack {
    const char* piece;
    int from, to;
    float start, end;
    Vec3 fold;
    float lift;
    float spin = 0.0f;  // turns about the axle on the way (wheels)
};

// The chosen robot's own body and the car's pieces and wheels, with the two clips of the
// cinematic: RobotToCar, then CarToRobot the same path reversed. Each clip spans its whole
// cinematic, (bool pulse + wait) × the animator's speed of 0.7 seconds: the robot crouches and
// dives forward to lie along the car, while the car's pieces come out of its limbs, back, hips
// and head, unfold round it and lock home one after another; the car then settles on its
// springs. Car meshes are named "Car.*" (the game paints them as the car).
Body Transformation(const RobotSpec& r, const CarPlan& car) {
    Body body;
    body.name = "transformation/" + r.name;
    engine::Skeleton& sk = body.skeleton;
    const Build& b = r.build;
    const Bones o = AddHumanoidSkeleton(sk, b);
    body.materials = Materials(r.paint, r.trim);
    const std::vector<engine::ModelMaterial> carList = CarMaterialList(r.paint);
    // The robot's three materials hold slots 0 to 2, so the car's entries from 3 onward keep their
    // own numbers. The lamps cannot have slot 2, which is the robot's trim, and are appended at
    // the end.
    for (size_t i = 3; i < carList.size(); ++i) body.materials.push_back(carList[i]);
    body.materials.push_back({"Lamp", carList[2].baseColor, true});
    // The lamp index is taken from the size of the list, so this line must come after the lamp is
    // pushed. With eight materials it is 7.
    const CarMaterials mats{kBody, kJoint, static_cast<int>(body.materials.size()) - 1, 3, 4, 5, 6};
    Dress(body, o, r.look);

    std::vector<CarPiece> pieces = CarPieces(car, mats);
    const char* wheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int k = 0; k < 4; ++k) {
        // The position follows the order of the names: odd k is the right side and the first two
        // are the front. The centre is one radius above the ground.
        CarPiece w{wheelNames[k], {(k % 2 ? 1.0f : -1.0f) * car.halfTrack, car.wheelRadius, (k < 2 ? 1.0f : -1.0f) * car.axleZ}, {}};
        WheelMeshes(w, car.wheelRadius, car.tyreWidth, mats);
        pieces.push_back(std::move(w));
    }
    const float height = b.hipHeight() + b.spine + b.chest + b.neck + 0.34f;
    // Lying a little below the body's middle: a backpack or horns stay under the doors' tops.
    const Vec3 lie{0, car.bottom + car.bodyH * 0.33f, -height * 0.5f};
    // Each car piece and each wheel has a row here, matched by exact name. A piece without one
    // would stand at full size in its final place from the start. The start times are staggered
    // and the ends overlap, and no end may lie later than kLocked.
    const std::vector<PieceTrack> tracks = {
        {"WheelRL", o.lowerLeg[0], o.foot[0], 0.14f, 0.5f, {0, 90, 0}, 0.3f, 2},
        {"WheelRR", o.lowerLeg[1], o.foot[1], 0.16f, 0.52f, {0, -90, 0}, 0.3f, 2},
        {"DoorL", o.chest, o.upperArm[0], 0.22f, 0.62f, {0, -100, 70}, 0.6f},
        {"DoorR", o.chest, o.upperArm[1], 0.24f, 0.66f, {0, 100, -70}, 0.6f},
        {"Tail", o.hips, o.spine, 0.3f, 0.7f, {-90, 180, 0}, 0.5f},
        {"WheelFL", o.lowerArm[0], o.hand[0], 0.32f, 0.72f, {0, 90, 0}, 0.4f, 2},
        {"WheelFR", o.lowerArm[1], o.hand[1], 0.34f, 0.74f, {0, -90, 0}, 0.4f, 2},
        {"Nose", o.neck, o.head, 0.38f, 0.76f, {90, 0, 0}, 0.5f},
        {"Hood", o.chest, o.neck, 0.5f, 0.84f, {-150, 0, 0}, 0.9f},
        {"Cabin", o.spine, o.chest, 0.55f, 0.88f, {0, 90, 0}, 1.1f},
    };
    // Small enough to vanish inside a limb, yet not zero: the pieces rest at this scale when the
    // inverse bind is computed, and a zero scale has no inverse.
    constexpr float kHidden = 0.03f;
    constexpr float kLocked = 0.88f;  // every piece is home by here; the car then settles

    auto fold = [&](float u) { return TransformationFold(u, lie); };
    auto partAt = [&](const PieceTrack& t, float u) {
        std::vector<engine::Mat4> m;
        // Poses the robot as it is at share u and takes the midpoint between the two bones in the
        // model's frame. The "Car" bone rests at the origin, so the result can be used directly as
        // a position for its children.
        ToPose(sk, o, b, fold(u)).ModelMatrices(sk, m);
        return (engine::PositionOfMatrix(m[static_cast<size_t>(t.from)]) + engine::PositionOfMatrix(m[static_cast<size_t>(t.to)])) * 0.5f;
    };
    struct PieceKey {
        Vec3 position, euler;
        float scale;
    };
    auto pieceAt = [&](const PieceTrack& t, const CarPiece& c, float u) -> PieceKey {
        // Until its start the piece rides along with the moving body part, and from its end on it
        // sits exactly in place. The formulas below give the same positions at both limits, so
        // nothing jumps. For that, `spin` has to be a whole number of turns, which leaves the
        // starting orientation equal to the plain fold.
        if (u <= t.start) return {partAt(t, u), t.fold, kHidden};
        if (u >= t.end) return {c.at, {}, 1.0f};
        // For DoorL at u = 0.42, k and e are both 0.5 and home is 1.0375. The door is then 3.75
        // percent past its target along the straight line and raised by the full lift of 0.6, with
        // its scale at about 0.9. Full size is reached at k = 0.625, before the piece locks.
        const float k = (u - t.start) / (t.end - t.start), e = Ease(k), home = Lock(e);
        // The departure point is frozen at the start of the flight, so the robot's later movement
        // no longer pulls on the piece.
        const Vec3 from = partAt(t, t.start);
        const Vec3 position = from + (c.at - from) * home + Vec3{0, t.lift * std::sin(engine::kPi * e), 0};
        const Vec3 euler = t.fold * (1.0f - home) + Vec3{360.0f * t.spin * (1.0f - e), 0, 0};
        return {position, euler, kHidden + (1.0f - kHidden) * Ease(std::min(1.0f, k * 1.6f))};
    };

    // A second root, apart from the robot's: the diving body does not carry the pieces with it,
    // and the settling at the end can move the whole car through this bone.
    const int carRoot = sk.Add("Car", -1, {});
    std::vector<int> bones(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The rest pose is the state at share 0, with the pieces tiny inside the robot, so the
        // model shows the robot even when no clip is playing.
        Vec3 rest = pieces[i].at, euler{};
        float scale = 1.0f;
        for (const PieceTrack& t : tracks)
            if (pieces[i].name == t.piece) {
                const PieceKey k = pieceAt(t, pieces[i], 0.0f);
                rest = k.position, euler = k.euler, scale = k.scale;
            }
        bones[i] = sk.Add(pieces[i].name, carRoot, rest, Quat::Euler(euler), Vec3::One() * scale);
    }
    // Has to wait until the car's bones are added as well, since their small rest scale and fold
    // are part of what is inverted.
    sk.ComputeInverseBind();
    for (size_t i = 0; i < pieces.size(); ++i) AddPieceMeshes(body, pieces[i], bones[i]);

    constexpr int kKeys = 60;
    // The clips last 1.75 and 1.61 seconds. Each is sampled at 61 evenly spaced moments, so the
    // arcs and overshoots survive as short steps between keys.
    const float toCar = (0.5f + 2.0f) * 0.7f, toRobot = (0.5f + 1.8f) * 0.7f;
    for (int dir = 0; dir < 2; ++dir) {
        engine::AnimationClip c = Clip(dir == 0 ? "RobotToCar" : "CarToRobot", dir == 0 ? toCar : toRobot);
        std::vector<float> times;
        std::vector<HPose> poses;
        for (int k = 0; k <= kKeys; ++k) {
            const float share = static_cast<float>(k) / kKeys;
            times.push_back(share * c.length);
            // For the way back the times still rise while the pose is read from the far end, so
            // the second clip retraces the first at its own pace.
            poses.push_back(fold(dir == 0 ? share : 1.0f - share));
        }
        AddPoseKeys(c, sk, o, b, times, poses);
        for (const PieceTrack& t : tracks) {
            // The track's name has to be found among the pieces, because the pointer is used below
            // without a further check.
            const CarPiece* piece = nullptr;
            for (const CarPiece& p : pieces)
                if (p.name == t.piece) piece = &p;
            std::vector<Vec3> pos, scale;
            std::vector<Quat> rot;
            for (int k = 0; k <= kKeys; ++k) {
                const float share = static_cast<float>(k) / kKeys;
                const PieceKey key = pieceAt(t, *piece, dir == 0 ? share : 1.0f - share);
                pos.push_back(key.position);
                rot.push_back(Quat::Euler(key.euler));
                scale.push_back(Vec3::One() * key.scale);
            }
            c.AddPositionKeys(t.piece, times, pos);
            c.AddRotationKeys(t.piece, times, rot);
            c.AddScaleKeys(t.piece, times, scale);
        }
        // Locked: the car dips on its springs and comes back up.
        Keys settle;
        for (const float u : {0.0f, kLocked, 0.93f, 0.98f, 1.0f}) {
            // Only the key at 0.93 gets a dip: it lies halfway between 0.88 and 0.98, so the sine
            // is 1 and the car sinks by 0.05. The other four keys are zero.
            const float dip = u > kLocked && u < 0.98f ? -0.05f * std::sin(engine::kPi * (u - kLocked) / (0.98f - kLocked)) : 0.0f;
            settle.push_back({dir == 0 ? u : 1.0f - u, {0, dip, 0}});
        }
        // Taking 1 - u turns the rising shares into falling ones, so the keys are reversed to put
        // their times back in order.
        if (dir == 1) std::reverse(settle.begin(), settle.end());
        Move(c, "Car", {}, settle);
        c.length = dir == 0 ? toCar : toRobot;
        body.clips.push_back(c);
    }
    return body;
}

// Built on the first call and then kept, so references into it stay valid. The order counts:
// AllBodies() paints the hero's car in the colour of the first entry. Fields not set below keep
// the defaults of Build and Look.
const std::vector<RobotSpec>& Robots() {
    static const std::vector<RobotSpec> robots = [] {
        std::vector<RobotSpec> out;
        {
            Build b;
            Look k;
            k.antenna = true;
            k.bulk = 0.95f;
            out.push_back({"Striker", b, k, {0.20f, 0.45f, 0.90f, 1}, {0.85f, 0.95f, 1.0f, 1}});
        }
        {
            Build b;
            b.upperLeg = b.lowerLeg = 0.36f;
            b.shoulderX = 0.34f;
            b.upperArm = 0.3f;
            b.lowerArm = 0.3f;
            b.hipX = 0.15f;
            Look k;
            k.bulk = 1.35f;
            k.shoulderPad = 1.5f;
            k.fist = 1.5f;
            k.headTaper = 1.0f;
            k.chestTaper = 1.3f;
            k.backpack = true;
            out.push_back({"Bulldozer", b, k, {0.90f, 0.50f, 0.12f, 1}, {1.0f, 0.90f, 0.30f, 1}});
        }
        {
            Build b;
            b.upperLeg = 0.5f;
            b.lowerLeg = 0.48f;
            b.chest = 0.24f;
            b.shoulderX = 0.24f;
            b.upperArm = 0.32f;
            b.lowerArm = 0.32f;
            Look k;
            k.bulk = 0.82f;
            k.headTaper = 0.35f;
            k.fins = true;
            k.chestTaper = 1.35f;
            out.push_back({"Phantom", b, k, {0.45f, 0.22f, 0.70f, 1}, {0.40f, 1.0f, 0.95f, 1}});
        }
        {
            Build b;
            b.upperLeg = 0.5f;
            b.lowerLeg = 0.46f;
            b.shoulderX = 0.32f;
            b.chest = 0.26f;
            Look k;
            k.bulk = 1.2f;
            k.horns = true;
            k.backpack = true;
            k.shoulderPad = 1.25f;
            out.push_back({"Titan", b, k, {0.20f, 0.62f, 0.30f, 1}, {1.0f, 0.85f, 0.20f, 1}});
        }
        return out;
    }();
    return robots;
}

// The hero's car, the transformations and the separate wheel are made from this one plan, so a
// change here reaches them together and the car that unfolds still matches the one that is driven.
CarPlan HeroCarPlan() {
    CarPlan p;
    p.spoiler = true;
    p.cabinTaper = 0.72f;
    return p;
}

}  // namespace

// Names must differ between bodies, since each is written to a file of that name and a repeated
// one would overwrite the earlier file.
std::vector<Body> AllBodies() {
    std::vector<Body> out;
    // The four playable robots, in roster order, each its own build and look, and each its own
    // transformation into the hero's car.
    for (const RobotSpec& r : Robots()) out.push_back(Robot(r.name, r.build, r.look, r.paint, r.trim));
    for (const RobotSpec& r : Robots()) out.push_back(Transformation(r, HeroCarPlan()));
    // Enemies.
    {
        Build b;
        b.upperLeg = 0.42f;
        b.lowerLeg = 0.4f;
        b.shoulderX = 0.33f;
        Look k;
        k.bulk = 1.3f;
        k.spikes = true;
        k.hunch = true;
        k.visor = false;
        k.eye = true;
        k.fist = 1.4f;
        // Enemies wear colours no playable robot has (blue, orange, purple, green, crimson):
        // gunmetal with red lights for the thug, crimson and gold for the boss, sand for the gunner.
        out.push_back(Brawler("enemies/Brawler", b, k, {0.36f, 0.36f, 0.40f, 1}, {1.0f, 0.12f, 0.08f, 1}, false));
        // The boss starts from the brawler's build and look and changes them after the brawler has
        // been made. A change to the settings above therefore alters both, and one made from here
        // on touches just the boss.
        k.horns = true;
        k.backpack = true;
        k.shoulderPad = 1.4f;
        out.push_back(Brawler("enemies/Boss", b, k, {0.42f, 0.05f, 0.07f, 1}, {1.0f, 0.8f, 0.15f, 1}, false));
    }
    {
        Build b;
        Look k;
        k.bulk = 1.05f;
        k.backpack = true;
        k.headTaper = 0.95f;
        out.push_back(Brawler("enemies/Gunner", b, k, {0.66f, 0.58f, 0.40f, 1}, {1.0f, 0.85f, 0.1f, 1}, true));
    }
    out.push_back(RouteWalker());
    out.push_back(Drone("enemies/LaserDrone", false, {0.09f, 0.09f, 0.10f, 1}, {1.0f, 0.15f, 0.1f, 1}));
    out.push_back(Drone("enemies/KamikazeDrone", true, {0.95f, 0.78f, 0.1f, 1}, {1.0f, 0.15f, 0.1f, 1}));
    // Cars: the hero's (in the first character's paint; the game repaints it), the traffic's
    // (repainted per car) and the wheel both drive on.
    out.push_back(Car("cars/HeroCar", HeroCarPlan(), Robots().front().paint));
    {
        // Only the upper body and cabin differ from the default plan. Wheel radius, track and
        // axles are left alone so that the one wheel model, made from the hero's plan, fits this
        // car too.
        CarPlan t;
        t.bodyH = 0.6f;
        t.cabinLength = 2.3f;
        t.cabinH = 0.55f;
        t.cabinTaper = 0.9f;
        t.cabinZ = -0.2f;
        out.push_back(Car("cars/TrafficCar", t, {0.7f, 0.7f, 0.72f, 1}));
    }
    out.push_back(Wheel(HeroCarPlan()));
    return out;
}

}  // namespace assetgen
