// The HUD minimap: icons placed relative to the followed target, turned with it, hidden on
// request, and gone with their items.
#include <gtest/gtest.h>

#include "engine/kits/Minimap.h"
#include "engine/kits/MinimapItem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Builds a 200 by 200 pixel map that follows the hero at 1.25 pixels a metre. The tests place
// items in the world, run a frame so the map catches up, then look up an item's icon and compare
// its position in pixels from the centre. Item changes such as Hide reach the icons with a frame
// as well, which is why Frames comes before the checks.
class MinimapTest : public EngineTest {
protected:
    Minimap* map = nullptr;
    SceneObject* hero = nullptr;
    SceneObject* car = nullptr;

    void SetUp() override {
        MakeScene([&](Scene& s) {
            SceneObject* canvas = s.CreateObject("HUD");
            canvas->AddComponent<Canvas>();
            SceneObject* face = s.CreateObject("Minimap", &canvas->transform());
            face->AddComponent<UIRect>().sizeDelta = {200, 200};
            map = &face->AddComponent<Minimap>();
            map->range = 80.0f;  // 100 pixels for 80 m: 1.25 px/m
            map->centreMarker = MakeSprite("Arrow", Sprite::Shape::Triangle);
            hero = s.CreateObject("Hero");
            hero->transform().SetPosition({10, 0, 10});
            car = s.CreateObject("Car");
            car->transform().SetPosition({-100, 0, -100});
        });
        map->SetTarget(hero->transform());
    }

    // The item joins a scene that is already running, so its icon is to be expected after the next
    // frame, not on return. The reference is good until the item's object is destroyed.
    MinimapItem& Item(const std::string& name, Vec3 at) {
        SceneObject* o = scene().CreateObject(name);
        o->transform().SetPosition(at);
        return o->AddComponent<MinimapItem>();
    }
    // Null when the item has no icon, so the tests assert IconShown before they dereference it.
    UIRect* IconRect(const MinimapItem& item) {
        SceneObject* icon = map->IconOf(item);
        return icon ? icon->GetComponent<UIRect>() : nullptr;
    }
    // False both for an item without an icon and for one whose icon is switched off, itself or
    // through a parent.
    bool IconShown(const MinimapItem& item) {
        SceneObject* icon = map->IconOf(item);
        return icon && icon->activeInHierarchy();
    }
};

void ExpectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST_F(MinimapTest, OffsetsFollowTheTargetAndTurnWithIt) {
    struct Case {
        float yaw;
        bool rotate;
        Vec3 delta;  // item minus target, world
        Vec2 expected;
    };
    const Case cases[] = {
        {0, true, {0, 0, 20}, {0, 25}},      // ahead is up
        {0, true, {8, 5, 0}, {10, 0}},       // height does not matter
        {90, true, {0, 0, 20}, {-25, 0}},    // facing east, north is to the left
        {90, true, {20, 0, 0}, {0, 25}},     // and east is up
        {180, true, {0, 0, 20}, {0, -25}},
        {90, false, {0, 0, 20}, {0, 25}},    // a fixed map keeps north up
        {90, false, {-20, 0, 0}, {-25, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " rotate " << c.rotate);
        map->rotateWithTarget = c.rotate;
        hero->transform().SetRotation(Quat::Euler(0, c.yaw, 0));
        // MapOffset works from the target's present position and rotation, so no frame is needed.
        // With yaw 90, a delta of 20 m north is 20 * 1.25 = 25 px, turned to the left: (-25, 0).
        ExpectNear(map->MapOffset(hero->transform().position() + c.delta), c.expected);
    }
}

TEST_F(MinimapTest, ItemsShowAsIconsWithinRange) {
    MinimapItem& near = Item("Near", {10, 0, 30});
    // 190 m ahead of the hero is 237.5 px, well past the edge at 100 px; the near item, 20 m
    // ahead, lands at 25 px.
    MinimapItem& far = Item("Far", {10, 0, 200});
    near.color = Color::Red();
    Frames(1);
    ASSERT_TRUE(IconShown(near));
    ExpectNear(IconRect(near)->anchoredPosition, {0, 25});
    EXPECT_EQ(IconRect(near)->sizeDelta, (Vec2{12, 12}));
    EXPECT_EQ(map->IconOf(near)->GetComponent<Image>()->color, Color::Red());
    EXPECT_FALSE(IconShown(far)) << "beyond the map's edge";
    EXPECT_EQ(map->ShownIconCount(), 1);

    // Moving the target moves the icons.
    hero->transform().SetPosition({10, 0, 130});
    Frames(1);
    EXPECT_FALSE(IconShown(near));
    ASSERT_TRUE(IconShown(far));
    // The hero is now at z 130, so this item is 70 m ahead: 70 * 1.25 = 87.5 px. The near one is
    // 100 m behind, 125 px, and has dropped off.
    ExpectNear(IconRect(far)->anchoredPosition, {0, 87.5f});
}

TEST_F(MinimapTest, PinnedItemsBeyondTheMapWaitOnItsRimInTheirDirection) {
    // The hero at (10, 0, 10) facing north, 1.25 px a metre; an icon of 12 px sits 6 px inside
    // the rim, 94 px from the centre.
    struct Case {
        const char* what;
        bool round;
        Vec3 at;
        Vec2 expected;
    };
    // A round map shortens the offset to a length of 94: on the diagonal, 94 / sqrt(2) = 66.468 on
    // each axis. A square map scales both axes until the larger is 94: (200, 100) m is (250, 125)
    // px, times 0.376 gives (94, 47). Scaling both alike is what keeps the direction.
    const Case cases[] = {
        {"far ahead", true, {10, 0, 210}, {0, 94}},
        {"far to the west", true, {-190, 0, 10}, {-94, 0}},
        {"far on the diagonal", true, {210, 0, 210}, {66.468f, 66.468f}},
        {"within reach", true, {10, 0, 40}, {0, 37.5f}},
        {"far, on a square map", false, {210, 0, 110}, {94, 47}},
        {"far behind, on a square map", false, {-40, 0, -290}, {-15.667f, -94}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->round = c.round;
        MinimapItem& pinned = Item("Pinned", c.at);
        pinned.pinToRim = true;
        // The same place without the pin, so a difference between the two icons can come only from
        // pinToRim.
        MinimapItem& loose = Item("Loose", c.at);
        Frames(1);
        ASSERT_TRUE(IconShown(pinned));
        ExpectNear(IconRect(pinned)->anchoredPosition, c.expected);
        EXPECT_EQ(IconShown(loose), map->OnMap(map->MapOffset(c.at))) << "only pinned icons stay beyond the map";
        // A hidden pinned item leaves the map as any other.
        pinned.Hide();
        Frames(1);
        EXPECT_FALSE(IconShown(pinned));
        SceneObject::Destroy(&pinned.gameObject());
        SceneObject::Destroy(&loose.gameObject());
        // Lets the destruction take effect, so the next case starts without this one's items.
        Frames(1);
    }
}

TEST_F(MinimapTest, HiddenItemsLeaveTheMapUntilShownAgain) {
    MinimapItem& enemy = Item("Enemy", {20, 0, 10});
    Frames(1);
    ASSERT_TRUE(IconShown(enemy));
    enemy.Hide();
    Frames(1);
    EXPECT_FALSE(IconShown(enemy));
    EXPECT_FALSE(enemy.visible());
    enemy.Show();
    Frames(1);
    EXPECT_TRUE(IconShown(enemy));
    // Also reachable by name.
    Component::SendMessage(enemy.gameObject(), "Hide");
    Frames(1);
    EXPECT_FALSE(IconShown(enemy));
}

TEST_F(MinimapTest, IconsGoWithInactiveOrDestroyedItems) {
    MinimapItem& a = Item("A", {20, 0, 10});
    MinimapItem& b = Item("B", {0, 0, 10});
    Frames(1);
    ASSERT_EQ(map->ShownIconCount(), 2);
    a.gameObject().SetActive(false);
    SceneObject::Destroy(&b.gameObject());
    Frames(2);
    // From here b refers to a destroyed item, so only a may still be asked about.
    EXPECT_EQ(map->ShownIconCount(), 0);
    // Stronger than hidden: a switched-off item has no icon at all, and gets one again in a frame
    // after it is reactivated.
    EXPECT_EQ(map->IconOf(a), nullptr);
    a.gameObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(IconShown(a));
    EXPECT_EQ(map->ShownIconCount(), 1);
}

TEST_F(MinimapTest, SwitchingTheTargetRecentresTheMap) {
    // 110 m west and 90 m south of the hero, so off the map, but 20 m straight ahead of the car,
    // which gives (0, 25) once the car is followed.
    MinimapItem& landmark = Item("Landmark", {-100, 0, -80});
    Frames(1);
    EXPECT_FALSE(IconShown(landmark));
    map->SetTarget(car->transform());
    Frames(1);
    ASSERT_TRUE(IconShown(landmark));
    ExpectNear(IconRect(landmark)->anchoredPosition, {0, 25});
    EXPECT_EQ(map->followed(), &car->transform());

    // Without a target nothing is drawn, not even the centre marker.
    map->SetTarget(nullptr);
    Frames(1);
    EXPECT_EQ(map->ShownIconCount(), 0);
    EXPECT_FALSE(map->transform().Find("Centre")->gameObject().activeSelf());
}

TEST_F(MinimapTest, TheCentreMarkerDrawsOverTheIcons) {
    Item("Enemy", {20, 0, 10});
    Frames(1);
    Transform& face = map->transform();
    // Icons live under a child of their own, so however many are added, the centre marker stays
    // the last sibling and is drawn on top.
    ASSERT_EQ(face.childCount(), 2);
    EXPECT_EQ(face.GetChild(0)->gameObject().name(), "Icons");
    EXPECT_EQ(face.GetChild(1)->gameObject().name(), "Centre");
    EXPECT_EQ(face.GetChild(0)->childCount(), 1);
}


// The gap starts at 300 m and must shrink by 220 m: about 6600 frames for the walker, 330 for the
// car and 165 for the chase, all within the loop's limit of 12000.
TEST_F(MinimapTest, AnItemClosingInFromFarShowsTheFrameItReachesTheMap) {
    // Far items are looked at less often; none may show late, whatever the speed a game gives
    // them (a car chasing a car closes at up to 80 m/s). The map reaches 80 m along z.
    struct Case {
        const char* what;
        float itemSpeed, heroSpeed;  // m/s toward each other, at 60 frames a second
    } const cases[] = {
        {"a walker", 2.0f, 0.0f},
        {"a car", 40.0f, 0.0f},
        {"a car chasing the hero's car", 40.0f, 40.0f},
    };
    for (const Case& c : cases) {
        hero->transform().SetPosition({10, 0, 10});
        MinimapItem& item = Item(c.what, {10, 0, 310});
        // Lets the map see the item as a far one before it starts moving, which is the state the
        // test is about.
        Frames(1);
        int shownAt = -1, reachedAt = -1;
        for (int f = 0; f < 60 * 200 && shownAt < 0; ++f) {
            item.transform().SetPosition(item.transform().position() - Vec3{0, 0, c.itemSpeed / 60.0f});
            hero->transform().SetPosition(hero->transform().position() + Vec3{0, 0, c.heroSpeed / 60.0f});
            Frames(1);
            // Measured after the frame, from the same positions the map has just used, so reaching
            // and showing can fall on the same f.
            const float dz = item.transform().position().z - hero->transform().position().z;
            if (reachedAt < 0 && dz <= 80.0f) reachedAt = f;
            // Showing ends the loop. An icon that came too early would leave reachedAt at -1, and
            // one that came late would make shownAt the larger, so both mistakes fail the checks
            // below.
            if (IconShown(item)) shownAt = f;
        }
        EXPECT_GE(reachedAt, 0) << c.what;
        EXPECT_EQ(shownAt, reachedAt) << c.what;
        SceneObject::Destroy(&item.gameObject());
        Frames(1);
    }
}

}  // namespace
