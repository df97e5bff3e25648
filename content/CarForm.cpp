#include "content/CarForm.h"

#include <cmath>

#include "content/CityLayout.h"
#include "content/UiKit.h"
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

constexpr float kTrafficCruiseKmh = 35.0f;

const MaterialRef& Glass() {
    static const MaterialRef m = MakeMaterial("CarGlass", {0.12f, 0.16f, 0.22f, 1.0f});
    return m;
}
const MaterialRef& Tyre() {
    static const MaterialRef m = MakeMaterial("CarTyre", {0.08f, 0.08f, 0.08f, 1.0f}, TexturePattern::Stripes,
                                              {0.25f, 0.25f, 0.25f, 1.0f}, {1.0f, 6.0f});
    return m;
}

MeshRenderer& Part(Scene& scene, const std::string& name, Transform& parent, PrimitiveType mesh, Vec3 position,
                   Vec3 size, const MaterialRef& material) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->SetLayer(parent.gameObject().layer());
    o->transform().SetLocalPosition(position);
    MeshRenderer& r = o->AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.size = size;
    r.material = material;
    return r;
}

}  // namespace

CarParts BuildCar(Scene& scene, const std::string& name, MaterialRef paint) {
    using S = CarShape;
    SceneObject* root = scene.CreateObject(name);
    BoxCollider& chassis = root->AddComponent<BoxCollider>();
    chassis.center = {0, 0.45f, 0};
    chassis.size = {S::kWidth, 0.7f, S::kLength};
    chassis.friction = 0.3f;  // scrapes along walls rather than sticking to them
    RigidBody& rb = root->AddComponent<RigidBody>();
    rb.mass = S::kMass;
    rb.angularDrag = 0.5f;

    Vehicle& v = root->AddComponent<Vehicle>();
    v.wheels = Vehicle::FourWheels(S::kHalfTrack, S::kAxleZ, -S::kAxleZ, S::kMountY, S::kWheelRadius);

    Transform& t = root->transform();
    MeshRenderer& body = Part(scene, "Body", t, PrimitiveType::Box, {0, 0.42f, 0}, {S::kWidth, 0.55f, S::kLength}, paint);
    Part(scene, "Cabin", t, PrimitiveType::Box, {0, 0.95f, -0.25f}, {S::kWidth * 0.86f, 0.5f, S::kLength * 0.48f},
         Glass());
    const char* wheelNames[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        SceneObject* hub = scene.CreateObject(wheelNames[i], &t);
        hub->SetLayer(root->layer());
        hub->transform().SetLocalPosition(v.wheels[i].localPosition);
        // The cylinder stands along Y: turned onto the axle (X) inside the hub the vehicle spins.
        MeshRenderer& tyre = Part(scene, "Tyre", hub->transform(), PrimitiveType::Cylinder, {},
                                  {S::kWheelRadius * 2.0f, 0.13f, S::kWheelRadius * 2.0f}, Tyre());
        tyre.transform().SetLocalRotation(Quat::Euler(0, 0, 90));
        v.wheels[i].visual = &hub->transform();
    }
    return {root, &v, &body};
}

HeroCar BuildHeroCar(Scene& scene, std::function<void()> onTransform) {
    HeroCar out;
    CarParts parts = BuildCar(scene, "PlayerCar", nullptr);
    SceneObject* car = parts.root;
    car->SetTag(contract::kPlayerTag);
    car->SetLayer(contract::kHeroLayer);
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
    for (int k = 0; k < count && blocks > 0; ++k) {
        // Spread the loops over the grid: a stride coprime with most grid sizes.
        const int index = (k * 7 + 3) % blocks;
        const int row = index / city.cols(), col = index % city.cols();
        std::vector<Vec3> loop = city.BlockLoop(row, col);
        const Color paint = kPaints[k % std::size(kPaints)];
        CarParts parts = BuildCar(scene, "TrafficCar " + std::to_string(k),
                                  MakeMaterial("TrafficPaint" + std::to_string(k), paint));
        SceneObject* car = parts.root;
        car->transform().SetParent(&holder->transform());
        // Halfway along the first leg, facing along it, heading for the second corner.
        const Vec3 leg = loop[1] - loop[0];
        const Vec3 start = loop[0] + leg * 0.5f + Vec3::Up() * 0.8f;
        car->transform().SetPositionAndRotation(start, Quat::LookRotation({leg.x, 0, leg.z}));
        AIDriver& driver = car->AddComponent<AIDriver>();
        driver.waypoints = std::move(loop);
        driver.cruiseSpeedKmh = kTrafficCruiseKmh;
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
