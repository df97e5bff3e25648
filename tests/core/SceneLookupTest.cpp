// Lookups by name and tag answer as a walk over the scene in order would, however objects are
// made, renamed, retagged, switched off and destroyed; and component lookups of classes with
// family bits find what a cast finds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class SceneLookupTest : public EngineTest {
protected:
    // What a walk over the scene in order finds.
    SceneObject* WalkFind(std::string_view name, bool activeOnly) {
        for (const auto& o : scene().objects())
            if ((!activeOnly || o->activeInHierarchy()) && !o->IsDestroyRequested() && o->name() == name) return o.get();
        return nullptr;
    }
    std::vector<SceneObject*> WalkTagged(std::string_view tag) {
        std::vector<SceneObject*> out;
        for (const auto& o : scene().objects())
            if (o->activeInHierarchy() && !o->IsDestroyRequested() && o->tag() == tag) out.push_back(o.get());
        return out;
    }
    void ExpectAsTheWalk(const std::vector<std::string>& names, const std::vector<std::string>& tags) {
        for (const std::string& n : names) {
            EXPECT_EQ(scene().Find(n), WalkFind(n, true)) << n;
            EXPECT_EQ(scene().FindIncludingInactive(n), WalkFind(n, false)) << n;
        }
        for (const std::string& t : tags) {
            EXPECT_EQ(scene().FindObjectsWithTag(t), WalkTagged(t)) << t;
            const std::vector<SceneObject*> all = WalkTagged(t);
            EXPECT_EQ(scene().FindWithTag(t), all.empty() ? nullptr : all.front()) << t;
        }
    }
};

TEST_F(SceneLookupTest, NamesAndTagsAnswerAsAWalkOverTheSceneThroughEveryChange) {
    MakeScene();
    const std::vector<std::string> names = {"Enemy", "Body", "HealthBar", "Hero", "Crate"};
    const std::vector<std::string> tags = {"Untagged", "Enemy", "Player", "GameController"};
    std::mt19937 rng(5);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    std::vector<Ref<SceneObject>> made;
    for (int step = 0; step < 600; ++step) {
        const int op = static_cast<int>(pick(6));
        SceneObject* any = nullptr;
        if (!made.empty()) any = made[pick(made.size())].Get();
        if (op == 0 || !any) {
            Transform* parent = any && pick(3) == 0 ? &any->transform() : nullptr;
            made.emplace_back(scene().CreateObject(names[pick(names.size())], parent));
        } else if (op == 1) {
            any->SetName(names[pick(names.size())]);
        } else if (op == 2) {
            any->SetTag(tags[pick(tags.size())]);
        } else if (op == 3) {
            any->SetActive(!any->activeSelf());
        } else if (op == 4) {
            SceneObject::Destroy(any);
        } else {
            Frames(1);  // requested destructions happen: the scene's list is reordered
        }
        if (step % 25 == 0) ExpectAsTheWalk(names, tags);
    }
    Frames(1);
    ExpectAsTheWalk(names, tags);
    EXPECT_EQ(scene().Find("Nobody"), nullptr);
    EXPECT_TRUE(scene().FindObjectsWithTag("Nothing").empty());
}

// A game class deriving from a UI class without bits of its own is found as that class.
class PriceTag : public Text {};

TEST_F(SceneLookupTest, FamilyBitsFindWhatACastFinds) {
    MakeScene();
    SceneObject* o = scene().CreateObject("Label");
    auto& rect = o->AddComponent<UIRect>();
    auto& price = o->AddComponent<PriceTag>();
    SceneObject* p = scene().CreateObject("Picture");
    auto& image = p->AddComponent<Image>();
    EXPECT_EQ(o->GetComponent<UIRect>(), &rect);
    EXPECT_EQ(o->GetComponent<Text>(), &price);
    EXPECT_EQ(o->GetComponent<Graphic>(), static_cast<Graphic*>(&price));
    EXPECT_EQ(o->GetComponent<Image>(), nullptr);
    EXPECT_EQ(p->GetComponent<Graphic>(), static_cast<Graphic*>(&image));
    EXPECT_EQ(p->GetComponent<Text>(), nullptr);
    EXPECT_EQ(o->GetComponents<Graphic>().size(), 1u);
    SceneObject::Destroy(&price);
    EXPECT_EQ(o->GetComponent<Text>(), nullptr) << "a component on its way out is not found";
    // A family the object gets later is found from then on; a body is found from its colliders.
    EXPECT_EQ(p->GetComponent<RigidBody>(), nullptr);
    auto& body = p->AddComponent<RigidBody>();
    auto& box = p->AddComponent<BoxCollider>();
    EXPECT_EQ(p->GetComponent<RigidBody>(), &body);
    EXPECT_EQ(box.attachedRigidbody(), &body);
    SceneObject* child = scene().CreateObject("Hand", &p->transform());
    EXPECT_EQ(child->AddComponent<BoxCollider>().attachedRigidbody(), &body);
}

}  // namespace
