// The bus together with the engine's component lifecycle: components subscribe when enabled and
// unsubscribe when disabled, a destroyed component is never called, and the order of enabling
// decides the order of handlers (the game manager hears OnClientDone before the customer flow).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempPrefs.h"
#include "core/BusSystem.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "flow/GameManager.h"

namespace {

std::vector<std::string> heard;

class Listener : public ComponentBase<Listener> {
  public:
    std::string tag;
    void OnEnable() override { BusSystem::OnClientDone.Subscribe(this, &Listener::HandleClientDone); }
    void OnDisable() override { BusSystem::OnClientDone.Unsubscribe(this, &Listener::HandleClientDone); }
    void HandleClientDone() { heard.push_back(tag); }
};

// Subscribes once and never unsubscribes: only the release hook protects the bus from it.
class CarelessListener : public ComponentBase<CarelessListener> {
  public:
    void Awake() override { BusSystem::OnClientDone.Subscribe(this, &CarelessListener::HandleClientDone); }
    void HandleClientDone() { heard.push_back("careless"); }
};

// Stands in for the customer flow: reads and clears the challenge flag on OnClientDone.
class CustomerFlowStandIn : public ComponentBase<CustomerFlowStandIn> {
  public:
    bool sawChallenge = false;
    void OnEnable() override {
        BusSystem::OnClientDone.Subscribe(this, &CustomerFlowStandIn::HandleEndGameResult);
    }
    void OnDisable() override {
        BusSystem::OnClientDone.Unsubscribe(this, &CustomerFlowStandIn::HandleEndGameResult);
    }
    void HandleEndGameResult() {
        heard.push_back("customers");
        sawChallenge = GameManager::Instance()->isChallengeLevel;
        GameManager::Instance()->isChallengeLevel = false;
    }
};

// Subscribes through its subscription set, twice to one event, and once by hand in Awake.
class SetListener : public ComponentBase<SetListener> {
  public:
    void Awake() override { BusSystem::OnClientDone.Subscribe(this, &SetListener::ByHand); }
    void OnEnable() override {
        subs.Add(BusSystem::OnClientDone, this, &SetListener::First);
        subs.Add(BusSystem::OnLevelStart, this, &SetListener::Level);
        subs.Add(BusSystem::OnClientDone, this, &SetListener::Second);
    }
    void First() { heard.push_back("first"); }
    void Second() { heard.push_back("second"); }
    void Level(int level) { heard.push_back("level " + std::to_string(level)); }
    void ByHand() { heard.push_back("by hand"); }
};

class BusComponentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BusSystem::ClearAll();
        heard.clear();
        Time::Reset();
        scene.MakeCurrent();
        Component::SetReleaseHook(&BusSystem::UnsubscribeAll);
    }
    void TearDown() override { BusSystem::ClearAll(); }

    Listener* MakeListener(const std::string& tag, Transform* parent = nullptr) {
        Listener* l = scene.CreateObject(tag, parent)->AddComponent<Listener>();
        l->tag = tag;
        return l;
    }

    TempPrefs prefs;
    Scene scene;
};

TEST_F(BusComponentTest, DisabledComponentsHearNothingAndComeBackLast) {
    Listener* a = MakeListener("a");
    Listener* b = MakeListener("b");
    MakeListener("c");
    BusSystem::CallClientDone();
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "c"}));

    heard.clear();
    a->SetEnabled(false);
    b->sceneObject()->SetActive(false);
    BusSystem::CallClientDone();
    EXPECT_EQ(heard, (std::vector<std::string>{"c"}));

    heard.clear();
    b->sceneObject()->SetActive(true);
    a->SetEnabled(true);
    BusSystem::CallClientDone();
    EXPECT_EQ(heard, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(BusSystem::OnClientDone.Count(), 3u);
}

TEST_F(BusComponentTest, ADestroyedComponentIsNeverCalled) {
    SceneObject* holder = scene.CreateObject("Holder");
    MakeListener("polite", holder->transform());
    holder->AddComponent<CarelessListener>();
    MakeListener("other");
    BusSystem::CallClientDone();
    EXPECT_EQ(heard, (std::vector<std::string>{"polite", "careless", "other"}));

    heard.clear();
    scene.Destroy(holder);
    scene.FlushDestroyed();
    EXPECT_EQ(BusSystem::OnClientDone.Count(), 1u);
    BusSystem::CallClientDone();
    EXPECT_EQ(heard, (std::vector<std::string>{"other"}));
}

TEST_F(BusComponentTest, GameManagerReadsTheChallengeFlagBeforeTheCustomerFlowClearsIt) {
    LogCapture log;  // no stitch template here, and no challenge table
    // Built the way the game scene is: under an inactive root, manager first, then activated.
    SceneObject* game = scene.CreateObject("Game");
    game->SetActive(false);
    GameManager* manager = scene.CreateObject("GameManager", game->transform())->AddComponent<GameManager>();
    SceneObject* cameraObject = scene.CreateObject("Camera", game->transform());
    manager->cameraAnimator = cameraObject->AddComponent<Animator>();
    auto* customers = scene.CreateObject("Customers", game->transform())->AddComponent<CustomerFlowStandIn>();
    game->SetActive(true);
    ASSERT_EQ(GameManager::Instance(), manager);

    manager->isChallengeLevel = true;
    const int levelBefore = manager->currentLevel;
    BusSystem::CallClientDone();
    EXPECT_TRUE(customers->sawChallenge);
    EXPECT_FALSE(manager->isChallengeLevel);
    // The manager treated it as a challenge: menu camera, no level advance.
    EXPECT_EQ(manager->cameraAnimator->lastPlayed(), "CameraMenuIdle");
    EXPECT_TRUE(manager->cameraAnimator->triggerHistory().empty());
    EXPECT_EQ(manager->currentLevel, levelBefore);
    EXPECT_FALSE(Prefs().HasKey("CurrentLevel"));

    // Enabled again, the manager goes to the end of the list: now the flag is already cleared.
    manager->SetEnabled(false);
    manager->SetEnabled(true);
    manager->isChallengeLevel = true;
    BusSystem::CallClientDone();
    EXPECT_TRUE(customers->sawChallenge);
    EXPECT_EQ(manager->cameraAnimator->triggerHistory(), (std::vector<std::string>{"EndGame"}));
}

}  // namespace

// However a component stops being enabled, its subscription set is released after its OnDisable,
// exactly: what it subscribed by hand stays until it is destroyed. Enabled again, it subscribes
// once more, behind the others, in the order of its Adds.
TEST_F(BusComponentTest, ASubscriptionSetIsReleasedWhenTheComponentStopsAndExactlyThat) {
    struct Case {
        const char* name;
        void (*leave)(Scene&, SceneObject& parent, SetListener&);
        void (*back)(SceneObject& parent, SetListener&);  // null: it is gone for good
    };
    const Case cases[] = {
        {"disabled", [](Scene&, SceneObject&, SetListener& l) { l.SetEnabled(false); },
         [](SceneObject&, SetListener& l) { l.SetEnabled(true); }},
        {"object deactivated",
         [](Scene&, SceneObject&, SetListener& l) { l.sceneObject()->SetActive(false); },
         [](SceneObject&, SetListener& l) { l.sceneObject()->SetActive(true); }},
        {"parent deactivated", [](Scene&, SceneObject& parent, SetListener&) { parent.SetActive(false); },
         [](SceneObject& parent, SetListener&) { parent.SetActive(true); }},
        {"destroyed",
         [](Scene& scene, SceneObject&, SetListener& l) {
             scene.Destroy(l.sceneObject());
             scene.FlushDestroyed();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusSystem::ClearAll();
        heard.clear();
        SceneObject* parent = scene.CreateObject("Parent");
        SetListener* listener = scene.CreateObject("Set", parent->transform())->AddComponent<SetListener>();
        MakeListener("other");
        BusSystem::CallClientDone();
        BusSystem::CallLevelStart(4);
        EXPECT_EQ(heard, (std::vector<std::string>{"by hand", "first", "second", "other", "level 4"}));

        heard.clear();
        c.leave(scene, *parent, *listener);
        BusSystem::CallClientDone();
        BusSystem::CallLevelStart(5);
        if (c.back) {
            EXPECT_EQ(heard, (std::vector<std::string>{"by hand", "other"}));
            heard.clear();
            c.back(*parent, *listener);
            BusSystem::CallClientDone();
            BusSystem::CallLevelStart(6);
            EXPECT_EQ(heard, (std::vector<std::string>{"by hand", "other", "first", "second", "level 6"}));
            EXPECT_EQ(BusSystem::OnClientDone.Count(), 4u);
        } else {
            EXPECT_EQ(heard, (std::vector<std::string>{"other"}));
            EXPECT_EQ(BusSystem::OnLevelStart.Count(), 0u);
        }
        scene.Destroy(parent);
        scene.FlushDestroyed();
    }
}
