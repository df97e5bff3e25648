#include "tools/assetgen/Bodies.h"

#include <cmath>
#include <functional>

#include "tools/assetgen/Humanoid.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {

using engine::Color;
using engine::Quat;
using engine::Vec3;

namespace {

enum Mat { kBody = 0, kJoint = 1, kTrim = 2 };

std::vector<engine::ModelMaterial> Materials(Color body, Color trim, Color joint = {0.16f, 0.17f, 0.2f, 1}) {
    return {{"Body", body, false}, {"Joint", joint, false}, {"Trim", trim, true}};
}

Vec3 RestPosition(const engine::Skeleton& sk, int bone) {
    Vec3 p{};
    for (int b = bone; b >= 0; b = sk.bones[static_cast<size_t>(b)].parent) p += sk.bones[static_cast<size_t>(b)].position;
    return p;
}

// The armour of a humanoid, one skinned mesh per material.
struct Look {
    float bulk = 1.0f;          // width of the armour
    float shoulderPad = 1.0f;   // size of the shoulder pads
    float fist = 1.0f;
    float headTaper = 0.85f;    // top of the helmet
    float chestTaper = 1.15f;   // >1: wider at the shoulders
    bool antenna = false, fins = false, horns = false, backpack = false, spikes = false, visor = true, eye = false;
    bool hunch = false;
};

void Dress(Body& body, const Bones& o, const Look& k) {
    const engine::Skeleton& sk = body.skeleton;
    MeshBuilder paint("Paint", kBody, true), joint("Frame", kJoint, true), trim("Lights", kTrim, true);
    auto P = [&](int b) { return RestPosition(sk, b); };
    const float w = k.bulk;
    // A box along a limb from bone a to bone b.
    auto limb = [&](MeshBuilder& m, int a, int b, float width, float depth, float inset, float taper = 1.0f) {
        const Vec3 pa = P(a), pb = P(b);
        const float len = Distance(pa, pb);
        const Vec3 c = (pa + pb) * 0.5f;
        m.Box(c, {width, len - inset, depth}, a, {}, taper);
    };
    const Vec3 hips = P(o.hips), chest = P(o.chest), neck = P(o.neck), head = P(o.head);
    paint.Box(hips + Vec3{0, 0.02f, 0}, Vec3{0.36f * w, 0.2f, 0.24f * w}, o.hips, {}, 1.1f);
    joint.Blend(o.hips, o.spine).Cylinder(hips + Vec3{0, 0.15f, 0}, 0.12f * w, 0.14f, o.spine).NoBlend();
    const float chestH = Distance(chest, neck) + 0.06f;
    paint.Box(chest + Vec3{0, chestH * 0.5f - 0.05f, k.hunch ? 0.04f : 0}, {0.46f * w, chestH, 0.28f * w}, o.chest,
              {k.hunch ? 12.0f : 0.0f, 0, 0}, k.chestTaper);
    paint.Box(P(o.spine) + Vec3{0, 0.1f, 0}, {0.32f * w, 0.16f, 0.22f * w}, o.spine);
    trim.Box(chest + Vec3{0, chestH * 0.55f, 0.15f * w}, {0.16f * w, 0.07f, 0.02f}, o.chest);
    joint.Cylinder(neck + Vec3{0, 0.03f, 0}, 0.06f, 0.08f, o.neck);
    const float hs = 0.26f * std::sqrt(w);
    paint.Box(head + Vec3{0, 0.11f, 0}, {hs, 0.24f, hs * 1.05f}, o.head, {}, k.headTaper);
    if (k.visor) trim.Box(head + Vec3{0, 0.13f, hs * 0.53f}, {hs * 0.8f, 0.055f, 0.02f}, o.head);
    if (k.eye) trim.Sphere(head + Vec3{0, 0.12f, hs * 0.5f}, {0.09f, 0.09f, 0.05f}, o.head, 8);
    if (k.antenna) {
        joint.Cylinder(head + Vec3{0.08f, 0.3f, -0.04f}, 0.012f, 0.16f, o.head);
        trim.Sphere(head + Vec3{0.08f, 0.39f, -0.04f}, {0.04f, 0.04f, 0.04f}, o.head, 6);
    }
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
    for (int s = 0; s < 2; ++s) {
        const float x = s == 0 ? -1.0f : 1.0f;
        const Vec3 sh = P(o.upperArm[s]);
        paint.Sphere(sh + Vec3{x * 0.03f, 0.02f, 0}, Vec3{0.2f, 0.17f, 0.2f} * (k.shoulderPad * std::sqrt(w)), o.upperArm[s], 10);
        if (k.spikes)
            joint.Box(sh + Vec3{x * 0.06f, 0.14f * k.shoulderPad, 0}, {0.07f, 0.16f, 0.07f}, o.upperArm[s], {0, 0, -x * 20}, 0.2f);
        limb(joint, o.upperArm[s], o.lowerArm[s], 0.09f * w, 0.09f * w, 0.06f);
        joint.Blend(o.upperArm[s], o.lowerArm[s]).Sphere(P(o.lowerArm[s]), {0.1f * w, 0.12f, 0.1f * w}, o.lowerArm[s], 8).NoBlend();
        limb(paint, o.lowerArm[s], o.hand[s], 0.12f * w, 0.12f * w, 0.04f, 1.1f);
        joint.Box(P(o.hand[s]) - Vec3{0, 0.05f, 0}, Vec3{0.1f, 0.11f, 0.11f} * (k.fist * std::sqrt(w)), o.hand[s]);
        limb(paint, o.upperLeg[s], o.lowerLeg[s], 0.15f * w, 0.17f * w, 0.05f, 1.1f);
        joint.Blend(o.upperLeg[s], o.lowerLeg[s]).Sphere(P(o.lowerLeg[s]), {0.12f * w, 0.14f, 0.12f * w}, o.lowerLeg[s], 8).NoBlend();
        limb(paint, o.lowerLeg[s], o.foot[s], 0.13f * w, 0.15f * w, 0.05f, 1.25f);
        trim.Box(P(o.lowerLeg[s]) + Vec3{0, -0.12f, 0.09f * w}, {0.05f, 0.1f, 0.015f}, o.lowerLeg[s]);
        joint.Box(P(o.foot[s]) + Vec3{0, -0.035f, 0.05f}, {0.13f * w, 0.07f, 0.27f}, o.foot[s]);
    }
    const int joints = sk.boneCount();
    for (MeshBuilder* m : {&paint, &joint, &trim})
        if (!m->empty()) body.meshes.push_back(m->Finish(joints));
}

Body Robot(const std::string& name, const Build& b, const Look& look, Color paint, Color trim) {
    Body body;
    body.name = "robots/" + name;
    const Bones o = AddHumanoidSkeleton(body.skeleton, b);
    body.materials = Materials(paint, trim);
    Dress(body, o, look);
    AddHeroClips(body, o, b);
    return body;
}

Body Brawler(const std::string& file, const Build& b, const Look& look, Color paint, Color trim, bool gunner) {
    Body body;
    body.name = file;
    const Bones o = AddHumanoidSkeleton(body.skeleton, b);
    body.materials = Materials(paint, trim);
    Dress(body, o, look);
    if (gunner) {
        // The rifle rides on the right hand, pointing forward.
        MeshBuilder rifle("Rifle", kJoint, false);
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

void Rot(engine::AnimationClip& c, const std::string& bone, const Keys& keys,
         engine::KeyInterpolation interp = engine::KeyInterpolation::Linear) {
    std::vector<float> t;
    std::vector<Quat> q;
    for (const auto& [u, e] : keys) t.push_back(u * c.length), q.push_back(Quat::Euler(e));
    c.AddRotationKeys(bone, t, q, interp);
}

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

Body Drone(const std::string& file, bool kamikaze, Color hull, Color trim) {
    Body body;
    body.name = file;
    engine::Skeleton& sk = body.skeleton;
    const int root = sk.Add("Root", -1, {});
    const int hullBone = sk.Add("Hull", root, {});
    int rotors[4];
    for (int k = 0; k < 4; ++k)
        rotors[k] = sk.Add("Rotor" + std::to_string(k), hullBone, {(k % 2 ? 0.62f : -0.62f), 0.2f, (k < 2 ? 0.62f : -0.62f)});
    const int eye = sk.Add("Eye", hullBone, {0, -0.18f, 0.42f});
    sk.ComputeInverseBind();
    body.materials = Materials(hull, trim);
    auto rigid = [&](MeshBuilder& m, int bone) {
        engine::ModelMesh mesh = m.Finish(0);
        mesh.bone = bone;
        body.meshes.push_back(std::move(mesh));
    };
    MeshBuilder shell("Shell", kBody, false);
    if (kamikaze) {
        shell.Sphere({}, {0.85f, 0.7f, 0.85f}, -1, 10);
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
    if (kamikaze) light.Box({0, -0.1f, -0.42f}, {0.36f, 0.26f, 0.36f}, -1);
    else light.Sphere({}, {0.24f, 0.24f, 0.24f}, -1, 8);
    rigid(light, eye);

    // Hovering: a slow bob and a tilt, rotors at full spin; faster and nose-down while chasing.
    auto hover = [&](const std::string& name, float length, float bob, float tilt, float spin) {
        engine::AnimationClip c = Clip(name, length);
        Move(c, "Hull", {}, {{0, {0, 0, 0}}, {0.25f, {0, bob, 0}}, {0.5f, {0, 0, 0}}, {0.75f, {0, -bob, 0}}, {1, {0, 0, 0}}});
        Rot(c, "Hull", {{0, {tilt, 0, 3}}, {0.5f, {tilt, 0, -3}}, {1, {tilt, 0, 3}}});
        for (int k = 0; k < 4; ++k) Rot(c, "Rotor" + std::to_string(k), Spin(spin * (k % 2 ? 1.0f : -1.0f)));
        body.clips.push_back(c);
    };
    hover("Idle", 2.0f, 0.08f, 0, 6);
    hover("Walk", 1.5f, 0.06f, 8, 6);
    hover("Chase", 1.0f, 0.04f, 15, 8);
    engine::AnimationClip attack = Clip("Attack", 0.6f);
    Rot(attack, "Hull", {{0, {0, 0, 0}}, {0.3f, {kamikaze ? 35.0f : -12.0f, 0, 0}}, {1, {0, 0, 0}}});
    Move(attack, "Eye", sk.bones[static_cast<size_t>(eye)].position, {{0, {}}, {0.2f, {0, 0, -0.06f}}, {1, {}}});
    for (int k = 0; k < 4; ++k) Rot(attack, "Rotor" + std::to_string(k), Spin(5 * (k % 2 ? 1.0f : -1.0f)));
    body.clips.push_back(attack);
    engine::AnimationClip dead = Clip("Dead", 1.5f);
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
    Move(attack, "GunArm", {0.45f, 0.1f, 0.15f}, {{0, {}}, {0.1f, {0, 0, -0.15f}}, {1, {}}});
    Rot(attack, "Body", {{0, {}}, {0.1f, {-6, 0, 0}}, {1, {}}});
    body.clips.push_back(attack);
    engine::AnimationClip dead = Clip("Dead", 1.5f);
    Move(dead, "Body", {0, 1.25f, 0}, {{0, {}}, {0.6f, {0, -0.75f, 0}}, {1, {0, -0.8f, 0}}});
    Rot(dead, "Body", {{0, {}}, {0.6f, {25, 0, 20}}, {1, {30, 0, 25}}});
    Rot(dead, "Thigh.L", {{0, {}}, {1, {-80, 0, -30}}});
    Rot(dead, "Thigh.R", {{0, {}}, {1, {-70, 0, 30}}});
    body.clips.push_back(dead);
    return body;
}

// --- Cars ---

struct CarPlan {
    float length = 4.2f, width = 1.8f, bodyY = 0.42f, bodyH = 0.55f;
    float cabinZ = -0.25f, cabinLength = 2.0f, cabinH = 0.5f, cabinTaper = 0.8f;
    bool spoiler = false, van = false;
};

// A car body: chassis, cabin, lights and a steering wheel (bone "SteeringWheel", turned by the
// driver's steering). The road wheels are the vehicle's own.
Body Car(const std::string& file, const CarPlan& p, Color paint) {
    Body body;
    body.name = file;
    engine::Skeleton& sk = body.skeleton;
    const int root = sk.Add("Root", -1, {});
    const int wheel = sk.Add("SteeringWheel", root, {-0.38f, p.bodyY + 0.45f, p.cabinZ + p.cabinLength * 0.32f},
                             Quat::Euler(-25, 0, 0));
    sk.ComputeInverseBind();
    body.materials = Materials(paint, {1.0f, 0.95f, 0.75f, 1}, {0.1f, 0.11f, 0.13f, 1});
    body.materials.push_back({"Glass", {0.25f, 0.35f, 0.45f, 1}, false});
    auto rigid = [&](MeshBuilder& m, int bone) {
        engine::ModelMesh mesh = m.Finish(0);
        mesh.bone = bone;
        body.meshes.push_back(std::move(mesh));
    };
    MeshBuilder shell("Shell", kBody, false);
    shell.Box({0, p.bodyY, 0}, {p.width, p.bodyH, p.length}, -1, {}, 0.96f);
    shell.Box({0, p.bodyY + p.bodyH * 0.5f + 0.02f, p.length * 0.36f}, {p.width * 0.9f, 0.06f, p.length * 0.26f}, -1, {4, 0, 0});
    if (p.spoiler) shell.Box({0, p.bodyY + p.bodyH * 0.5f + 0.22f, -p.length * 0.46f}, {p.width * 0.95f, 0.05f, 0.3f}, -1);
    rigid(shell, root);
    MeshBuilder cabin("Cabin", 3, false);
    const float cy = p.bodyY + p.bodyH * 0.5f + p.cabinH * 0.5f;
    cabin.Box({0, cy, p.cabinZ}, {p.width * 0.86f, p.cabinH, p.cabinLength}, -1, {}, p.cabinTaper);
    rigid(cabin, root);
    MeshBuilder roof("Roof", kBody, false);
    roof.Box({0, cy + p.cabinH * 0.5f, p.cabinZ}, {p.width * 0.86f * p.cabinTaper, 0.05f, p.cabinLength * p.cabinTaper}, -1);
    rigid(roof, root);
    MeshBuilder trim("Lamps", kTrim, false);
    for (float s : {-1.0f, 1.0f}) {
        trim.Box({s * p.width * 0.36f, p.bodyY + 0.08f, p.length * 0.5f}, {0.3f, 0.1f, 0.03f}, -1);
    }
    rigid(trim, root);
    MeshBuilder rear("TailLamps", 1, false);
    for (float s : {-1.0f, 1.0f}) rear.Box({s * p.width * 0.38f, p.bodyY + 0.1f, -p.length * 0.5f}, {0.28f, 0.08f, 0.03f}, -1);
    rigid(rear, root);
    MeshBuilder steering("Steering", kJoint, false);
    steering.Cylinder({}, 0.17f, 0.03f, -1, {90, 0, 0}, 12).Box({0, 0, 0}, {0.32f, 0.03f, 0.02f}, -1);
    rigid(steering, wheel);
    return body;
}

// --- The transformation ---

// The robot's limbs and the car's panels are bones; each clip moves every part from one form to
// the other over the whole cinematic, one after another, with a short overshoot as it locks
// (the final key steps into place). RobotToCar and CarToRobot are the same path, reversed.
Body Transformation() {
    Body body;
    body.name = "transformation/Transformation";
    engine::Skeleton& sk = body.skeleton;
    body.materials = Materials({0.78f, 0.12f, 0.12f, 1}, {0.6f, 0.9f, 1.0f, 1});
    body.materials.push_back({"Tyre", {0.08f, 0.08f, 0.08f, 1}, false});
    const int root = sk.Add("Root", -1, {});
    struct Part {
        const char* name;
        Vec3 robotPos, robotEuler, carPos, carEuler;
        float start, end;  // share of the clip over which it travels
        std::function<void(MeshBuilder&)> shape;
        int material;
    };
    const float hx = 0.8f, az = 1.35f, wr = 0.35f;
    const std::vector<Part> parts = {
        // Legs fold up under the chassis first.
        {"LegL", {-0.15f, 0.5f, 0}, {}, {-0.4f, 0.32f, -0.9f}, {90, 0, 0}, 0.0f, 0.45f,
         [](MeshBuilder& m) { m.Box({0, 0, 0}, {0.17f, 0.85f, 0.2f}, -1); }, kBody},
        {"LegR", {0.15f, 0.5f, 0}, {}, {0.4f, 0.32f, -0.9f}, {90, 0, 0}, 0.05f, 0.5f,
         [](MeshBuilder& m) { m.Box({0, 0, 0}, {0.17f, 0.85f, 0.2f}, -1); }, kBody},
        // The torso tips forward and becomes the chassis floor.
        {"Torso", {0, 1.25f, 0}, {}, {0, 0.42f, 0.1f}, {90, 0, 0}, 0.1f, 0.6f,
         [](MeshBuilder& m) { m.Box({0, 0, 0}, {0.5f, 0.6f, 0.3f}, -1, {}, 1.15f); }, kBody},
        {"Head", {0, 1.72f, 0}, {}, {0, 0.5f, 0.6f}, {90, 0, 0}, 0.15f, 0.55f,
         [](MeshBuilder& m) { m.Box({0, 0, 0}, {0.24f, 0.24f, 0.25f}, -1, {}, 0.85f).Box({0, 0.02f, 0.13f}, {0.2f, 0.05f, 0.02f}, -1); }, kJoint},
        {"ArmL", {-0.38f, 1.2f, 0}, {0, 0, -8}, {-0.55f, 0.5f, 0.5f}, {90, 0, 0}, 0.12f, 0.55f,
         [](MeshBuilder& m) { m.Box({0, 0, 0}, {0.13f, 0.6f, 0.14f}, -1); }, kJoint},
        {"ArmR", {0.38f, 1.2f, 0}, {0, 0, 8}, {0.55f, 0.5f, 0.5f}, {90, 0, 0}, 0.17f, 0.6f,
         [](MeshBuilder& m) { m.Box({0, 0, 0}, {0.13f, 0.6f, 0.14f}, -1); }, kJoint},
        // Panels: chest plates swing out into hood and trunk, back plates into doors and roof.
        {"Hood", {0, 1.3f, 0.19f}, {80, 0, 0}, {0, 0.62f, 1.3f}, {}, 0.3f, 0.8f,
         [](MeshBuilder& m) { m.Box({0, 0, 0}, {1.8f, 0.08f, 1.5f}, -1); }, kBody},
        {"Trunk", {0, 1.1f, -0.2f}, {-80, 0, 0}, {0, 0.62f, -1.5f}, {}, 0.35f, 0.85f,
         [](MeshBuilder& m) { m.Box({0, 0, 0}, {1.8f, 0.08f, 1.2f}, -1); }, kBody},
        {"DoorL", {-0.3f, 0.9f, -0.15f}, {0, 90, 0}, {-0.88f, 0.42f, 0}, {}, 0.4f, 0.85f,
         [](MeshBuilder& m) { m.Box({0, 0, 0}, {0.06f, 0.55f, 1.9f}, -1); }, kBody},
        {"DoorR", {0.3f, 0.9f, -0.15f}, {0, -90, 0}, {0.88f, 0.42f, 0}, {}, 0.45f, 0.9f,
         [](MeshBuilder& m) { m.Box({0, 0, 0}, {0.06f, 0.55f, 1.9f}, -1); }, kBody},
        {"Roof", {0, 1.62f, -0.18f}, {0, 90, 0}, {0, 1.2f, -0.25f}, {}, 0.5f, 1.0f,
         [](MeshBuilder& m) { m.Box({0, 0, 0}, {1.55f, 0.5f, 2.0f}, -1, {}, 0.8f); }, kBody},
        // Wheels come off the shoulders and heels last.
        {"WheelFL", {-0.55f, 1.45f, -0.1f}, {0, 0, 90}, {-hx, wr, az}, {0, 0, 90}, 0.55f, 1.0f, nullptr, 3},
        {"WheelFR", {0.55f, 1.45f, -0.1f}, {0, 0, 90}, {hx, wr, az}, {0, 0, 90}, 0.6f, 1.0f, nullptr, 3},
        {"WheelRL", {-0.2f, 0.12f, -0.2f}, {0, 0, 90}, {-hx, wr, -az}, {0, 0, 90}, 0.6f, 1.0f, nullptr, 3},
        {"WheelRR", {0.2f, 0.12f, -0.2f}, {0, 0, 90}, {hx, wr, -az}, {0, 0, 90}, 0.65f, 1.0f, nullptr, 3},
    };
    std::vector<int> bones;
    for (const Part& p : parts) bones.push_back(sk.Add(p.name, root, p.robotPos, Quat::Euler(p.robotEuler)));
    sk.ComputeInverseBind();
    for (size_t i = 0; i < parts.size(); ++i) {
        MeshBuilder m(parts[i].name, parts[i].material, false);
        if (parts[i].shape) parts[i].shape(m);
        else m.Cylinder({}, wr, 0.24f, -1, {}, 14);
        engine::ModelMesh mesh = m.Finish(0);
        mesh.bone = bones[i];
        body.meshes.push_back(std::move(mesh));
    }
    // Cinematic clip lengths: (bool pulse + wait) × the animator's speed of 0.7.
    const float toCar = (0.5f + 2.0f) * 0.7f, toRobot = (0.5f + 1.8f) * 0.7f;
    for (int dir = 0; dir < 2; ++dir) {
        engine::AnimationClip c = Clip(dir == 0 ? "RobotToCar" : "CarToRobot", dir == 0 ? toCar : toRobot);
        for (const Part& p : parts) {
            const Vec3 fromPos = dir == 0 ? p.robotPos : p.carPos, toPos = dir == 0 ? p.carPos : p.robotPos;
            const Vec3 fromRot = dir == 0 ? p.robotEuler : p.carEuler, toRot = dir == 0 ? p.carEuler : p.robotEuler;
            // Reversed, the last to fold is the first to unfold.
            const float a = dir == 0 ? p.start : 1.0f - p.end, b = dir == 0 ? p.end : 1.0f - p.start;
            const float lift = 0.35f;  // parts arc up on the way
            const Vec3 mid = (fromPos + toPos) * 0.5f + Vec3{0, lift, 0};
            const Vec3 over = toPos + (toPos - fromPos) * 0.06f;
            std::vector<float> t = {0, a * c.length, (a + b) * 0.5f * c.length, (a + (b - a) * 0.9f) * c.length, b * c.length};
            if (b < 1.0f) t.push_back(c.length);
            std::vector<Vec3> pos = {fromPos, fromPos, mid, over, toPos};
            std::vector<Quat> rot = {Quat::Euler(fromRot), Quat::Euler(fromRot), Slerp(Quat::Euler(fromRot), Quat::Euler(toRot), 0.5f),
                                     Slerp(Quat::Euler(fromRot), Quat::Euler(toRot), 1.05f), Quat::Euler(toRot)};
            if (b < 1.0f) pos.push_back(toPos), rot.push_back(Quat::Euler(toRot));
            // Drop repeated times (a part starting at 0).
            for (size_t k = 1; k < t.size();)
                if (t[k] <= t[k - 1]) t.erase(t.begin() + static_cast<long>(k)), pos.erase(pos.begin() + static_cast<long>(k)),
                                      rot.erase(rot.begin() + static_cast<long>(k));
                else ++k;
            c.AddPositionKeys(p.name, t, pos);
            c.AddRotationKeys(p.name, t, rot);
        }
        // The lock: every part snaps home at the end (step keys).
        c.length = dir == 0 ? toCar : toRobot;
        body.clips.push_back(c);
    }
    return body;
}

}  // namespace

std::vector<Body> AllBodies() {
    std::vector<Body> out;
    // The four playable robots, in roster order, each its own build and look.
    {
        Build b;
        Look k;
        k.antenna = true;
        k.bulk = 0.95f;
        out.push_back(Robot("Striker", b, k, {0.20f, 0.45f, 0.90f, 1}, {0.85f, 0.95f, 1.0f, 1}));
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
        out.push_back(Robot("Bulldozer", b, k, {0.90f, 0.50f, 0.12f, 1}, {1.0f, 0.90f, 0.30f, 1}));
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
        out.push_back(Robot("Phantom", b, k, {0.45f, 0.22f, 0.70f, 1}, {0.40f, 1.0f, 0.95f, 1}));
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
        out.push_back(Robot("Titan", b, k, {0.20f, 0.62f, 0.30f, 1}, {1.0f, 0.85f, 0.20f, 1}));
    }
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
    // Cars.
    {
        CarPlan p;
        p.spoiler = true;
        p.cabinTaper = 0.72f;
        out.push_back(Car("cars/HeroCar", p, {0.78f, 0.12f, 0.12f, 1}));
        CarPlan t;
        t.bodyH = 0.6f;
        t.cabinLength = 2.3f;
        t.cabinH = 0.55f;
        t.cabinTaper = 0.9f;
        t.cabinZ = -0.2f;
        out.push_back(Car("cars/TrafficCar", t, {0.7f, 0.7f, 0.72f, 1}));
    }
    out.push_back(Transformation());
    return out;
}

}  // namespace assetgen
