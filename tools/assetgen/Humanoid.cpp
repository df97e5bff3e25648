/*
 * Builds a two-armed, two-legged skeleton from a set of measurements and generates its animation
 * clips from formulas. The skeleton comes first, because the bone indices it yields are what later
 * steps use to address joints. Each clip is a function from a progress value u in [0, 1] to an
 * HPose of joint angles and offsets; Sample evaluates it at even steps, and AddPoseKeys turns the
 * results into one key track per joint. Small helpers supply the shared stances and curves, and
 * ToPose converts a single HPose by the same mapping. Side index 0 is left and 1 is right
 * throughout, and a negative x angle swings a limb forward.
 */
#include "tools/assetgen/Humanoid.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

using engine::AnimationClip;
using engine::Quat;
using engine::Vec3;

// Offsets are relative to the parent bone, and each parent is added before its children because
// Add needs the parent's index. The returned indices belong to this skeleton's bone list.
Bones AddHumanoidSkeleton(engine::Skeleton& sk, const Build& b) {
    Bones o{};
    o.root = sk.Add("Root", -1, {});
    o.hips = sk.Add("Hips", o.root, {0, b.hipHeight(), 0});
    o.spine = sk.Add("Spine", o.hips, {0, b.spine, 0});
    o.chest = sk.Add("Chest", o.spine, {0, b.chest, 0});
    o.neck = sk.Add("Neck", o.chest, {0, b.neck, 0});
    o.head = sk.Add("Head", o.neck, {0, 0.08f, 0});
    const char* side[2] = {".L", ".R"};
    for (int s = 0; s < 2; ++s) {
        // Left is negative x, right positive. Arms hang from the chest and legs from the hips, so
        // bending the spine carries the arms along but leaves the legs in place.
        const float x = s == 0 ? -1.0f : 1.0f;
        o.upperArm[s] = sk.Add(std::string("UpperArm") + side[s], o.chest, {x * b.shoulderX, b.shoulderY, 0});
        o.lowerArm[s] = sk.Add(std::string("LowerArm") + side[s], o.upperArm[s], {0, -b.upperArm, 0});
        o.hand[s] = sk.Add(std::string("Hand") + side[s], o.lowerArm[s], {0, -b.lowerArm, 0});
        o.upperLeg[s] = sk.Add(std::string("UpperLeg") + side[s], o.hips, {x * b.hipX, -0.06f, 0});
        o.lowerLeg[s] = sk.Add(std::string("LowerLeg") + side[s], o.upperLeg[s], {0, -b.upperLeg, 0});
        o.foot[s] = sk.Add(std::string("Foot") + side[s], o.lowerLeg[s], {0, -b.lowerLeg, 0});
    }
    // Comes after the last Add so that the whole skeleton is covered.
    sk.ComputeInverseBind();
    return o;
}

namespace {

constexpr float kTau = 2.0f * engine::kPi;

HPose Base() { return BasePose(); }

// One full sine cycle per unit of u, zero at both ends, so looping clips meet without a jump. The
// phase is a delay in cycles: with 0.1 the peak moves from u = 0.25 to 0.35.
float Wave(float u, float phase = 0.0f) { return std::sin(kTau * (u - phase)); }
float Pos(float x) { return x > 0 ? x : 0; }

// Samples `pose(u)` over [0, 1] at `keys` + 1 times into a clip of `length` seconds.
void Sample(Body& body, const Bones& o, const Build& b, const std::string& name, float length, int keys,
            const std::function<HPose(float)>& pose, engine::KeyInterpolation interp = engine::KeyInterpolation::Linear) {
    AnimationClip clip;
    clip.name = name;
    std::vector<float> times;
    std::vector<HPose> poses;
    // The inclusive bound puts a key on both ends: 12 keys over one second give 13 poses, 1/12 s
    // apart. A peak that falls between two keys is cut flat, so choose the count with the curve in
    // mind. It must be at least 1, being the divisor below.
    for (int k = 0; k <= keys; ++k) {
        const float u = static_cast<float>(k) / keys;
        times.push_back(u * length);
        poses.push_back(pose(u));
    }
    AddPoseKeys(clip, body.skeleton, o, b, times, poses, interp);
    clip.length = length;
    body.clips.push_back(std::move(clip));
}

// A walking or running stride: the right foot lands at a quarter of the cycle, the left at
// three quarters. `swing` is the legs' swing, `knee` the bend in the air, `arms` the arm swing.
HPose Stride(float u, float swing, float knee, float arms, float elbow, float bob, float lean) {
    // The legs run half a cycle apart, and the arms oppose them: when the right leg is ahead, the
    // right arm is behind.
    HPose p = Base();
    const float w = Wave(u);  // +1 at u = 0.25: right leg ahead
    p.upperLeg[1] = {-swing * w, 0, 0};
    p.upperLeg[0] = {swing * w, 0, 0};
    // Knees bend while the leg swings through: right around u = 0, left around 0.5.
    p.lowerLeg[1] = {5 + knee * Pos(std::cos(kTau * u)), 0, 0};
    // The constant 5 keeps the knees from locking. With knee at 40, u = 0 bends the right knee to
    // 45 and leaves the left at 5.
    p.lowerLeg[0] = {5 + knee * Pos(-std::cos(kTau * u)), 0, 0};
    // The foot undoes part of the leg's angle so the sole stays nearer level. In Walk at u = 0.25
    // the thigh is at -28 and the knee at 5, giving 8.4 - 1.5 = 6.9.
    p.foot[1] = {-p.upperLeg[1].x * 0.3f - p.lowerLeg[1].x * 0.3f, 0, 0};
    p.foot[0] = {-p.upperLeg[0].x * 0.3f - p.lowerLeg[0].x * 0.3f, 0, 0};
    p.upperArm[1] = {arms * w, 0, 8};
    p.upperArm[0] = {-arms * w, 0, -8};
    p.lowerArm[0] = p.lowerArm[1] = {-elbow, 0, 0};
    // Runs at twice the stride's rate: the hips are lowest at both landings, u = 0.25 and 0.75,
    // and highest at 0 and 0.5, midway between them.
    p.hipsPos = {0, -bob * std::cos(2.0f * kTau * (u - 0.25f)), 0};
    p.spine = {lean, 0, 0};
    // The chest hangs below the hips in the skeleton, so its 6 nearly cancels their -5 and the
    // shoulders stay almost square to the path.
    p.chest = {0, 6 * w, 0};
    p.hips = {0, -5 * w, 0};
    return p;
}

// With legs at 0 the wave drops out and the pose is a still hold, as in Crouch. With 18 at u =
// 0.25 the left thigh and knee are at -52 and 96, the right at -88 and 114.
HPose Crouched(float u, float legs) {
    HPose p = Base();
    const float w = Wave(u);
    p.hipsPos = {0, -0.32f, 0};
    p.upperLeg[0] = {-70 + legs * w, 0, -4};
    p.upperLeg[1] = {-70 - legs * w, 0, 4};
    p.lowerLeg[0] = p.lowerLeg[1] = {105, 0, 0};
    p.lowerLeg[0].x -= legs * 0.5f * w;
    p.lowerLeg[1].x += legs * 0.5f * w;
    p.foot[0] = p.foot[1] = {-35, 0, 0};
    p.spine = {28, 0, 0};
    // Takes back most of the spine's forward lean so the head looks ahead.
    p.neck = {-20, 0, 0};
    p.upperArm[0] = {-30, 0, -12};
    p.upperArm[1] = {-30, 0, 12};
    p.lowerArm[0] = p.lowerArm[1] = {-50, 0, 0};
    return p;
}

// Overwrites the arms, legs and hip offset and keeps the rest of the given pose. The blows and
// wind-ups below repeat these angles (-55, -100, 12, 18) as their starting values, so a change
// here must be made there too or those limbs will jump at the start.
HPose Guard(HPose p) {
    p.upperArm[0] = {-55, 0, -10};
    p.upperArm[1] = {-55, 0, 10};
    p.lowerArm[0] = p.lowerArm[1] = {-100, 0, 0};
    p.upperLeg[0] = {-10, 0, -6};
    p.upperLeg[1] = {12, 0, 6};
    p.lowerLeg[0] = p.lowerLeg[1] = {18, 0, 0};
    p.hipsPos = {0, -0.05f, 0};
    return p;
}

// 0 → 1 → 0 over [a, c] peaking at b: the strike of a blow.
float Strike(float u, float a, float b, float c) {
    // Needs a < b < c. With 0.1, 0.35, 0.85 it gives 0.5 both at u = 0.225 on the way up and at u
    // = 0.6 on the way down.
    if (u <= a || u >= c) return 0.0f;
    return u < b ? (u - a) / (b - a) : 1.0f - (u - b) / (c - b);
}

// The right arm is held nearly level and the left reaches across towards it. The head's turn
// undoes most of the chest's. Only the spine depends on u, and it is upright at 0.
HPose Aiming(float u) {
    HPose p = Base();
    p.upperArm[1] = {-85, 0, 4};
    p.lowerArm[1] = {-8, 0, 0};
    p.upperArm[0] = {-80, 0, 22};
    p.lowerArm[0] = {-35, 0, 0};
    p.chest = {0, -12, 0};
    p.head = {0, 10, 0};
    p.spine = {1.5f * Wave(u), 0, 0};
    return p;
}

}  // namespace

HPose BasePose() {
    HPose p;
    // Opposite z signs hold the arms slightly away from the body on both sides; outward is
    // negative on the left and positive on the right.
    p.upperArm[0] = {0, 0, -8};
    p.upperArm[1] = {0, 0, 8};
    p.lowerArm[0] = p.lowerArm[1] = {-10, 0, 0};
    return p;
}

// Starts from the rest pose, so bones other than the root and hips keep their rest positions and
// limb lengths don't change. The joint mapping repeats the one in AddPoseKeys; a joint added to
// one must be added to the other.
engine::Pose ToPose(const engine::Skeleton& sk, const Bones& o, const Build& b, const HPose& p) {
    engine::Pose pose;
    pose.SetRest(sk);
    auto rot = [&](int bone, const Vec3& e) { pose.rotation[static_cast<size_t>(bone)] = Quat::Euler(e); };
    pose.position[static_cast<size_t>(o.root)] = p.rootPos;
    rot(o.root, p.root);
    // The hips value is an offset from standing height, so that height has to be added back.
    pose.position[static_cast<size_t>(o.hips)] = Vec3{0, b.hipHeight(), 0} + p.hipsPos;
    rot(o.hips, p.hips);
    rot(o.spine, p.spine);
    rot(o.chest, p.chest);
    rot(o.neck, p.neck);
    rot(o.head, p.head);
    for (int s = 0; s < 2; ++s) {
        rot(o.upperArm[s], p.upperArm[s]);
        rot(o.lowerArm[s], p.lowerArm[s]);
        rot(o.hand[s], p.hand[s]);
        rot(o.upperLeg[s], p.upperLeg[s]);
        rot(o.lowerLeg[s], p.lowerLeg[s]);
        rot(o.foot[s], p.foot[s]);
    }
    return pose;
}

// Times and poses must match one to one. Each getter picks one joint out of every pose, and a
// track is written even for a joint that stays still, so a clip states the whole stance. Tracks
// name their bone, whereas Bones holds indices, hence the lookup in the skeleton.
void AddPoseKeys(AnimationClip& clip, const engine::Skeleton& sk, const Bones& o, const Build& b,
                 const std::vector<float>& times, const std::vector<HPose>& poses, engine::KeyInterpolation interp) {
    const auto& bones = sk.bones;
    auto rot = [&](int bone, auto get) {
        std::vector<Quat> q;
        for (const HPose& p : poses) q.push_back(Quat::Euler(get(p)));
        clip.AddRotationKeys(bones[static_cast<size_t>(bone)].name, times, q, interp);
    };
    auto pos = [&](int bone, Vec3 rest, auto get) {
        std::vector<Vec3> v;
        for (const HPose& p : poses) v.push_back(rest + get(p));
        clip.AddPositionKeys(bones[static_cast<size_t>(bone)].name, times, v, interp);
    };
    pos(o.root, {}, [](const HPose& p) { return p.rootPos; });
    rot(o.root, [](const HPose& p) { return p.root; });
    pos(o.hips, {0, b.hipHeight(), 0}, [](const HPose& p) { return p.hipsPos; });
    rot(o.hips, [](const HPose& p) { return p.hips; });
    rot(o.spine, [](const HPose& p) { return p.spine; });
    rot(o.chest, [](const HPose& p) { return p.chest; });
    rot(o.neck, [](const HPose& p) { return p.neck; });
    rot(o.head, [](const HPose& p) { return p.head; });
    for (int s = 0; s < 2; ++s) {
        rot(o.upperArm[s], [s](const HPose& p) { return p.upperArm[s]; });
        rot(o.lowerArm[s], [s](const HPose& p) { return p.lowerArm[s]; });
        rot(o.hand[s], [s](const HPose& p) { return p.hand[s]; });
        rot(o.upperLeg[s], [s](const HPose& p) { return p.upperLeg[s]; });
        rot(o.lowerLeg[s], [s](const HPose& p) { return p.lowerLeg[s]; });
        rot(o.foot[s], [s](const HPose& p) { return p.foot[s]; });
    }
}

HPose TransformationFold(float u, const Vec3& lie) {
    // Ramp is a clamped straight line from a to c, and ease smooths its start and end while
    // keeping 0, 0.5 and 1 fixed.
    auto ramp = [](float x, float a, float c) { return x <= a ? 0.0f : x >= c ? 1.0f : (x - a) / (c - a); };
    auto ease = [](float x) { return x * x * (3.0f - 2.0f * x); };
    HPose p = BasePose();
    // Gathers itself, springs and dives forward to lie face down; arms reach out over the head
    // as it goes and fold back along its sides once it is down.
    const float crouch = ease(ramp(u, 0.0f, 0.12f)) * (1.0f - ease(ramp(u, 0.12f, 0.26f)));
    // Overlapping windows blend the phases. At u = 0.3 the dive is at 0.5, so the body has tipped
    // 45 degrees and covered half of lie, just as the arms' reach peaks. After u = 0.62 every
    // phase is settled and the pose holds.
    const float dive = ease(ramp(u, 0.1f, 0.5f));
    const float reach = Strike(u, 0.1f, 0.3f, 0.55f);
    const float fold = ease(ramp(u, 0.4f, 0.62f));
    p.hipsPos = {0, -0.2f * crouch, 0};
    for (int s = 0; s < 2; ++s) {
        const float side = s == 0 ? -1.0f : 1.0f;
        p.upperLeg[s] = {-45 * crouch, 0, side * 4 * crouch};
        p.lowerLeg[s] = {80 * crouch + 4 * dive, 0, 0};
        p.foot[s] = {-35 * crouch + 40 * dive, 0, 0};
        p.upperArm[s] = {-165 * reach + 12 * fold, 0, side * (8 - 4 * fold)};
        p.lowerArm[s] = {-10 - 25 * crouch + 5 * fold, 0, 0};
    }
    p.spine = {20 * crouch, 0, 0};
    // Lifts the head against the body's forward tip, so it looks ahead rather than into the
    // ground.
    p.neck = {-28 * dive, 0, 0};
    // The root is the ancestor of every other bone, so turning it tips the whole figure.
    p.root = {90 * dive, 0, 0};
    p.rootPos = lie * dive;
    return p;
}


// Appends the player's clips to the body. The bones must come from this body's own skeleton, since
// Sample looks their names up there.
void AddHeroClips(Body& body, const Bones& o, const Build& b) {
    using engine::KeyInterpolation;
    Sample(body, o, b, "Idle", 2.0f, 8, [](float u) {
        HPose p = Base();
        p.chest = {2.5f * Wave(u), 0, 0};
        // The delay makes the head's turn trail the chest's breathing.
        p.head = {0, 6 * Wave(u, 0.1f), 0};
        p.upperArm[0].z -= 3 * Wave(u);
        p.upperArm[1].z += 3 * Wave(u);
        // Adding 1 keeps the offset between -0.02 and 0, so the hips sink with the breath but
        // never rise above standing height.
        p.hipsPos = {0, -0.01f * (1 + Wave(u)), 0};
        return p;
    });
    // The numbers are swing, knee, arms, elbow, bob and lean; Run uses the same stride with larger
    // values.
    Sample(body, o, b, "Walk", 1.0f, 12, [](float u) { return Stride(u, 28, 40, 22, 15, 0.03f, 4); });
    Sample(body, o, b, "Run", 0.66f, 12, [](float u) { return Stride(u, 48, 85, 55, 85, 0.06f, 14); });
    Sample(body, o, b, "Crouch", 1.2f, 6, [](float u) { return Crouched(u, 0); });
    Sample(body, o, b, "CrouchWalk", 1.2f, 12, [](float u) { return Crouched(u, 18); });
    Sample(body, o, b, "Jump", 0.5f, 6, [](float u) {
        HPose p = Base();
        // Reaches 1 at u = 0.5 and stays there, so the tuck is complete in 0.25 s and held to the
        // end.
        const float k = std::min(u * 2.0f, 1.0f);
        p.upperLeg[0] = {-20 - 40 * k, 0, -5};
        p.upperLeg[1] = {-10 - 25 * k, 0, 5};
        p.lowerLeg[0] = {30 + 60 * k, 0, 0};
        p.lowerLeg[1] = {20 + 40 * k, 0, 0};
        p.upperArm[0] = {-40 - 110 * k, 0, -25};
        p.upperArm[1] = {-40 - 110 * k, 0, 25};
        p.spine = {-8 * k, 0, 0};
        return p;
    });
    Sample(body, o, b, "Fall", 0.6f, 6, [](float u) {
        HPose p = Base();
        p.upperArm[0] = {-20, 0, -75 + 12 * Wave(u)};
        p.upperArm[1] = {-20, 0, 75 - 12 * Wave(u)};
        p.lowerArm[0] = p.lowerArm[1] = {-25, 0, 0};
        p.upperLeg[0] = {-25 + 10 * Wave(u), 0, -8};
        p.upperLeg[1] = {-5 - 10 * Wave(u), 0, 8};
        p.lowerLeg[0] = p.lowerLeg[1] = {35, 0, 0};
        p.spine = {-6, 0, 0};
        return p;
    });
    Sample(body, o, b, "Land", 0.4f, 6, [](float u) {
        HPose p = Base();
        // Sinks during the first quarter and recovers over the rest, ending back in the base pose.
        const float d = u < 0.25f ? u / 0.25f : 1.0f - (u - 0.25f) / 0.75f;
        p.hipsPos = {0, -0.3f * d, 0};
        p.upperLeg[0] = p.upperLeg[1] = {-60 * d, 0, 0};
        p.lowerLeg[0] = p.lowerLeg[1] = {95 * d, 0, 0};
        p.foot[0] = p.foot[1] = {-35 * d, 0, 0};
        p.spine = {25 * d, 0, 0};
        p.upperArm[0] = {-30 * d, 0, -30 * d - 8};
        p.upperArm[1] = {-30 * d, 0, 30 * d + 8};
        return p;
    });
    // The combo: a right jab, a left hook, a right high kick.
    Sample(body, o, b, "Punch1", 0.6f, 10, [](float u) {
        HPose p = Guard(Base());
        const float s = Strike(u, 0.1f, 0.35f, 0.85f);
        // At the peak the upper arm is level at -90 and the elbow almost straight at -5; the chest
        // and hips twist with the blow.
        p.upperArm[1] = {-55 - 35 * s, 0, 10 - 6 * s};
        p.lowerArm[1] = {-100 + 95 * s, 0, 0};
        p.chest = {0, -28 * s, 0};
        p.hips = {0, -8 * s, 0};
        return p;
    });
    Sample(body, o, b, "Punch2", 0.6f, 10, [](float u) {
        HPose p = Guard(Base());
        const float s = Strike(u, 0.1f, 0.4f, 0.85f);
        // Unlike the jab, the elbow stays bent at -80 while the arm swings out sideways, so the
        // chest's turn carries the fist round.
        p.upperArm[0] = {-55 - 30 * s, 0, -10 - 60 * s};
        p.lowerArm[0] = {-100 + 20 * s, 0, 0};
        p.chest = {0, 40 * s, 0};
        p.hips = {0, 12 * s, 0};
        return p;
    });
    Sample(body, o, b, "Punch3", 0.8f, 12, [](float u) {
        HPose p = Guard(Base());
        const float s = Strike(u, 0.1f, 0.4f, 0.9f);
        p.upperLeg[1] = {12 - 105 * s, 0, 6};
        // The middle term is zero at both ends of s and largest halfway, so the knee folds before
        // it snaps straight: 18 at s = 0, 49 at 0.5 and 0 at 1.
        p.lowerLeg[1] = {18 + 40 * (1 - s) * s * 4 - 18 * s, 0, 0};
        p.upperLeg[0] = {-10 + 10 * s, 0, -6};
        p.spine = {-18 * s, 0, 0};
        p.upperArm[0] = {-55 + 40 * s, 0, -10 - 35 * s};
        p.chest = {0, 15 * s, 0};
        return p;
    });
    Sample(body, o, b, "Aim", 1.0f, 4, Aiming);
    const char* strafes[4] = {"StrafeForward", "StrafeBack", "StrafeRight", "StrafeLeft"};
    for (int k = 0; k < 4; ++k)
        Sample(body, o, b, strafes[k], 1.0f, 12, [k](float u) {
            HPose p = Aiming(u);
            // Only the legs and hip offset are taken from the stride, so its arm and lean
            // arguments don't matter here. Backward is the forward stride played in reverse; the
            // sideways clips keep just a small forward swing.
            HPose legs = Stride(k == 1 ? 1.0f - u : u, k < 2 ? 24.0f : 4.0f, 35, 0, 0, 0.025f, 0);
            for (int s = 0; s < 2; ++s) {
                p.upperLeg[s] = legs.upperLeg[s];
                p.lowerLeg[s] = legs.lowerLeg[s];
                p.foot[s] = legs.foot[s];
            }
            if (k >= 2) {
                const float dir = k == 2 ? 1.0f : -1.0f, w = Wave(u);
                // The two legs step out in turn, one in each half of the cycle. Going right, the
                // right leg is at 20 at u = 0.25 with the left at -4, and at u = 0.75 the left is
                // at 12 with the right at 4.
                p.upperLeg[1].z = dir * 16 * Pos(w) + 4;
                p.upperLeg[0].z = dir * 16 * Pos(-w) - 4;
            }
            p.hipsPos = legs.hipsPos;
            return p;
        });
    Sample(body, o, b, "WallCling", 1.0f, 4, [](float u) {
        HPose p = Base();
        p.upperArm[0] = {-150, 0, -30};
        p.upperArm[1] = {-150, 0, 30};
        p.lowerArm[0] = p.lowerArm[1] = {-35, 0, 0};
        p.upperLeg[0] = {-30, 0, -18};
        p.upperLeg[1] = {-45, 0, 18};
        p.lowerLeg[0] = p.lowerLeg[1] = {60, 0, 0};
        p.chest = {-4 + 2 * Wave(u), 0, 0};
        p.head = {-25, 0, 0};
        return p;
    });
    Sample(body, o, b, "WallRun", 0.6f, 12, [](float u) {
        HPose p = Stride(u, 50, 90, 45, 80, 0.05f, 10);
        p.root = {0, 0, -18};
        // Replaces z alone, so the arm holds outward but keeps the stride's swing.
        p.upperArm[1].z = 40;
        return p;
    });
    Sample(body, o, b, "WallWalk", 1.0f, 12, [](float u) {
        // The arm swing is 0 because both upper arms are set again below, swinging around a raised
        // -40.
        HPose p = Stride(u, 30, 45, 0, 40, 0.03f, 16);
        p.upperArm[0] = {-40 - 20 * Wave(u), 0, -12};
        p.upperArm[1] = {-40 + 20 * Wave(u), 0, 12};
        return p;
    });
    Sample(body, o, b, "Swing", 1.2f, 8, [](float u) {
        HPose p = Base();
        p.upperArm[1] = {-172, 0, 6};
        p.lowerArm[1] = {-5, 0, 0};
        p.upperArm[0] = {-30, 0, -55};
        // Both legs share the same wave, so they sway together like a pendulum instead of
        // striding.
        p.upperLeg[0] = {-25 + 15 * Wave(u), 0, -6};
        p.upperLeg[1] = {5 + 15 * Wave(u), 0, 6};
        p.lowerLeg[0] = p.lowerLeg[1] = {40, 0, 0};
        return p;
    });
    Sample(body, o, b, "Hit", 0.4f, 6, [](float u) {
        HPose p = Base();
        // Snaps back in the first fifth of the clip and spends the rest recovering.
        const float s = Strike(u, 0.0f, 0.2f, 1.0f);
        p.spine = {-22 * s, 0, 0};
        p.head = {-20 * s, 0, 0};
        p.upperArm[0] = {-40 * s, 0, -8 - 30 * s};
        p.upperArm[1] = {-40 * s, 0, 8 + 30 * s};
        p.hipsPos = {0, 0, -0.08f * s};
        return p;
    });
    Sample(body, o, b, "Death", 1.5f, 10, [](float u) {
        HPose p = Base();
        // Complete at u = 0.6, or 0.9 s; the body then lies still until 1.5 s. Squaring k makes
        // the fall gather speed.
        const float k = std::min(u / 0.6f, 1.0f);
        p.root = {-84 * k * k, 0, 0};
        // The root pivots at ground level, so a fallen body would lie half sunk; the lift makes up
        // for its thickness.
        p.rootPos = {0, 0.18f * k, 0};
        p.lowerLeg[0] = {25 * k, 0, 0};
        p.lowerLeg[1] = {50 * k, 0, 0};
        p.upperArm[0] = {-30 * k, 0, -60 * k};
        p.upperArm[1] = {-20 * k, 0, 75 * k};
        p.head = {-15 * k, 20 * k, 0};
        return p;
    });
    // The gun's kick, snapped on and eased off: its first key holds (step).
    Sample(body, o, b, "Shoot", 0.2f, 2, [](float u) {
        HPose p = Aiming(0);
        // The three keys have kicks of 12, 6 and 0, and Step holds each until the next.
        p.upperArm[1].x -= 12 * (1 - u);
        p.lowerArm[1].x -= 18 * (1 - u);
        return p;
    }, KeyInterpolation::Step);

    // Footfalls of the stride clips, for the footstep sounds.
    for (engine::AnimationClip& c : body.clips)
        if (c.name == "Walk" || c.name == "Run" || c.name == "WallWalk") {
            // These fractions are the landings in Stride, turned into seconds: for Run, 0.165 and
            // 0.495. A new clip built on Stride needs its name in the test above to get footfalls.
            c.AddEvent(c.length * 0.25f, "RightFoot");
            c.AddEvent(c.length * 0.75f, "LeftFoot");
        }
}

// The gunner flag swaps the three blows for rifle shots, gives the walk a carrying pose and leaves
// out the wind-ups.
void AddEnemyClips(Body& body, const Bones& o, const Build& b, bool gunner) {
    Sample(body, o, b, "Idle", 2.0f, 8, [](float u) {
        HPose p = Guard(Base());
        p.chest = {6 + 3 * Wave(u), 0, 0};
        p.head = {0, 12 * Wave(u), 0};
        return p;
    });
    Sample(body, o, b, "Walk", 1.0f, 12, [gunner](float u) {
        HPose p = Stride(u, 30, 45, gunner ? 0 : 18, 40, 0.05f, 10);
        if (gunner) {
            HPose a = Aiming(u);
            // The left arm holds its aiming angles while the right is lowered; passing 0 for the
            // arm swing keeps the stride from moving them.
            p.upperArm[0] = a.upperArm[0], p.upperArm[1] = {-30, 0, 10}, p.lowerArm[0] = a.lowerArm[0];
            p.lowerArm[1] = {-60, 0, 0};
        }
        return p;
    });
    Sample(body, o, b, "Hit", 0.5f, 6, [](float u) {
        HPose p = Guard(Base());
        const float s = Strike(u, 0.0f, 0.25f, 1.0f);
        p.spine = {-25 * s, 0, 0};
        p.head = {-25 * s, 0, 10 * s};
        p.hipsPos = {0, 0, -0.12f * s};
        return p;
    });
    Sample(body, o, b, "Dead", 1.5f, 10, [](float u) {
        HPose p = Base();
        const float k = std::min(u / 0.7f, 1.0f);
        // Positive, so this body falls on its face, unlike the hero's Death, which goes over
        // backwards.
        p.root = {80 * k * k, 0, 0};
        p.rootPos = {0, 0.2f * k, 0};
        p.upperArm[0] = {-120 * k, 0, -30 * k};
        p.upperArm[1] = {-120 * k, 0, 30 * k};
        p.upperLeg[0] = {10 * k, 0, -10 * k};
        p.lowerLeg[1] = {40 * k, 0, 0};
        return p;
    });
    Sample(body, o, b, "Special", 2.0f, 12, [](float u) {
        // Brace, lean in and pour the flame from both fists, then straighten.
        HPose p = Guard(Base());
        // The second Strike, doubled and capped, reaches 1 at u = 0.1 and would stay there past
        // the end; the first is a gate that returns 0 at u = 1. The brace therefore holds through
        // the key at 1.83 s and is released by the last one at 2 s.
        const float s = Strike(u, 0.05f, 0.2f, 1.0f) > 0 ? std::min(1.0f, Strike(u, 0.05f, 0.15f, 1.9f) * 2.0f) : 0.0f;
        p.upperArm[0] = {-55 - 30 * s, 0, -10 + 18 * s};
        p.upperArm[1] = {-55 - 30 * s, 0, 10 - 18 * s};
        p.lowerArm[0] = p.lowerArm[1] = {-100 + 95 * s, 0, 0};
        p.spine = {15 * s, 0, 0};
        p.hipsPos = {0, -0.12f * s, 0};
        p.upperLeg[0] = {-35 * s - 10, 0, -8};
        p.lowerLeg[0] = {45 * s + 18, 0, 0};
        p.chest = {0, 8 * Wave(u * 4.0f) * s, 0};
        return p;
    });
    // Event times are in seconds and go to the clip just appended, so these lines must directly
    // follow its Sample call. The stop at 1.8 s comes just before the brace is released.
    body.clips.back().AddEvent(0.3f, "StartFireThrow");
    body.clips.back().AddEvent(1.8f, "StopFireThrow");
    for (int k = 1; k <= 3; ++k) {
        Sample(body, o, b, "Attack" + std::to_string(k), 0.9f, 12, [k, gunner](float u) {
            if (gunner) {
                // Shoulder the rifle, fire at a third, ride the kick.
                HPose p = Aiming(u);
                // Peaks at u = 0.36, or 0.324 s, right after the bullet event at 0.3 s.
                const float kick = Strike(u, 0.3f, 0.36f, 0.7f);
                p.upperArm[1].x -= 15 * kick;
                p.spine = {-6 * kick, 0, 0};
                // The commas keep the whole chain under the if, so just the second shot is fired
                // from a crouch.
                if (k == 2) p.hipsPos = {0, -0.25f, 0}, p.upperLeg[0] = p.upperLeg[1] = {-55, 0, 0},
                            p.lowerLeg[0] = p.lowerLeg[1] = {80, 0, 0};
                return p;
            }
            HPose p = Guard(Base());
            // The blow is at full reach at u = 0.4, 0.36 s into the clip.
            const float s = Strike(u, 0.15f, 0.4f, 0.9f);
            if (k == 1) {
                p.upperArm[1] = {-55 - 40 * s, 0, 10};
                p.lowerArm[1] = {-100 + 95 * s, 0, 0};
                p.chest = {10 * s, -30 * s, 0};
            } else if (k == 2) {
                p.upperArm[0] = {-55 - 30 * s, 0, -10 - 65 * s};
                p.lowerArm[0] = {-100 + 25 * s, 0, 0};
                p.chest = {0, 45 * s, 0};
            } else {
                p.upperLeg[1] = {12 - 95 * s, 0, 6};
                p.lowerLeg[1] = {18 - 15 * s, 0, 0};
                p.spine = {-15 * s, 0, 0};
            }
            return p;
        });
        if (gunner) body.clips.back().AddEvent(0.3f, "InstantiateBullet");
    }
    if (gunner) return;
    // The wind-up before each blow: the limb draws back and the body coils, held at the end, so
    // the strike that follows reads from across the street.
    for (int k = 1; k <= 3; ++k) {
        Sample(body, o, b, "Windup" + std::to_string(k), 0.55f, 8, [k](float u) {
            HPose p = Guard(Base());
            // Fully drawn at u = 0.7, about 0.39 s in, then held for the remaining 0.17 s.
            const float s = std::min(1.0f, u / 0.7f);
            const float e = s * s * (3.0f - 2.0f * s);  // eased in and out
            // Starts from the guard's -0.05, then sinks to -0.13 and shifts back as the weight
            // loads.
            p.hipsPos = {0, -0.05f - 0.08f * e, -0.05f * e};
            if (k == 1) {
                p.upperArm[1] = {-55 + 45 * e, 0, 10 + 30 * e};
                p.lowerArm[1] = {-100 - 30 * e, 0, 0};
                // The chest turns opposite to the matching attack, 35 here against -30 there, and
                // the same limb is used, so wind-up and blow of equal number form a pair.
                p.chest = {-6 * e, 35 * e, 0};
            } else if (k == 2) {
                p.upperArm[0] = {-55 + 40 * e, 0, -10 + 35 * e};
                p.lowerArm[0] = {-100 - 25 * e, 0, 0};
                p.chest = {-6 * e, -40 * e, 0};
            } else {
                // The thigh goes back to 42 with the knee folded to 68, the reverse of the forward
                // kick in the third attack.
                p.upperLeg[1] = {12 + 30 * e, 0, 6};
                p.lowerLeg[1] = {18 + 50 * e, 0, 0};
                p.spine = {12 * e, 0, 0};
            }
            return p;
        });
    }
}

}  // namespace assetgen
