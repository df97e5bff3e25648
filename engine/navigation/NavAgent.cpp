#include "engine/navigation/NavAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavigationImpl.h"

namespace engine {

namespace {
// Corners closer than this count as reached.
constexpr float kCornerRadius = 0.1f;
// The end of a path counts as reached this close (or within stoppingDistance).
constexpr float kArrivalRadius = 0.05f;
}  // namespace

NavAgent::~NavAgent() {
    if (system_) system_->RemoveAgent(this);
}

void NavAgent::OnEnable() {
    gameObject().scene().GetSystem<NavigationSystem>().AddAgent(this);
    placed_ = false;
}

void NavAgent::OnDisable() {
    if (system_) system_->RemoveAgent(this);
    system_ = nullptr;
    placed_ = false;
    polyRef_ = 0;
    velocity_ = Vec3::Zero();
}

bool NavAgent::isOnNavMesh() const { return placed_ && polyRef_ != 0; }

bool NavAgent::Place(NavigationSystem& nav, const Vec3& position) {
    polyRef_ = 0;
    placed_ = false;
    if (!nav.EnsureBuilt()) return false;
    NavigationSystem::Impl& impl = nav.impl();
    dtPolyRef ref = 0;
    Vec3 mesh;
    Vec3 surfacePosition = position - Vec3(0, baseOffset, 0);
    if (!impl.Nearest(surfacePosition, NavigationSystem::Impl::kPlaceExtents, impl.Filter(areaMask), ref, mesh))
        return false;
    polyRef_ = ref;
    meshPosition_ = mesh;
    placed_ = true;
    if (updatePosition) {
        Transform& t = transform();
        t.SetPosition(mesh - Vec3(0, impl.cellHeight - baseOffset, 0));
        syncedVersion_ = t.worldVersion();
    }
    return true;
}

bool NavAgent::Warp(const Vec3& position) {
    ResetPath();
    velocity_ = Vec3::Zero();
    NavigationSystem& nav = gameObject().scene().GetSystem<NavigationSystem>();
    return Place(nav, position);
}

void NavAgent::ResetPath() {
    pathPending_ = false;  // a waiting search is dropped too
    hasPath_ = false;
    corners_.clear();
    corner_ = 0;
    pathStatus_ = NavMeshPathStatus::PathInvalid;
}

bool NavAgent::SetDestination(const Vec3& target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    NavigationSystem& nav = gameObject().scene().GetSystem<NavigationSystem>();
    if (!PlaceIfMoved(nav)) return false;
    const double now = Time::timeAsDouble();
    const float far = std::clamp(FlatDistance(transform().position(), target) / kNearPlan, 1.0f, kFarPlanFactor);
    const bool planned = Distance(target, plannedTarget_) < kReplanDistance * far && now - plannedAt_ < kReplanInterval * far;
    if (planned && hasPath_ && corners_.size() > 1 && pathStatus_ == NavMeshPathStatus::PathComplete) {
        // Keep the route; the end follows the target on the planned end's floor height.
        corners_.back() = {target.x, corners_.back().y, target.z};
        destination_ = corners_.back();
        pathPending_ = false;
        return true;
    }
    if (planned && pathStatus_ == NavMeshPathStatus::PathPartial) {
        // Out of reach a moment ago and hardly moved since: the route to the nearest point that
        // can be reached holds (or the agent waits there), rather than a search every frame.
        pathPending_ = false;
        return true;
    }
    // The frame's straight tries or searches used up: wait for a turn.
    if (FlatDistance(meshPosition_, target) <= kStraightReach) {
        if (!nav.MayTryStraightNow()) return WaitTurn(nav, target);
        if (GoStraight(nav, target)) return true;
    }
    if (!nav.MaySearchNow()) return WaitTurn(nav, target);
    pathPending_ = false;
    return Search(nav, target);
}

bool NavAgent::SetDestinationNear(const Vec3& around, float maxDistance, int sampleMask) {
    if (!std::isfinite(around.x) || !std::isfinite(around.y) || !std::isfinite(around.z)) return false;
    NavigationSystem& nav = gameObject().scene().GetSystem<NavigationSystem>();
    // A switched-off agent is in no line (see WaitTurn).
    if (nav.MaySampleNow() || system_ != &nav)
        return SetDestination(nav.SampleForAgent(around, maxDistance, sampleMask));
    // Placed when its turn comes, like the rest of its plan.
    WaitTurn(nav, around);
    pendingSample_ = true;
    pendingReach_ = maxDistance;
    pendingMask_ = sampleMask;
    return true;
}

bool NavAgent::PlaceIfMoved(NavigationSystem& nav) {
    if (isOnNavMesh() && transform().worldVersion() == syncedVersion_) return true;
    if (Place(nav, transform().position())) return true;
    if (!warned_) {
        warned_ = true;
        Log::Warning("NavAgent on '" + name() + "' is not close enough to the navigation mesh; it stays put.");
    }
    return false;
}

bool NavAgent::WaitTurn(NavigationSystem& nav, const Vec3& target) {
    // The agent follows its old path meanwhile.
    pendingTarget_ = target;
    pendingSample_ = false;
    pathPending_ = true;
    if (system_ != &nav) {
        // Switched off, the agent is in none of the system's lists, and nothing would take it
        // out of the line when it goes: planned for now (it does not move meanwhile anyway).
        SearchPending(nav);
        return true;
    }
    nav.Wait(this);
    return true;
}

bool NavAgent::GoStraight(NavigationSystem& nav, const Vec3& target) {
    if (FlatDistance(meshPosition_, target) > kStraightReach) return false;
    nav.CountStraightTry();
    NavigationSystem::Impl& impl = nav.impl();
    if (!impl.Straight(polyRef_, meshPosition_, target, impl.Filter(areaMask), planned_)) return false;
    TakePlan(target, NavMeshPathStatus::PathComplete);
    pathPending_ = false;  // a search waiting its turn is not needed now
    return true;
}

bool NavAgent::Search(NavigationSystem& nav, const Vec3& target) {
    nav.CountSearch();
    NavigationSystem::Impl& impl = nav.impl();
    NavMeshPathStatus status;
    // Planned apart, so a failure keeps the old path; swapping keeps both buffers' storage, which
    // starts with room for the corners of a path across a city.
    if (planned_.capacity() < kReservedCorners) planned_.reserve(kReservedCorners);
    if (!impl.Plan(polyRef_, meshPosition_, target, impl.Filter(areaMask), planned_, status)) return false;
    TakePlan(target, status);
    return true;
}

void NavAgent::TakePlan(const Vec3& target, NavMeshPathStatus status) {
    corners_.swap(planned_);
    plannedTarget_ = target;
    plannedAt_ = Time::timeAsDouble();
    corner_ = corners_.size() > 1 ? 1 : 0;  // the first corner is where the agent stands
    pathStatus_ = status;
    hasPath_ = true;
    destination_ = corners_.back();
}

void NavAgent::SearchPending(NavigationSystem& nav) {
    pathPending_ = false;
    if (!isOnNavMesh() || transform().worldVersion() != syncedVersion_) {
        if (!Place(nav, transform().position())) return;
    }
    if (pendingSample_) {
        pendingSample_ = false;
        pendingTarget_ = nav.SampleForAgent(pendingTarget_, pendingReach_, pendingMask_);
    }
    if (!GoStraight(nav, pendingTarget_)) Search(nav, pendingTarget_);
}

float NavAgent::remainingDistance() const {
    if (!hasPath_ || corners_.empty()) return 0.0f;
    Vec3 here = transform().position() - Vec3(0, baseOffset, 0);
    float d = Distance(here, corners_[corner_]);
    for (size_t i = corner_ + 1; i < corners_.size(); ++i) d += Distance(corners_[i - 1], corners_[i]);
    return d;
}

Vec3 NavAgent::steeringTarget() const {
    return hasPath_ && !corners_.empty() ? corners_[corner_] : transform().position();
}

void NavAgent::Step(NavigationSystem& nav, float dt) {
    if (dt <= 0.0f) return;
    Transform& t = transform();
    if (!placed_ || t.worldVersion() != syncedVersion_) {
        // First frame, or game code moved the object: put the agent where the object now is.
        if (!Place(nav, t.position())) {
            if (!warned_) {
                warned_ = true;
                Log::Warning("NavAgent on '" + name() + "' is not close enough to the navigation mesh; it stays put.");
            }
            syncedVersion_ = t.worldVersion();
            velocity_ = Vec3::Zero();
            return;
        }
        if (hasPath_) {
            Vec3 goal = corners_.back();
            SetDestination(goal);
        }
    }
    NavigationSystem::Impl& impl = nav.impl();
    const float ch = impl.cellHeight;
    Vec3 surface = meshPosition_ - Vec3(0, ch, 0);

    Vec3 desired{};
    if (hasPath_ && !isStopped) {
        // Skip the corners already reached.
        while (corner_ + 1 < corners_.size() &&
               FlatDistance(surface, corners_[corner_]) <= std::max(kCornerRadius, velocity_.Magnitude() * dt))
            ++corner_;
        float remaining = remainingDistance();
        if (remaining <= std::max(stoppingDistance, kArrivalRadius)) {
            hasPath_ = false;  // arrived
            velocity_ = Vec3::Zero();
        } else {
            Vec3 to = corners_[corner_] - surface;
            to.y = 0;
            float len = to.Magnitude();
            float top = speed;
            if (autoBraking && corner_ + 1 == corners_.size())
                top = std::min(top, std::sqrt(2.0f * std::max(acceleration, 0.01f) *
                                              std::max(0.0f, remaining - stoppingDistance)));
            if (len > kEpsilon) desired = to / len * top;
        }
    }
    velocity_ = MoveTowards(velocity_, desired, std::max(acceleration, 0.0f) * dt);
    if (velocity_.SqrMagnitude() < 1e-8f) {
        velocity_ = Vec3::Zero();
        return;
    }

    // Slide along the mesh surface; walls of the mesh stop the motion.
    dtQueryFilter filter = impl.Filter(areaMask);
    float start[3] = {meshPosition_.x, meshPosition_.y, meshPosition_.z};
    float end[3] = {meshPosition_.x + velocity_.x * dt, meshPosition_.y, meshPosition_.z + velocity_.z * dt};
    float result[3];
    dtPolyRef visited[16];
    int nvisited = 0;
    if (dtStatusFailed(impl.query->moveAlongSurface(polyRef_, start, end, &filter, result, visited, &nvisited, 16)))
        return;
    if (nvisited > 0) polyRef_ = visited[nvisited - 1];
    float h = result[1];
    if (dtStatusSucceed(impl.query->getPolyHeight(polyRef_, result, &h))) result[1] = h;
    meshPosition_ = {result[0], result[1], result[2]};

    if (updatePosition) t.SetPosition(meshPosition_ - Vec3(0, ch - baseOffset, 0));
    if (updateRotation) {
        Vec3 flat{velocity_.x, 0, velocity_.z};
        if (flat.SqrMagnitude() > 1e-4f)
            t.SetRotation(RotateTowards(t.rotation(), Quat::LookRotation(flat), angularSpeed * dt));
    }
    syncedVersion_ = t.worldVersion();
}

}  // namespace engine
