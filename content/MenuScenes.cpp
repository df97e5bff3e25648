/*
 * Builds the splash screen, the main menu, the character and mode selection with its coin store,
 * and the story level selection entirely in code. A Build function adds the scene's controller
 * component, creates the widgets, and stores pointers to the ones the controller drives in its
 * fields; click handlers that touch scene objects check a Ref first. Dialogs, notices and loading
 * screens are built up front and deactivated, so opening one is only a SetActive(true). Through
 * NextScene the controllers lead from splash to main menu, character selection, level selection
 * and game play.
 */
#include "content/MenuScenes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "content/GameData.h"
#include "content/GamePlayScene.h"
#include "content/BodyModels.h"
#include "content/HeroAnimator.h"
#include "content/BackKeyButton.h"
#include "content/LevelLockBadge.h"
#include "content/Levels.h"
#include "content/MenuShowcase.h"
#include "content/Soundtrack.h"
#include "content/UiClickSounds.h"
#include "content/TimedNotice.h"
#include "content/Roster.h"
#include "engine/animation/Animator.h"
#include "engine/assets/ModelLibrary.h"
#include "content/UiKit.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIRect.h"
#include "game_flow/ModeSelection.h"
#include "game_flow/SaveData.h"
#include "game_flow/SceneContract.h"
#include "game_flow/Store.h"
#include "game_flow/Tov_LevelSelection.h"
#include "game_flow/Tov_MainMenu.h"
#include "game_flow/Tov_PlayerSelection.h"
#include "game_flow/Tov_SplashScreen.h"
#include "services/MobileNotificationManager.h"
#include "services/SdkUIManager.h"
#include "services/showinter.h"

namespace content {

using namespace engine;
using namespace game;
namespace contract = game::contract;

namespace {

const Color kBackdrop{0.08f, 0.10f, 0.16f, 1.0f};
// An alpha of 0.82 leaves the panel behind a dialog faintly visible, while the opaque kBackdrop
// hides it completely and therefore also serves the loading screens.
const Color kDim{0.02f, 0.03f, 0.06f, 0.82f};
const Color kWindow{0.12f, 0.15f, 0.24f, 0.96f};
const Color kGo{0.18f, 0.62f, 0.32f, 1.0f};
const Color kBuy{0.85f, 0.52f, 0.12f, 1.0f};
const Color kQuiet{0.30f, 0.34f, 0.45f, 1.0f};
const Color kDanger{0.70f, 0.20f, 0.20f, 1.0f};
const Color kGold{1.0f, 0.82f, 0.25f, 1.0f};
const Color kWarn{1.0f, 0.62f, 0.25f, 1.0f};
const Color kBarBack{0.05f, 0.06f, 0.10f, 0.9f};
constexpr float kMenuMusicVolume = 0.4f;
// Real seconds a confirmation stays on screen.
constexpr float kNoticeSeconds = 3.0f;

// --- Small builders ---

void Tint(Button& b, Color c) {
    if (Image* face = b.GetComponent<Image>()) face->color = c;
}

// Requires a Text on or below the button, since the result is dereferenced without a test. It
// finds one caption only, so callers use it before they add further labels under the same button,
// as the free roam and level buttons do.
Text& CaptionOf(Button& b) { return *b.GetComponentInChildren<Text>(); }

SceneObject* Backdrop(Scene& scene, const std::string& canvasName) {
    SceneObject* canvas = MakeCanvas(scene, canvasName, 0);
    // Returns the panel, not the canvas, so callers parent their widgets to the background. The
    // character selection calls MakeCanvas directly instead, because an opaque panel would cover
    // its 3D showroom.
    return MakePanel(scene, "Background", canvas->transform(), kBackdrop);
}

// A full-screen panel that catches every click behind it.
SceneObject* Overlay(Scene& scene, const std::string& name, Transform& parent, Color color) {
    return MakePanel(scene, name, parent, color);
}

// Creates the moving part of a bar: it stretches over its parent and is filled horizontally, so
// the parent's size is the bar's full length and no width has to change to show progress.
Image& Fill(Scene& scene, const std::string& name, Transform& parent, Color color) {
    SceneObject* o = scene.CreateObject(name, &parent);
    o->SetLayer(contract::kUILayer);
    o->AddComponent<UIRect>().Fill();
    Image& img = o->AddComponent<Image>();
    img.sprite = MakeSprite(name, Sprite::Shape::Rect);
    img.color = color;
    img.type = Image::Type::Filled;
    img.fillMethod = Image::FillMethod::Horizontal;
    img.raycastTarget = false;
    return img;
}

// Leaves raycastTarget at its default; callers that lay a box over a button switch it off
// themselves, or the box could take the click meant for the button.
Image& Box(Scene& scene, const std::string& name, Transform& parent, Vec2 anchor, Vec2 offset, Vec2 size,
           Color color, Sprite::Shape shape = Sprite::Shape::RoundedRect) {
    SceneObject* o = MakeRect(scene, name, parent, anchor, offset, size);
    Image& img = o->AddComponent<Image>();
    img.sprite = MakeSprite(name, shape);
    img.color = color;
    return img;
}

// Adds a source that stays silent until something plays it. Only the level selection needs one,
// because its controller plays the click for the level buttons.
AudioSource& ClickSound(SceneObject& holder) {
    AudioSource& s = holder.AddComponent<AudioSource>();
    s.clip = sounds::UiClick();
    s.playOnAwake = false;
    s.volume = 0.7f;
    return s;
}

// The menus' music, and a click on every button (but those given, which click by themselves).
void MenuSound(Scene& scene, std::vector<Ref<Button>> skip = {}) {
    SceneObject* o = scene.CreateObject("MenuSound");
    AudioSource& music = o->AddComponent<AudioSource>();
    music.clip = sounds::MenuMusic();
    music.loop = true;
    music.volume = kMenuMusicVolume;
    UiClickSounds& clicks = o->AddComponent<UiClickSounds>();
    clicks.Clip = sounds::UiClick();
    clicks.Skip = std::move(skip);
}

// A calls-on-click helper bound to a component that may be gone by the time of the click.
template <typename T, typename Fn>
std::function<void()> On(T* component, Fn fn) {
    // The closure keeps a Ref instead of the raw pointer and resolves it at each click, so a
    // destroyed component turns the click into a no-op. fn is copied along, which means it must
    // not capture locals of the builder by reference.
    Ref<T> ref = component;
    return [ref, fn] {
        if (T* c = ref.Get()) fn(*c);
    };
}

// The roster entry's robot model in its colours, standing on its origin and facing -Z (the
// camera), idling.
SceneObject* BuildRobot(Scene& scene, const std::string& name, int character, Color body) {
    SceneObject* root = scene.CreateObject(name);
    root->transform().SetLocalRotation(Quat::Euler(0.0f, 180.0f, 0.0f));
    // The animator's skeleton and the skinned body below both come from RobotModelPath(character);
    // they have to name the same model, or the animated bones would not fit the skin.
    const ModelAssetRef model = ModelLibrary::Load(RobotModelPath(character));
    Animator& anim = root->AddComponent<Animator>();
    anim.controller = HeroAnimatorController(model);
    anim.skeleton = model->skeleton;
    // It stands on the turntable: the grounded idle, not the airborne blend of a jump and a fall.
    anim.SetBool("OnGround", true);
    SkinnedMeshRenderer& skin = AddBody(*root, RobotModelPath(character));
    skin.material = MakeMaterial(name + "Body", body);
    return root;
}

// One stat row: a caption and a bar whose fill the selection sets.
Image& StatRow(Scene& scene, Transform& panel, const std::string& stat, float y) {
    MakeLabel(scene, stat + "Caption", panel, stat, 22, {0, 1}, {95, y}, {170, 40});
    // The dark box fixes the bar's place and size, and the coloured fill is its child. Only the
    // fill is returned, because that is what the Selection_UI fields keep. The rows differ in y
    // alone: -105, -160 and -215, a step of 55.
    Image& back = Box(scene, stat + "BarBack", panel, {0, 1}, {285, y}, {190, 22}, kBarBack, Sprite::Shape::Rect);
    return Fill(scene, stat + "Bar", back.transform(), kGo);
}

}  // namespace

// The argument is a threshold, not a level number: with six story levels BuildPlayerSelection sets
// it to 7, and the text reads "Win story level 6 to open".
std::string FreeRoamLockText(int freeRoamLevel) {
    // Free roam opens at an unlocked level count: one above the last story level won.
    return "Win story level " + std::to_string(freeRoamLevel - 1) + " to open";
}

// --- Splash screen ---

void BuildSplashScreen(Scene& scene) {
    SceneObject* bg = Backdrop(scene, "SplashCanvas");
    Box(scene, "Emblem", bg->transform(), {0.5f, 0.5f}, {0, 120}, {140, 140}, kGold, Sprite::Shape::Star);
    MakeLabel(scene, "Title", bg->transform(), "GEARSHIFT", 96, {0.5f, 0.5f}, {0, -20}, {1000, 120});
    MakeLabel(scene, "Subtitle", bg->transform(), "Robots, cars and a city that fights back", 30, {0.5f, 0.5f},
              {0, -110}, {1000, 50}, {0.75f, 0.8f, 0.9f, 1});

    SceneObject* holder = scene.CreateObject("SplashScreen");
    Tov_SplashScreen& splash = holder->AddComponent<Tov_SplashScreen>();
    splash.NextScene = Scenes::MainMenu;
    splash.WaitTime = kSplashSeconds;

    // The splash opens once a launch: one reminder a launch, a day later.
    MobileNotificationManager& reminder = holder->AddComponent<MobileNotificationManager>();
    reminder.Title = kReminderTitle;
    reminder.Text = kReminderText;
    reminder.TitlePaused = kReminderTitle;
    reminder.TextPaused = kPausedReminderText;
}

// --- Main menu ---

void BuildMainMenu(Scene& scene) {
    // Created before the canvas because the button handlers below bind to the controller through
    // On.
    Tov_MainMenu& menu = scene.CreateObject("MainMenu")->AddComponent<Tov_MainMenu>();
    menu.NextScene = Scenes::PlayerSelection;

    SceneObject* bg = Backdrop(scene, "MainMenuCanvas");
    Transform& root = bg->transform();
    MakeLabel(scene, "Title", root, "GEARSHIFT", 88, {0.5f, 1.0f}, {0, -150}, {1000, 120});
    Button& play = MakeButton(scene, buttons::kPlay, root, "Play", {0.5f, 0.5f}, {0, 10},
                              On(&menu, [](Tov_MainMenu& m) { m.PlayBtn(); }), {340, 96});
    Tint(play, kGo);
    CaptionOf(play).fontSize = 40;
#if !defined(__ANDROID__)
    // A phone leaves through its home key; a desktop window needs a way out.
    Button& quit = MakeButton(scene, buttons::kQuit, root, "Quit", {0.5f, 0.5f}, {0, -100}, [] {
        if (Engine* e = Engine::Current()) e->RequestQuit();
    }, {340, 70});
    Tint(quit, kQuiet);
#endif
    // Made without a handler: the click listener is attached further down, once the confirmation
    // panel it opens exists.
    Button& reset = MakeButton(scene, buttons::kResetProgress, root, "Reset progress", {0.5f, 0.0f}, {0, 80}, nullptr,
                               {280, 56});
    Tint(reset, kDanger);
    CaptionOf(reset).fontSize = 24;

    // Losing everything takes two clicks: the reset button only asks.
    SceneObject* confirm = Overlay(scene, "ResetConfirm", root, kDim);
    Transform& cw = Box(scene, "Window", confirm->transform(), {0.5f, 0.5f}, {0, 0}, {780, 320}, kWindow).transform();
    MakeLabel(scene, "Title", cw, "Reset all progress?", 44, {0.5f, 1.0f}, {0, -60}, {720, 64});
    MakeLabel(scene, "Message", cw, "Unlocked levels, coins and bought characters will be lost.", 24,
              {0.5f, 0.5f}, {0, 20}, {740, 40}, {0.8f, 0.82f, 0.9f, 1});
    // The handlers run long after this function has returned, so they hold Refs to the panel and
    // the notice and test them at the click rather than relying on the raw pointers.
    Ref<SceneObject> confirmRef = confirm;
    SceneObject* notice = MakeRect(scene, "ResetNotice", root, {0.5f, 0.0f}, {0, 140}, {640, 50});
    Image& noticeBack = notice->AddComponent<Image>();
    noticeBack.sprite = MakeSprite("ResetNotice", Sprite::Shape::RoundedRect);
    noticeBack.color = kWindow;
    noticeBack.raycastTarget = false;
    MakeLabel(scene, "Text", notice->transform(), "Progress reset: everything starts afresh.", 26, {0.5f, 0.5f},
              {0, 0}, {620, 44}, kGo);
    notice->AddComponent<TimedNotice>().Seconds = kNoticeSeconds;
    notice->SetActive(false);
    Ref<SceneObject> noticeRef = notice;
    Button& yes = MakeButton(scene, buttons::kConfirmReset, cw, "Reset", {0.5f, 0.0f}, {-150, 70},
                             On(&menu, [confirmRef, noticeRef](Tov_MainMenu& m) {
                                 // Progress is cleared first; the question closes and the notice
                                 // appears only after ResetSaveData has returned.
                                 m.ResetSaveData();
                                 if (SceneObject* c = confirmRef.Get()) c->SetActive(false);
                                 if (SceneObject* n = noticeRef.Get()) n->SetActive(true);
                             }));
    Tint(yes, kDanger);
    Button& no = MakeButton(scene, buttons::kCancelReset, cw, "Cancel", {0.5f, 0.0f}, {150, 70}, [confirmRef] {
        if (SceneObject* c = confirmRef.Get()) c->SetActive(false);
    });
    Tint(no, kQuiet);
    // The back key is tied to Cancel, the answer that loses nothing, and the component sits on the
    // dialog itself, so it is deactivated together with it.
    confirm->AddComponent<BackKeyButton>().Target = &no;
    confirm->SetActive(false);
    reset.onClick.AddListener([confirmRef] {
        if (SceneObject* c = confirmRef.Get()) c->SetActive(true);
    });
    // The partner's corner: its privacy page on every channel; its more-games page and the
    // customer-service text where the channel has them (the SdkUIManager decides).
    SdkUIManager& sdk = menu.gameObject().AddComponent<SdkUIManager>();
    Button& privacy = MakeButton(scene, buttons::kPrivacy, root, "Privacy", {0, 0}, {130, 50}, nullptr, {220, 60});
    Tint(privacy, kQuiet);
    Button& more = MakeButton(scene, buttons::kMoreGames, root, "More games", {1, 0}, {-130, 50}, nullptr, {220, 60});
    Tint(more, kQuiet);
    sdk.privacyBtn = &privacy.gameObject();
    sdk.moreGame = &more.gameObject();
    sdk.kefuTxt = &MakeLabel(scene, "CustomerServiceText", root, "", 22, {0.5f, 0}, {0, 22}, {640, 34},
                             {0.75f, 0.8f, 0.9f, 1});
    // An interstitial as the menu opens, at each launch and on each return from play.
    menu.gameObject().AddComponent<showinter>();
    MenuSound(scene);
}

// --- Character and mode selection, with the coin store ---

void BuildPlayerSelection(Scene& scene) {
    // The data is reloaded before StoryLevelCount() and Roster() are asked, as the free roam
    // threshold and the list of robots are fixed while the scene is built.
    GameData::Reload();
    // The showroom.
    SceneObject* cam = scene.CreateObject("Main Camera");
    cam->SetTag(contract::kMainCameraTag);
    cam->transform().SetPosition({0.0f, 1.8f, -5.2f});
    // LookAt works from the camera's current position, so the position is set first.
    cam->transform().LookAt(Vec3{0.0f, 1.15f, 0.0f});
    Camera& camera = cam->AddComponent<Camera>();
    camera.clearFlags = Camera::ClearFlags::SolidColor;
    camera.backgroundColor = {0.10f, 0.12f, 0.19f, 1.0f};
    SceneObject* sun = scene.CreateObject("Sun");
    sun->transform().SetEulerAngles({45.0f, 30.0f, 0.0f});
    sun->AddComponent<Light>();

    // The robot stands left of the middle to leave the right side to the stats panel. Turntable
    // and display spot are both placed relative to this point, so they move together; the lock
    // badge and the info text, anchored at 0.31 of the width, would have to be moved by hand.
    const Vec3 spotAt{-2.0f, 0.0f, 0.0f};
    SceneObject* floor = scene.CreateObject("ShowroomFloor");
    floor->transform().SetLocalScale({3.0f, 1.0f, 3.0f});
    MeshRenderer& floorMesh = floor->AddComponent<MeshRenderer>();
    floorMesh.mesh = PrimitiveType::Plane;
    floorMesh.material = MakeMaterial("ShowroomFloor", {0.22f, 0.24f, 0.30f, 1}, TexturePattern::Grid,
                                      {0.35f, 0.38f, 0.48f, 1}, {12, 12});
    SceneObject* turntable = scene.CreateObject("Turntable");
    turntable->transform().SetPosition(spotAt + Vec3{0, 0.03f, 0});
    turntable->transform().SetLocalScale({2.4f, 0.03f, 2.4f});
    MeshRenderer& tableMesh = turntable->AddComponent<MeshRenderer>();
    tableMesh.mesh = PrimitiveType::Cylinder;
    tableMesh.material = MakeMaterial("Turntable", {0.55f, 0.58f, 0.66f, 1}, TexturePattern::Checker,
                                      {0.45f, 0.48f, 0.56f, 1}, {8, 1});
    // An object of its own rather than a child of the turntable, which would pass on its scale of
    // 2.4 × 0.03 × 2.4 and flatten whatever is placed under the spot. Its height of 0.06 goes with
    // the thin disc above, so a thicker turntable needs a higher spot.
    SceneObject* spot = scene.CreateObject("DisplaySpot");
    spot->transform().SetPosition(spotAt + Vec3{0, 0.06f, 0});

    // Controllers.
    SceneObject* holder = scene.CreateObject("PlayerSelection");
    Tov_PlayerSelection& sel = holder->AddComponent<Tov_PlayerSelection>();
    ModeSelection& modes = holder->AddComponent<ModeSelection>();
    Store& store = holder->AddComponent<Store>();
    MenuShowcase& showcase = holder->AddComponent<MenuShowcase>();
    // Free roam opens once every story level is won (there are fewer than ten).
    modes.FreeRoamLevel = StoryLevelCount() + 1;
    sel.PreviousScene = Scenes::MainMenu;
    sel.NextScene = Scenes::LevelSelection;
    sel.vehicleDropPosition = &spot->transform();
    sel.LoadingSequence = false;
    for (const RosterEntry& e : Roster()) {
        PlayerAttributes p;
        p.Name = e.name;
        p.Info = e.info;
        // The size of Players before the push is this entry's roster index, 0 for the first and 1
        // for the second, and it selects the robot model. Pushing p any earlier would shift every
        // character to the next model.
        p.PlayerObject = BuildRobot(scene, std::string(e.name) + "Robot", static_cast<int>(sel.Players.size()), e.body);
        p.Speed = e.speed;
        p.Handling = e.handling;
        p.Acceleration = e.acceleration;
        p.Locked = e.locked;
        p.cashPrice = e.price;
        p.LevelRequired = e.levelRequired;
        sel.Players.push_back(std::move(p));
    }
    showcase.Selection = &sel;

    SceneObject* canvas = MakeCanvas(scene, "SelectionCanvas", 0);
    Transform& root = canvas->transform();
    Selection_Elements& ui = sel.Selection_UI;

    // The character panel: no backdrop, the showroom shows through.
    SceneObject* characters = scene.CreateObject("CharacterPanel", &root);
    characters->SetLayer(contract::kUILayer);
    characters->AddComponent<UIRect>().Fill();
    Transform& cp = characters->transform();
    MakeLabel(scene, "Title", cp, "Choose your robot", 44, {0.5f, 1.0f}, {0, -50}, {800, 70});

    Image& coins = Box(scene, "CoinsBadge", cp, {1, 1}, {-140, -50}, {230, 60}, kWindow);
    Box(scene, "CoinIcon", coins.transform(), {0, 0.5f}, {32, 0}, {36, 36}, kGold, Sprite::Shape::Circle);
    ui.availableCashText = &MakeLabel(scene, "CoinsText", coins.transform(), "0", 30, {0.5f, 0.5f}, {20, 0},
                                      {150, 50}, kGold);
    // No handler yet, because the store panel does not exist; its listener is added after the
    // panel is built.
    Button& storeButton = MakeButton(scene, buttons::kStore, cp, "Coin store", {1, 1}, {-140, -120}, nullptr,
                                     {230, 56});
    Tint(storeButton, kBuy);

    Image& stats = Box(scene, "StatsPanel", cp, {1, 0.5f}, {-230, 30}, {400, 280}, kWindow);
    Transform& sp = stats.transform();
    showcase.NameText = &MakeLabel(scene, "CharacterName", sp, "", 36, {0.5f, 1}, {0, -40}, {360, 50}, kGold);
    ui.Speed_Bar = &StatRow(scene, sp, "Speed", -105);
    ui.Handling_Bar = &StatRow(scene, sp, "Handling", -160);
    ui.Acceleration_Bar = &StatRow(scene, sp, "Acceleration", -215);

    Image& lock = Box(scene, "LockedIndicator", cp, {0.31f, 0.5f}, {0, -175}, {240, 54}, kDanger);
    MakeLabel(scene, "LockedLabel", lock.transform(), "LOCKED", 30, {0.5f, 0.5f}, {0, 0}, {220, 50});
    ui.lockedIndicator = &lock;
    // Between the lock badge and the Back button.
    ui.InfoText = &MakeLabel(scene, "InfoText", cp, "", 24, {0.31f, 0}, {0, 120}, {560, 44}, kWarn);

    Button& prev = MakeButton(scene, buttons::kPreviousCharacter, cp, "<", {0, 0.5f}, {80, 20},
                              On(&sel, [](Tov_PlayerSelection& s) { s.Previous(); }), {90, 90});
    Button& next = MakeButton(scene, buttons::kNextCharacter, cp, ">", {0.57f, 0.5f}, {0, 20},
                              On(&sel, [](Tov_PlayerSelection& s) { s.Next(); }), {90, 90});
    CaptionOf(prev).fontSize = CaptionOf(next).fontSize = 48;
    ui.PrevBtn = &prev;
    ui.NextBtn = &next;

    Button& buy = MakeButton(scene, buttons::kBuy, cp, "", {1, 0}, {-230, 80},
                             On(&sel, [](Tov_PlayerSelection& s) { s.BuyCurrentPlayerWithCashPrice(); }), {320, 84});
    Tint(buy, kBuy);
    CaptionOf(buy).color = {0.15f, 0.08f, 0.0f, 1};  // the price itself is drawn white by its colour tag
    CaptionOf(buy).fontSize = 36;
    ui.buyBtn = &buy;
    // Select occupies exactly the place and size of Buy, so the two overlap if both are active;
    // the controller gets both pointers, as buyBtn and PlayLevelsBtn. The click goes to
    // ModeSelection, not to Tov_PlayerSelection, since choosing a mode comes before the next
    // scene.
    Button& select = MakeButton(scene, buttons::kSelect, cp, "Select", {1, 0}, {-230, 80},
                                On(&modes, [](ModeSelection& m) { m.OnNext(); }), {320, 84});
    Tint(select, kGo);
    CaptionOf(select).fontSize = 36;
    ui.PlayLevelsBtn = &select;
    Text& tip = MakeLabel(scene, "TipText", cp, "Not enough coins! Win story levels or visit the coin store.", 22,
                          {1, 0}, {-300, 160}, {560, 44}, kWarn);
    tip.gameObject().SetActive(false);
    sel.TipsText = &tip;
    Button& back = MakeButton(scene, buttons::kBack, cp, "Back", {0, 0}, {120, 60},
                              On(&sel, [](Tov_PlayerSelection& s) { s.BackBtn(); }), {200, 70});
    Tint(back, kQuiet);

    // The mode panel.
    SceneObject* modePanel = Overlay(scene, "ModePanel", root, kDim);
    Transform& mp = modePanel->transform();
    MakeLabel(scene, "Title", mp, "Choose a mode", 48, {0.5f, 1.0f}, {0, -110}, {800, 80});
    Button& story = MakeButton(scene, buttons::kStoryMode, mp, "Story mode", {0.5f, 0.5f}, {-220, 0},
                               On(&modes, [](ModeSelection& m) { m.OnStoryMode(); }), {380, 200});
    Tint(story, kGo);
    CaptionOf(story).fontSize = 40;
    Button& freeRoam = MakeButton(scene, buttons::kFreeRoam, mp, "Free roam", {0.5f, 0.5f}, {220, 0},
                                  On(&modes, [](ModeSelection& m) { m.OnFreeRoam(); }), {380, 200});
    CaptionOf(freeRoam).fontSize = 40;
    // Leaves the lower 40 percent, 80 of the button's 200 units, free for the lock band of 68.
    // CaptionOf still finds the caption here because the band and its label are added afterwards.
    CaptionOf(freeRoam).GetComponent<UIRect>()->anchorMin = {0.0f, 0.4f};  // above the lock band
    // While closed: a band along the button's foot with a lock and what opens it.
    Image& freeLock = Box(scene, "FreeRoamLock", freeRoam.transform(), {0.5f, 0.0f}, {0, 42}, {360, 68},
                          {0.05f, 0.05f, 0.08f, 0.85f});
    // Band and icon ignore the pointer, so that they do not screen the button beneath.
    freeLock.raycastTarget = false;
    Box(scene, "LockIcon", freeLock.transform(), {0.0f, 0.5f}, {34, 0}, {40, 40}, kWarn, Sprite::Shape::Lock)
        .raycastTarget = false;
    // Said from the threshold the panel uses, so the text cannot name a level the game lacks.
    MakeLabel(scene, "FreeRoamLockLabel", freeLock.transform(), FreeRoamLockText(modes.FreeRoamLevel), 22, {0.5f, 0.5f}, {24, 0}, {290, 44},
              kWarn);
    Button& modeBack = MakeButton(scene, buttons::kModeBack, mp, "Back", {0, 0}, {120, 60},
                                  On(&modes, [](ModeSelection& m) { m.OnBack(); }), {200, 70});
    Tint(modeBack, kQuiet);
    modes.ModeSelectionPanel = modePanel;
    modes.CharaterSelectionPanel = characters;
    modes.FreeMode = &freeRoam;
    modes.Lock = &freeLock.gameObject();
    modePanel->SetActive(false);

    // The coin store.
    SceneObject* storePanel = Overlay(scene, "StorePanel", root, kDim);
    Image& window = Box(scene, "StoreWindow", storePanel->transform(), {0.5f, 0.5f}, {0, 0}, {660, 440}, kWindow);
    Transform& sw = window.transform();
    MakeLabel(scene, "Title", sw, "Coin store", 44, {0.5f, 1}, {0, -50}, {600, 60});
    Text& storeCoins = MakeLabel(scene, "StoreCoinsText", sw, "0", 32, {0.5f, 1}, {0, -110}, {400, 50}, kGold);
    store.availableCoinsText = &storeCoins;
    MakeLabel(scene, "StoreHint", sw, "Watch a short video to earn coins.", 22, {0.5f, 1}, {0, -155}, {600, 36});
    // One amount gives both the caption and the coins granted, so a button cannot promise a
    // different sum from the one it passes on. The outer lambda may capture by reference, as it is
    // used only in this function; the click handler outlives it and copies amount by value.
    auto offer = [&](const char* name, int amount, float x) {
        Button& b = MakeButton(scene, name, sw, "+" + std::to_string(amount) + " coins", {0.5f, 0.5f}, {x, -20},
                               On(&store, [amount](Store& s) { s.GiveCoins_PurchaseCompleteCallback(amount); }),
                               {260, 110});
        Tint(b, kBuy);
        CaptionOf(b).fontSize = 34;
    };
    offer(buttons::kSmallOffer, kSmallCoinOffer, -150);
    offer(buttons::kLargeOffer, kLargeCoinOffer, 150);
    // Shares its spot at the window's foot with the message about unavailable videos below. The
    // two would overlap if shown together, and both start hidden.
    Text& storeTip = MakeLabel(scene, "StoreTipText", sw, "Coins added!", 28, {0.5f, 0}, {0, 120}, {500, 44}, kGo);
    storeTip.gameObject().SetActive(false);
    store.TipsText = &storeTip;
    Text& unavailable = MakeLabel(scene, "VideoUnavailableText", sw, "No video is available right now. Try again later.",
                                  22, {0.5f, 0}, {0, 120}, {600, 40}, kWarn);
    unavailable.gameObject().SetActive(false);
    store.UnavailableText = &unavailable.gameObject();
    Ref<SceneObject> storeRef = storePanel;
    Button& close = MakeButton(scene, buttons::kStoreClose, sw, "Close", {0.5f, 0}, {0, 55}, [storeRef] {
        if (SceneObject* p = storeRef.Get()) p->SetActive(false);
    }, {220, 64});
    Tint(close, kQuiet);
    storePanel->SetActive(false);
    Ref<Text> storeCoinsRef = &storeCoins;
    Ref<SceneObject> unavailableRef = &unavailable.gameObject();
    storeButton.onClick.AddListener([storeRef, storeCoinsRef, unavailableRef] {
        // The balance is read at each opening, since it may have changed since the scene was
        // built, and shown as 0 while there is no SaveData instance. A leftover message about
        // missing videos is cleared before the panel becomes visible.
        if (Text* t = storeCoinsRef.Get()) t->text = std::to_string(SaveData::Instance ? SaveData::Instance->Balance() : 0);
        if (SceneObject* note = unavailableRef.Get()) note->SetActive(false);
        if (SceneObject* p = storeRef.Get()) p->SetActive(true);
    });
    // The back key closes the store, then the mode panel, before it leaves the scene.
    sel.BackKeyButtons = {&close, &modeBack};

    // The loading screen, over everything.
    SceneObject* loading = Overlay(scene, "LoadingScreen", root, kBackdrop);
    MakeLabel(scene, "LoadingTitle", loading->transform(), "Loading...", 48, {0.5f, 0.5f}, {0, 60}, {600, 70});
    SceneObject* bar = MakeRect(scene, "LoadingBar", loading->transform(), {0.5f, 0.5f}, {0, -30}, {700, 30});
    Slider& slider = bar->AddComponent<Slider>();
    slider.backgroundColor = kBarBack;
    slider.fillColor = kGo;
    ui.LoadingScreen = loading;
    ui.FillBar = &slider;
    loading->SetActive(false);
    MenuSound(scene);
}

// --- Story level selection ---

LevelGrid LevelGridFor(int levels) {
    // Six buttons of 240 × 150 in cells of 300 × 190 fill the panel: two rows of three. More
    // levels take more columns first, the panel being wider than tall, and smaller buttons.
    constexpr Vec2 kButton{240, 150};
    constexpr Vec2 kGap{30, 40};
    LevelGrid g;
    // Treats no levels, or a negative count, as one, which keeps the divisions below away from
    // zero.
    const int n = std::max(levels, 1);
    // Aims at about one and a half times as many columns as rows. Six levels give sqrt(9) = 3
    // columns; ten give sqrt(15), about 3.9, so 4. One level gives 2 after rounding up, and the
    // cap at n brings that back to 1.
    g.columns = std::min(n, std::max(1, static_cast<int>(std::ceil(std::sqrt(n * 1.5f)))));
    // Rounds up so that a part-filled last row gets its place: ten levels in 4 columns make (10 +
    // 3) / 4 = 3 rows, the last holding two.
    g.rows = (n + g.columns - 1) / g.columns;
    g.cell = {kLevelsPanelSize.x / g.columns, kLevelsPanelSize.y / g.rows};
    // Buttons never grow beyond kButton and shrink only when the cell minus the gap is smaller. In
    // a 300 × 190 cell the room is 270 × 150, so the full 240 × 150 remains. Ten levels in the
    // same 900 × 380 panel have cells of 225 × 126.7 and buttons of 195 × 86.7.
    g.button = {std::min(kButton.x, g.cell.x - kGap.x), std::min(kButton.y, g.cell.y - kGap.y)};
    // The tighter direction decides, so that text and lock still fit: for ten levels min(0.81,
    // 0.58) = 0.58.
    g.scale = std::min(g.button.x / kButton.x, g.button.y / kButton.y);
    return g;
}

void BuildLevelSelection(Scene& scene) {
    const std::vector<LevelPlan>& levels = GameData::Reload().levels;
    const int count = static_cast<int>(levels.size());
    SceneObject* holder = scene.CreateObject("LevelSelection");
    Tov_LevelSelection& c = holder->AddComponent<Tov_LevelSelection>();
    c.PreviousScene = Scenes::PlayerSelection;
    c.NextScene = Scenes::GamePlay;
    c.Locked = true;
    // The same count goes to the controller and to the loop that makes the buttons, so there is a
    // button named for each number from 1 to count.
    c.PlayableLevels = count;
    c.LoadingSequence = true;
    c.ButtonClick = &ClickSound(*holder);

    SceneObject* bg = Backdrop(scene, "LevelSelectionCanvas");
    Transform& root = bg->transform();
    MakeLabel(scene, "Title", root, "Story mode: choose a level", 44, {0.5f, 1.0f}, {0, -70}, {900, 70});
    SceneObject* panel = MakeRect(scene, "LevelsPanel", root, {0.5f, 0.5f}, {0, -10}, kLevelsPanelSize);
    const LevelGrid grid = LevelGridFor(count);
    for (int level = 1; level <= count; ++level) {
        // Levels count from 1, cells from 0, left to right and then down. With six levels in 3
        // columns, level 5 lands in column 1 of row 1. Measured from the panel's centre with y
        // upwards, that is (0, -95) in cells of 300 × 190.
        const int column = (level - 1) % grid.columns, row = (level - 1) / grid.columns;
        // Wired by the controller: the object name is the level number.
        Button& b = MakeButton(scene, std::to_string(level), panel->transform(), "", {0.5f, 0.5f},
                               {grid.cell.x * (static_cast<float>(column) - (grid.columns - 1) * 0.5f),
                                grid.cell.y * ((grid.rows - 1) * 0.5f - static_cast<float>(row))},
                               nullptr, grid.button);
        // The number above, the title below; a closed level shows a lock in the number's place.
        Text& number = CaptionOf(b);
        // The caption is fetched before the title label adds a second Text under the button.
        // Number, lock and title shrink with the same scale: at 0.58 the font size of 60 becomes
        // 35.
        number.fontSize = static_cast<int>(std::lround(60 * grid.scale));
        UIRect& numberRect = *number.GetComponent<UIRect>();
        numberRect.anchorMin = {0.0f, 0.3f};
        Image& lockImage =
            Box(scene, "Lock", b.transform(), {0.5f, 0.62f}, {0, 0}, Vec2{56, 56} * grid.scale, {0.85f, 0.87f, 0.92f, 1},
                Sprite::Shape::Lock);
        // The lock lies over the button and must not take its clicks.
        lockImage.raycastTarget = false;
        SceneObject* lock = &lockImage.gameObject();
        MakeLabel(scene, "LevelTitle", b.transform(), levels[static_cast<size_t>(level - 1)].title,
                  static_cast<int>(std::lround(22 * grid.scale)), {0.5f, 0.0f}, {0, 28 * grid.scale},
                  {grid.button.x - 16, 34 * grid.scale});
        LevelLockBadge& badge = b.gameObject().AddComponent<LevelLockBadge>();
        badge.Level = &b;
        badge.Lock = lock;
    }
    c.LevelsPanel = panel;
    Button& back = MakeButton(scene, buttons::kBack, root, "Back", {0, 0}, {120, 60},
                              On(&c, [](Tov_LevelSelection& s) { s.BackBtn(); }), {200, 70});
    Tint(back, kQuiet);

    SceneObject* loading = Overlay(scene, "LoadingScreen", root, kBackdrop);
    MakeLabel(scene, "LoadingTitle", loading->transform(), "Loading level...", 48, {0.5f, 0.5f}, {0, 60}, {600, 70});
    Image& barBack =
        Box(scene, "LoadingBarBack", loading->transform(), {0.5f, 0.5f}, {0, -30}, {700, 30}, kBarBack, Sprite::Shape::Rect);
    // Fill stretches over barBack, whose 700 × 30 is the full bar. This controller takes a filled
    // Image, while the character selection's FillBar is a Slider.
    c.FillBar = &Fill(scene, "LoadingBar", barBack.transform(), kGo);
    MakeLabel(scene, "LoadingTip", loading->transform(), "Tip: the car rams enemy cars for coins.", 24, {0.5f, 0.5f},
              {0, -100}, {800, 40}, {0.75f, 0.8f, 0.9f, 1});
    c.LoadingScreen = loading;
    loading->SetActive(false);
    // The level buttons click through the controller's own ButtonClick.
    std::vector<Ref<Button>> levelButtons;
    // Collects from the panel only, so Back, which hangs under root, keeps the common click sound.
    // Inactive buttons are included by the true argument. Without this list a level button would
    // sound twice, once from UiClickSounds and once from ButtonClick.
    for (Button* b : panel->GetComponentsInChildren<Button>(true)) levelButtons.emplace_back(b);
    MenuSound(scene, std::move(levelButtons));
}

}  // namespace content
