/*
 * Assembles cars on the raycast vehicle and fits them out for their two uses. BuildCar makes the
 * common part: collider, rigid body, vehicle, drawn body and wheels. BuildHeroCar and BuildTraffic
 * both start from it and then add what steers the car, which is player input with a camera and
 * dashboard for the one and an AIDriver on a block loop for the other. The scene creates the
 * objects, and the returned structs only carry plain pointers to them. Traffic takes its loops
 * from CityLayout, so the city's data has to be loaded first.
 */
#include "content/CarForm.h"

#include <cmath>

#include "content/BodyModels.h"
#include "content/CityLayout.h"
#include "content/UiKit.h"
#include "engine/animation/Animator.h"
#include "engine/assets/ModelLibrary.h"
#include "engine/kits/AIDriver.h"
#include "engine/kits/MinimapItem.h"
#include "engine/kits/VehicleCamera.h"
#include "engine/kits/VehicleDashboard.h"
#include "engine/kits/VehicleInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "game_flow/SceneContract.h"

namespace content {

using namespace engine;
namespace contract = game::contract;

namespace {

// A quarter of the hero car's top speed of 140 km/h.
constexpr float kTrafficCruiseKmh = 35.0f;

}  // namespace

CarParts BuildCar(Scene& scene, const std::string& name, MaterialRef paint, const std::string& modelPath) {
    using S = CarShape;
    SceneObject* root = scene.CreateObject(name);
    BoxCollider& chassis = root->AddComponent<BoxCollider>();
    chassis.friction = 0.3f;  // scrapes along walls rather than sticking to them
    RigidBody& rb = root->AddComponent<RigidBody>();
    rb.mass = S::kMass;
    rb.angularDrag = 0.5f;
    Vehicle& vehicle = root->AddComponent<Vehicle>();
    // The wheels and mass are in place before RestHeight is read below, and that one value then
    // places both the chassis box and the drawn body, so the two stay aligned.
    vehicle.wheels = Vehicle::FourWheels(S::kHalfTrack, S::kAxleZ, -S::kAxleZ, S::kMountY, S::kWheelRadius);
    // The chassis's origin rides this high over the street; the body is drawn from the street up.
    const float ride = vehicle.RestHeight();
    // The shape's heights are measured from the street but the collider's centre from the root,
    // hence the subtraction. The box's middle is (0.37 + 1.37) / 2 = 0.87 m over the street, so
    // its local height is 0.87 - ride.
    chassis.center = {0, (S::kChassisBottom + S::kChassisTop) * 0.5f - ride, 0};
    chassis.size = {S::kWidth, S::kChassisTop - S::kChassisBottom, S::kLength};

    Transform& t = root->transform();
    SceneObject* bodyObject = scene.CreateObject("Body", &t);
    bodyObject->SetLayer(root->layer());
    bodyObject->transform().SetLocalPosition({0, -ride, 0});
    // No controller: the car's bones rest but for the steering wheel, which the vehicle turns.
    Animator& pose = bodyObject->AddComponent<Animator>();
    SkinnedMeshRenderer& body = bodyObject->AddComponent<SkinnedMeshRenderer>();
    body.SetModel(ModelLibrary::Load(modelPath));
    body.material = std::move(paint);
    // The steering wheel's bone takes the pose the vehicle gives this transform.
    const int wheelBone = body.model->skeleton->Find("SteeringWheel");
    // A model without this bone is still a valid car; the vehicle's steeringWheel is then left
    // unset.
    if (wheelBone >= 0) {
        SceneObject* wheel = scene.CreateObject("SteeringWheel", &bodyObject->transform());
        // The bound transform overrides the bone, so it starts from the bone's own rest rotation;
        // starting from none would lose the angle at which the wheel is modelled.
        wheel->transform().SetLocalRotation(body.model->skeleton->bones[static_cast<size_t>(wheelBone)].rotation);
        pose.BindBone("SteeringWheel", wheel->transform(), BoneBindMode::Override);
        vehicle.steeringWheel = &wheel->transform();
    }

    // Loaded once here and shared by the four hubs.
    const ModelAssetRef wheelModel = ModelLibrary::Load(models::kWheel);
    const char* wheelNames[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    // The names pair with the wheels by index, so this relies on FourWheels giving no more than
    // the four entries of wheelNames.
    for (size_t i = 0; i < vehicle.wheels.size(); ++i) {
        SceneObject* hub = scene.CreateObject(wheelNames[i], &t);
        hub->SetLayer(root->layer());
        hub->transform().SetLocalPosition(vehicle.wheels[i].localPosition);
        hub->AddComponent<SkinnedMeshRenderer>().SetModel(wheelModel);
        // The vehicle gets the hub's transform, so that its wheel movement shows on the drawn
        // wheel.
        vehicle.wheels[i].visual = &hub->transform();
    }
    return {root, &vehicle, &body};
}

HeroCar BuildHeroCar(Scene& scene, std::function<void()> onTransform) {
    HeroCar out;
    // No paint is passed, so the body's material stays null until the caller sets one through the
    // returned body.
    CarParts parts = BuildCar(scene, "PlayerCar", nullptr, models::kHeroCar);
    SceneObject* car = parts.root;
    car->SetTag(contract::kPlayerTag);
    car->SetLayer(contract::kHeroLayer);
    // BuildCar gave the children the root's layer as it was then, so they have to be moved along
    // with the root. The direct children, Body and the four hubs, hold every renderer that
    // BuildCar adds.
    for (Transform* child : car->transform().children()) child->gameObject().SetLayer(contract::kHeroLayer);
    car->AddComponent<VehicleInput>();
    parts.vehicle->maxSpeedKmh = 140.0f;

    SceneObject* cam = scene.CreateObject("CarCamera");
    cam->AddComponent<Camera>().fieldOfView = 60.0f;
    VehicleCamera& chase = cam->AddComponent<VehicleCamera>();
    chase.vehicle = parts.vehicle;

    SceneObject* canvas = MakeCanvas(scene, "CarCanvas", 1);
    VehicleDashboard& dash = canvas->AddComponent<VehicleDashboard>();
    dash.vehicle = parts.vehicle;
    // The dial's scale ends 20 km/h above the car's top speed, which sits at 140 / 160 = 0.875 of
    // it.
    dash.dialMaxKmh = 160.0f;
    SceneObject* dial = MakeRect(scene, "Speedometer", canvas->transform(), {0.0f, 0.0f}, {130, 130}, {200, 200});
    Image& face = dial->AddComponent<Image>();
    face.sprite = MakeSprite("DialFace", Sprite::Shape::Circle);
    face.color = {0.0f, 0.0f, 0.0f, 0.55f};
    face.raycastTarget = false;
    SceneObject* needle = MakeRect(scene, "Needle", dial->transform(), {0.5f, 0.5f}, {0, 0}, {190, 190});
    Image& sweep = needle->AddComponent<Image>();
    sweep.sprite = MakeSprite("DialSweep", Sprite::Shape::Ring);
    sweep.color = {1.0f, 0.55f, 0.1f, 1.0f};
    sweep.type = Image::Type::Filled;
    sweep.fillMethod = Image::FillMethod::Radial360;
    sweep.SetFillAmount(0.0f);
    sweep.raycastTarget = false;
    // The dashboard's needle is the filled ring itself: a growing arc shows the speed, not a
    // turning pointer.
    dash.needle = &sweep;
    dash.speedText = &MakeLabel(scene, "SpeedText", dial->transform(), "0 km/h", 30, {0.5f, 0.5f}, {0, 0}, {180, 50});
    out.transformButton = &MakeButton(scene, "TransformButton", canvas->transform(), "ROBOT", {1.0f, 0.5f},
                                      {-120, 0}, std::move(onTransform), {200, 70});

    car->SetActive(false);
    cam->SetActive(false);
    canvas->SetActive(false);
    out.car = car;
    out.body = parts.body;
    out.vehicle = parts.vehicle;
    out.camera = cam;
    out.canvas = canvas;
    return out;
}

namespace {
// The traffic's dots on the minimap: a light grey apart from the enemies' red and the hero's cyan.
const Color kTrafficMapColor{0.78f, 0.78f, 0.82f, 1};
}  // namespace

std::vector<SceneObject*> BuildTraffic(Scene& scene, int count) {
    const CityLayout& city = CityLayout::Get();
    static const Color kPaints[] = {{0.85f, 0.75f, 0.2f, 1}, {0.75f, 0.1f, 0.1f, 1}, {0.9f, 0.9f, 0.92f, 1},
                                    {0.15f, 0.3f, 0.6f, 1},  {0.2f, 0.5f, 0.25f, 1}, {0.35f, 0.35f, 0.38f, 1}};
    std::vector<SceneObject*> cars;
    SceneObject* holder = scene.CreateObject("Traffic");
    const int blocks = city.rows() * city.cols();
    // The test on blocks also keeps the remainder below from dividing by zero on an empty grid.
    for (int k = 0; k < count && blocks > 0; ++k) {
        // Spread the loops over the grid: a stride coprime with most grid sizes.
        const int index = (k * 7 + 3) % blocks;
        // Undoes the row-by-row numbering: on a grid of 5 by 5, car 2 gets index (2 * 7 + 3) % 25
        // = 17, which is row 3, column 2.
        const int row = index / city.cols(), col = index % city.cols();
        std::vector<Vec3> loop = city.BlockLoop(row, col);
        const Color paint = kPaints[k % std::size(kPaints)];
        CarParts parts = BuildCar(scene, "TrafficCar " + std::to_string(k),
                                  MakeMaterial("TrafficPaint" + std::to_string(k), paint));
        SceneObject* car = parts.root;
        car->transform().SetParent(&holder->transform());
        // Halfway along the first leg, facing along it, heading for the second corner.
        const Vec3 leg = loop[1] - loop[0];
        // The start is raised 0.8 m over the street, and the car settles onto its springs from
        // there. Both leg and start must be worked out before the loop is moved into the driver.
        const Vec3 start = loop[0] + leg * 0.5f + Vec3::Up() * 0.8f;
        car->transform().SetPositionAndRotation(start, Quat::LookRotation({leg.x, 0, leg.z}));
        AIDriver& driver = car->AddComponent<AIDriver>();
        driver.waypoints = std::move(loop);
        driver.cruiseSpeedKmh = kTrafficCruiseKmh;
        // Corner 0 lies behind the car at its start, so aiming for it would make the car turn
        // round at once.
        driver.SetWaypoint(1);
        MinimapItem& dot = car->AddComponent<MinimapItem>();
        // Not in their paint: a red car would read as an enemy on the map.
        dot.color = kTrafficMapColor;
        dot.size = 9.0f;
        cars.push_back(car);
    }
    return cars;
}

}  // namespace content
