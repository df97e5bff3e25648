// A steady-state frame allocates nothing in the engine's dispatch.
//
// This program replaces the global operator new: while frames are measured it counts every
// allocation of the main thread and keeps its call stack (in fixed storage, so recording itself
// allocates nothing). Afterwards each stack is named from the program's own symbol table and
// sorted into one of three:
//   game       the game's own code is on the stack: it asks for the memory by its design (a
//              gunner instantiating its bullet, an attack state writing its log line);
//   lifecycle  the engine making, enabling, disabling or destroying objects and components, or
//              fitting the physics world to new ones (a pooled shot spawning or going back):
//              structural changes, not the stepping of what exists;
//   dispatch   everything else: hooks, scheduler, sequences, messages, physics steps and
//              queries, contacts, animation, navigation, input, UI, vehicles, cameras, minimap.
// Dispatch must allocate nothing. Frames are fixed (1/60 s) and the seed is fixed, so every run
// measures the same frames.
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "content/Content.h"
#include "content/FreeRoamCrowd.h"
#include "enemies/FieldOfView.h"
#include "engine/audio/AudioDevice.h"
#include "engine/animation/Animator.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game_flow/Scenes.h"
#include "game_flow/StoredSettings.h"
#include "tests/support/EngineFixture.h"

namespace {

// --- The recorder ---

constexpr int kMaxRecords = 4096;
constexpr int kDepth = 64;

struct Record {
    void* frames[kDepth];
    int depth;
    size_t bytes;
};

Record g_records[kMaxRecords];
std::atomic<int> g_count{0};
std::atomic<bool> g_recording{false};
std::thread::id g_mainThread;
thread_local bool t_inRecorder = false;

void Note(size_t bytes) {
    if (!g_recording.load(std::memory_order_relaxed) || t_inRecorder) return;
    if (std::this_thread::get_id() != g_mainThread) return;
    t_inRecorder = true;
    const int i = g_count.fetch_add(1, std::memory_order_relaxed);
    if (i < kMaxRecords) {
        g_records[i].bytes = bytes;
        g_records[i].depth = backtrace(g_records[i].frames, kDepth);
    }
    t_inRecorder = false;
}

void* Allocate(size_t bytes) {
    Note(bytes);
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(size_t bytes, std::align_val_t align) {
    Note(bytes);
    const size_t a = static_cast<size_t>(align);
    if (void* p = std::aligned_alloc(a, (bytes + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Kept out of line: GCC pairs an inlined malloc-based new with free-based deletes wrongly.
__attribute__((noinline)) void* operator new(std::size_t n) { return Allocate(n); }
__attribute__((noinline)) void* operator new[](std::size_t n) { return Allocate(n); }
__attribute__((noinline)) void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
__attribute__((noinline)) void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
// The nothrow forms too (std::stable_sort's buffer uses them), so no allocation escapes the count
// or pairs the library's new with the free-based deletes above.
__attribute__((noinline)) void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Note(n);
    return std::malloc(n ? n : 1);
}
__attribute__((noinline)) void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    Note(n);
    return std::malloc(n ? n : 1);
}
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace engine;
using testing_support::EngineTest;

// --- Naming the stacks ---

// The functions of this program from its ELF symbol table, local ones included (a coroutine's
// body is a local function, and the stack must name it).
class Symbols {
public:
    Symbols() {
        std::ifstream in("/proc/self/exe", std::ios::binary);
        const std::string elf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (elf.size() < sizeof(Elf64_Ehdr)) return;
        const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(elf.data());
        if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64) return;
        const auto* sections = reinterpret_cast<const Elf64_Shdr*>(elf.data() + eh->e_shoff);
        for (int i = 0; i < eh->e_shnum; ++i) {
            if (sections[i].sh_type != SHT_SYMTAB) continue;
            const Elf64_Shdr& strings = sections[sections[i].sh_link];
            const auto* syms = reinterpret_cast<const Elf64_Sym*>(elf.data() + sections[i].sh_offset);
            const size_t n = sections[i].sh_size / sizeof(Elf64_Sym);
            for (size_t k = 0; k < n; ++k)
                if (ELF64_ST_TYPE(syms[k].st_info) == STT_FUNC && syms[k].st_value && syms[k].st_size)
                    functions_.push_back({syms[k].st_value, syms[k].st_size,
                                          std::string(elf.data() + strings.sh_offset + syms[k].st_name)});
        }
        std::sort(functions_.begin(), functions_.end(), [](const Fn& a, const Fn& b) { return a.start < b.start; });
        // Where the program was loaded: its symbols' addresses are relative to it.
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&FunctionAt), &info)) base_ = reinterpret_cast<uintptr_t>(info.dli_fbase);
    }

    // The demangled function holding `address` (a return address), or "" outside the program.
    std::string At(void* address) const {
        const uintptr_t a = reinterpret_cast<uintptr_t>(address) - 1 - base_;
        auto it = std::upper_bound(functions_.begin(), functions_.end(), a,
                                   [](uintptr_t x, const Fn& f) { return x < f.start; });
        if (it == functions_.begin()) return "";
        --it;
        if (a >= it->start + it->size) return "";
        int status = 0;
        char* plain = abi::__cxa_demangle(it->name.c_str(), nullptr, nullptr, &status);
        std::string name = status == 0 && plain ? plain : it->name;
        std::free(plain);
        return name;
    }

    static std::string FunctionAt(void* address) {
        static const Symbols table;
        return table.At(address);
    }

private:
    struct Fn {
        uintptr_t start, size;
        std::string name;
    };
    std::vector<Fn> functions_;
    uintptr_t base_ = 0;
};

enum class Kind { Game, Lifecycle, Dispatch };

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

bool IsGame(const std::string& f) { return Contains(f, "game::") || Contains(f, "content::"); }

bool IsLifecycle(const std::string& f) {
    static const char* kinds[] = {
        "engine::Scene::CreateObject",     "engine::Scene::Instantiate",      "::AddComponent<",
        "engine::Scene::AwakeAndEnable",   "engine::Scene::EnableComponent",  "engine::Scene::DisableComponent",
        "engine::Scene::FlushPending",     "engine::SceneObject::SetActive",  "engine::SceneObject::PropagateActive",
        "engine::Scene::ProcessDestroyQueue", "engine::PhysicsWorld::RebuildTopology", "engine::ObjectPool::",
    };
    for (const char* k : kinds)
        if (Contains(f, k)) return true;
    return false;
}

struct Tally {
    int game = 0, lifecycle = 0, dispatch = 0;
    int recorded = 0, total = 0;
    std::map<std::string, int> dispatchSites, gameSites, lifecycleSites;
    std::map<std::string, std::string> dispatchPaths;  // one call path per dispatch site

    std::string Sites(const std::map<std::string, int>& sites) const {
        std::vector<std::pair<int, std::string>> sorted;
        for (const auto& [site, n] : sites) sorted.emplace_back(n, site);
        std::sort(sorted.rbegin(), sorted.rend());
        std::ostringstream out;
        for (size_t i = 0; i < sorted.size() && i < 12; ++i) {
            out << "  " << sorted[i].first << " x " << sorted[i].second << "\n";
            if (&sites == &dispatchSites) out << "      from " << dispatchPaths.at(sorted[i].second) << "\n";
        }
        return out.str();
    }
};

// Sorts what was recorded; the site is the innermost frame outside the standard library.
Tally Classify() {
    Tally t;
    t.total = g_count.load();
    t.recorded = std::min(t.total, kMaxRecords);
    for (int i = 0; i < t.recorded; ++i) {
        const Record& r = g_records[i];
        Kind kind = Kind::Dispatch;
        bool lifecycle = false;
        std::string site, path;
        for (int k = 0; k < r.depth; ++k) {
            const std::string f = Symbols::FunctionAt(r.frames[k]);
            if (f.empty() || Contains(f, "operator new") || Contains(f, "Allocate") || f.rfind("std::", 0) == 0 ||
                f.rfind("void std::", 0) == 0 || Contains(f, "(anonymous namespace)::Note"))
                continue;
            if (site.empty()) site = f.substr(0, f.find('('));
            if (path.size() < 600) path += (path.empty() ? "" : " <- ") + f.substr(0, f.find('('));
            if (IsGame(f)) {
                kind = Kind::Game;
                break;
            }
            lifecycle = lifecycle || IsLifecycle(f);
        }
        if (kind != Kind::Game && lifecycle) kind = Kind::Lifecycle;
        switch (kind) {
            case Kind::Game: ++t.game, ++t.gameSites[site]; break;
            case Kind::Lifecycle: ++t.lifecycle, ++t.lifecycleSites[site]; break;
            case Kind::Dispatch:
                ++t.dispatch, ++t.dispatchSites[site];
                t.dispatchPaths.emplace(site, path);
                break;
        }
    }
    return t;
}

class SteadyStateAllocationTest : public EngineTest {
protected:
    SteadyStateAllocationTest() {
        g_mainThread = std::this_thread::get_id();
        Log::SetPrinting(false);  // attacks log a line each; the capture keeps them
        // The unwinder loads itself on first use; let it do so before anything is measured.
        void* warm[4];
        backtrace(warm, 4);
        Graphics::Install(*engine_);
        // The game's own headless device: the tests' recording one keeps a list of every sound.
        AudioDevice::SetCurrent(std::make_unique<NullAudioDevice>(false));
    }
    ~SteadyStateAllocationTest() override {
        SceneManager::SetBuildList({});
        Log::SetPrinting(true);
    }

    Tally Measure(int frames) {
        log_.Clear();  // keeps its storage: the lines of the measured frames fit in it
        g_count = 0;
        g_recording = true;
        Frames(frames);
        g_recording = false;
        return Classify();
    }
};

// --- The game: free roam with ten waves fighting the hero ---

TEST_F(SteadyStateAllocationTest, FreeRoamWithTenWavesAllocatesNothingInTheEngineDispatch) {
    content::RegisterScenes();
    game::StoredSettings::SetMode(game::GameModes::FreeRoam);
    Scene& s = SceneManager::LoadNow(static_cast<int>(game::Scenes::GamePlay));
    s.GetSystem<NavigationSystem>().Build();
    ASSERT_EQ(content::FillWithWaves(*engine_, s, 10), 100);
    input().SetAxis("Joystick Move Y", 1.0f);
    input().SetAxis("Joystick Move X", 0.3f);
    input().Hold("Sprint");
    Frames(1800);  // the crowd has found the hero and closed in; every buffer at its working size

    const Tally t = Measure(120);

    int engaged = 0;
    for (game::FieldOfView* v : s.FindObjectsOfType<game::FieldOfView>())
        if (v->Target) ++engaged;
    EXPECT_GE(content::LiveEnemies(s), 95);
    EXPECT_GT(engaged, 10) << "the crowd is not fighting the hero";
    ASSERT_LE(t.total, kMaxRecords) << "more allocations than the recorder holds";
    EXPECT_EQ(t.dispatch, 0) << "allocations in the engine's dispatch:\n" << t.Sites(t.dispatchSites);
    std::cout << "120 frames: " << t.game << " allocations asked for by the game, " << t.lifecycle
              << " by objects appearing and going\n"
              << "game:\n" << t.Sites(t.gameSites) << "lifecycle:\n" << t.Sites(t.lifecycleSites);
    RecordProperty("game_allocations", t.game);
    RecordProperty("lifecycle_allocations", t.lifecycle);
}

// --- The engine alone: 100 enemy-like objects stepped only through engine calls ---

// Chases the hero the way an enemy does, through the engine's calls only: a path every frame, a
// ground probe and a ray fan every physics step, a view-cone search every 0.01 s, a repeating
// call, a message to the hero, animator parameters, and sequences waiting each kind of wait.
class Chaser : public Component {
public:
    Ref<Transform> hero;
    Vec3 offset;  // its place round the hero, so the crowd does not pile up on one point
    int ticks = 0, steps = 0, sightings = 0, frames = 0;

    // The caller's storage for query results, sized once: queries fill it without allocating.
    Chaser() {
        seen_.reserve(64);
        rays_.reserve(256);
    }
    void Start() override {
        agent_ = GetComponent<NavAgent>();
        animator_ = GetComponent<Animator>();
        InvokeRepeating("Tick", 0.1f, 0.1f);
        StartSequence(Look());
        StartSequence(Pace());
    }
    void Update() override {
        ++frames;
        agent_->SetDestination(hero->position() + offset);
        animator_->SetFloat("Forward", agent_->velocity().Magnitude(), 0.1f, Time::deltaTime());
        animator_->SetBool("Close", Distance(transform().position(), hero->position()) < 4.0f);
        Component::SendMessage(hero->gameObject(), "Hit", 1.0f);
    }
    void FixedUpdate() override {
        RaycastHit hit;
        Physics::SphereCast(transform().position() + Vec3::Up(), 0.3f, Vec3::Down(), hit, 1.2f, LayerBit(0));
        Physics::RaycastAll(transform().position() + Vec3::Up(), transform().forward(), rays_, 6.0f);
    }
    void LateUpdate() override { transform().Rotate(Vec3(0, 0.1f, 0)); }
    void Tick() { ++ticks; }
    void Step() { ++steps; }

    Sequence Look() {
        for (;;) {
            co_await WaitSeconds(0.01f);
            if (Physics::OverlapSphere(transform().position(), 40.0f, seen_, LayerBit(10)) > 0) ++sightings;
        }
    }
    Sequence Pace() {
        for (;;) {
            co_await NextFrame();
            co_await WaitRealSeconds(0.05f);
            Until close([this] { return frames % 3 == 0; });
            co_await close;
        }
    }
    GS_METHODS();

private:
    NavAgent* agent_ = nullptr;
    Animator* animator_ = nullptr;
    std::vector<Collider*> seen_;
    std::vector<RaycastHit> rays_;
};
GS_DEFINE_METHODS(Chaser, Component, GS_M(Chaser, Tick), GS_M(Chaser, Step))

class Target : public Component {
public:
    float hits = 0;
    void Hit(float v) { hits += v; }
    void FixedUpdate() override {
        const float a = static_cast<float>(Time::time()) * 0.3f;
        body_->SetVelocity({4.0f * std::cos(a), body_->velocity().y, -4.0f * std::sin(a)});
    }
    void Start() override { body_ = GetComponent<RigidBody>(); }
    GS_METHODS();

private:
    RigidBody* body_ = nullptr;
};
GS_DEFINE_METHODS(Target, Component, GS_MF(Target, Hit))

class Counting : public StateMachineBehaviour {
public:
    int enters = 0;
    void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { ++enters; }
};

TEST_F(SteadyStateAllocationTest, EngineCallsOfAHundredChasersAllocateNothing) {
    auto controller = std::make_shared<AnimatorController>("Chaser");
    controller->AddFloat("Forward").AddBool("Close");
    AnimatorLayer& base = controller->AddLayer("Base Layer");
    base.AddState("Walk", 1.0f, true).SetBlend1D("Forward", {{0, {}}, {3, {{0, 0, 3}, {}}}});
    base.AddState("Walk").AddEvent(0.5f, "Step");
    base.AddState("Swing", 0.6f, true).AddEvent(0.3f, "Step").AddBehaviour<Counting>();
    base.AddState("Walk").AddTransition("Swing", 0.1f).When(ConditionMode::If, "Close");
    base.AddState("Swing").AddTransition("Walk", 0.1f).When(ConditionMode::IfNot, "Close");

    std::vector<Chaser*> chasers;
    Target* target = nullptr;
    MakeScene([&](Scene& s) {
        SceneObject* floor = s.CreateObject("Floor");
        floor->SetStatic(true);
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>().size = {200, 1, 200};
        SceneObject* hero = s.CreateObject("Hero");
        hero->SetLayer(10);
        hero->transform().SetPosition({0, 1, 0});
        hero->AddComponent<CapsuleCollider>();
        hero->AddComponent<RigidBody>().constraints = kFreezeRotation;
        target = &hero->AddComponent<Target>();
        for (int k = 0; k < 100; ++k) {
            const float r = 4.0f + 0.2f * static_cast<float>(k), a = static_cast<float>(k) * 2.39996f;
            SceneObject* e = s.CreateObject("Chaser");
            e->SetLayer(9);
            e->transform().SetPosition({r * std::sin(a), 0, r * std::cos(a)});
            e->AddComponent<CapsuleCollider>().center = {0, 1, 0};
            e->AddComponent<NavAgent>().speed = 3.0f;
            e->AddComponent<Animator>().controller = controller;
            Chaser& c = e->AddComponent<Chaser>();
            c.hero = &hero->transform();
            c.offset = Vec3(std::sin(a), 0, std::cos(a)) * (2.0f + 0.1f * static_cast<float>(k));
            chasers.push_back(&c);
            SceneObject* fist = s.CreateObject("Fist", &e->transform());
            fist->transform().SetLocalPosition({0.5f, 1.4f, 0.3f});
            auto& trigger = fist->AddComponent<SphereCollider>();
            trigger.isTrigger = true;
            trigger.radius = 0.4f;
            SceneObject* bone = s.CreateObject("Bone", &e->transform());
            bone->SetLayer(9);
            bone->transform().SetLocalPosition({0, 1, 0});
            bone->AddComponent<RigidBody>().isKinematic = true;
            bone->AddComponent<BoxCollider>().size = {0.5f, 0.8f, 0.3f};
            SceneObject* bar = s.CreateObject("Bar", &e->transform());
            bar->transform().SetLocalPosition({0, 2.4f, 0});
            bar->AddComponent<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
            bar->AddComponent<Image>().SetFillAmount(0.5f);
        }
    });
    Frames(600);  // round the hero

    const Tally t = Measure(120);

    int ticks = 0, steps = 0, sightings = 0;
    for (const Chaser* c : chasers) {
        ticks += c->ticks;
        steps += c->steps;
        sightings += c->sightings;
    }
    EXPECT_GT(ticks, 0);
    EXPECT_GT(steps, 0) << "no animation event fired";
    EXPECT_GT(sightings, 0) << "no view-cone search found the hero";
    EXPECT_GT(target->hits, 0.0f);
    EXPECT_EQ(t.total, 0) << "dispatch:\n"
                          << t.Sites(t.dispatchSites) << "lifecycle:\n"
                          << t.Sites(t.lifecycleSites) << "game:\n"
                          << t.Sites(t.gameSites);
}

}  // namespace
