// The customers' visits: the states and their entry actions, the walks, the result faces and
// triggers, the challenge path, the choice of the next model, the stand-in that reacts and walks
// off, the customer models of the scene with their animator, and the customer in the dump.
#include "flow/CustomerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TempPrefs.h"
#include "app/SimDump.h"
#include "core/BusSystem.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/MeshRenderer.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "flow/Client.h"
#include "flow/GameManager.h"
#include "scene/CustomersScene.h"
#include "scene/GameScene.h"
#include "scene/SceneParts.h"
#include "support/BusRecorder.h"

namespace {

using State = CustomerController::ClientStates;
using Expression = Client::ClientExpression;

// The default step of these tests, in seconds.
constexpr float kFrame = 1.0f / 60.0f;

// Stands in for the HUD: calls the next customer whenever the end screen shows, as the HUD does,
// and notes what it saw at that moment.
class FlowProbe : public ComponentBase<FlowProbe> {
  public:
    CustomerController* controller = nullptr;
    bool callNextOnEndScreen = true;
    // At OnEndScreenShow: the state, and whether the model that was current was hidden.
    State stateAtEndScreen = State::WalkIn;
    // Starts as false, so a test that expects true also fails when the event never came.
    bool finishedHiddenAtEndScreen = false;

    void OnEnable() override { BusSystem::OnEndScreenShow.Subscribe(this, &FlowProbe::EndScreenShow); }
    void OnDisable() override { BusSystem::OnEndScreenShow.Unsubscribe(this, &FlowProbe::EndScreenShow); }
    void EndScreenShow() {
        stateAtEndScreen = controller->currentState;
        const Client* current = controller->clientList[static_cast<size_t>(controller->currentCustomer)];
        finishedHiddenAtEndScreen = !current->sceneObject()->activeSelf();
        if (callNextOnEndScreen) BusSystem::CallClientInit();
    }
};

class CustomerFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BusSystem::ClearAll();
        Time::Reset();
        Random::InitState(7);
        scene.MakeCurrent();
        Component::SetReleaseHook(&BusSystem::UnsubscribeAll);

        // As the game scene does: the game manager first, the customers after it, all woken at once.
        SceneObject* game = scene.CreateObject("Game");
        game->SetActive(false);
        manager = scene.CreateObject("GameManager", game->transform())->AddComponent<GameManager>();
        BuildCustomers(scene, *game);
        controller = scene.FindObjectOfType<CustomerController>(true);
        probe = scene.CreateObject("Probe", game->transform())->AddComponent<FlowProbe>();
        probe->controller = controller;
        game->SetActive(true);
        events.Clear();  // from the moment the customers are awake
    }
    void TearDown() override { BusSystem::ClearAll(); }

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) scene.Step(dt);
    }
    // Rounds up to whole frames, so at least the given time passes: 0.5 s is 30 frames, 0.51 s is
    // 31.
    void Seconds(float s) { Frames(static_cast<int>(std::ceil(s / kFrame))); }

    // Reads the index at the time of the call. A pointer taken before CallClientDone is the
    // finished customer; one taken afterwards is usually the next.
    Client* Current() const {
        return controller->clientList[static_cast<size_t>(controller->currentCustomer)];
    }
    Animator* AnimatorOf(const Client* c) const { return c->sceneObject()->GetComponent<Animator>(); }
    // Folds the angle into 0 to 360, so that -90 and 270 compare as the same heading.
    static float Yaw(const Transform* t) {
        const float y = t->localEulerAngles().y;
        return std::fmod(y + 360.0f, 360.0f);
    }
    // Compares texture pointers, not pixels. The enum value is the index into the face list, so
    // the list must be in enum order. The body has to keep its own texture whatever the face
    // shows.
    static bool Shows(const Client* c, Expression e) {
        return c->faceMaterial->mainTexture == c->faceExpressionList[static_cast<size_t>(e)] &&
               c->bodyMaterial->mainTexture == c->bodyTexture && c->expression() == e;
    }

    // A customer called in and left standing at the table after its request.
    Client* CustomerAtTable() {
        BusSystem::CallClientInit();
        Seconds(2.5f);
        EXPECT_EQ(events.Count("OnClientRequestDone"), 1);
        return Current();
    }

    TempPrefs prefs;
    LogCapture log;  // the game manager's note that it has no stitch template
    Scene scene;
    GameManager* manager = nullptr;
    CustomerController* controller = nullptr;
    FlowProbe* probe = nullptr;
    // The customer events, in the order they were raised.
    knit_test::BusRecorder events{
        {"OnEndScreenShow", "OnEndChallengeScreenShow", "OnClientRequestDone", "OnClientLeave"}};
};

TEST_F(CustomerFlowTest, AVisitWalksInWavesAndTellsItsRequestThroughTheRealClips) {
    EXPECT_EQ(controller->currentCustomer, 0);
    for (const Client* c : controller->clientList) EXPECT_FALSE(c->sceneObject()->activeSelf());

    BusSystem::CallClientInit();
    Client* client = Current();
    EXPECT_NE(controller->currentCustomer, 0) << "the first customer of a run is never model 0";
    EXPECT_TRUE(client->sceneObject()->activeInHierarchy());
    EXPECT_EQ(controller->currentState, State::WalkIn);
    EXPECT_EQ(controller->thisT, client->sceneObject()->transform());
    EXPECT_EQ(controller->charAnim, AnimatorOf(client));
    EXPECT_EQ(controller->thisT->position(), controller->walkInFromPosition);
    EXPECT_NEAR(Yaw(controller->thisT), 270.0f, 1e-3f);
    EXPECT_EQ(controller->charAnim->lastPlayed(), "Walk");
    EXPECT_TRUE(Shows(client, Expression::OK));

    // Half way: on the line between the two spots, facing the way it walks.
    Seconds(0.5f);
    const Vector3 p = controller->thisT->position();
    EXPECT_LT(p.x, controller->walkInFromPosition.x);
    EXPECT_GT(p.x, controller->walkInToPosition.x);
    EXPECT_FLOAT_EQ(p.z, controller->walkInToPosition.z);
    EXPECT_EQ(controller->currentState, State::WalkIn);

    // Arrived: turned to the player, waving.
    Seconds(0.55f);
    EXPECT_EQ(controller->currentState, State::Wave);
    EXPECT_EQ(controller->thisT->position(), controller->walkInToPosition);
    EXPECT_NEAR(Yaw(controller->thisT), 180.0f, 1e-3f);
    ASSERT_FALSE(controller->charAnim->triggerHistory().empty());
    EXPECT_EQ(controller->charAnim->triggerHistory().back(), "Wave");
    EXPECT_EQ(events.Count("OnClientRequestDone"), 0);

    // The wave, then the talk whose event ends the request, about a second after the wave.
    Seconds(0.9f);
    EXPECT_EQ(events.Count("OnClientRequestDone"), 0);
    Seconds(0.3f);
    EXPECT_EQ(events.Count("OnClientRequestDone"), 1);
    Seconds(5.0f);
    EXPECT_EQ(events.Count("OnClientRequestDone"), 1) << "the request is told once";
    EXPECT_EQ(controller->currentState, State::Wave);
    EXPECT_EQ(controller->thisT->position(), controller->walkInToPosition);
    EXPECT_EQ(events.Count("OnClientLeave"), 0);
}

TEST_F(CustomerFlowTest, AWalkEndsExactlyOnItsTargetWhenTheLastFrameOvershoots) {
    // Positions whose steps are not exact in floats, and frames that overshoot the second.
    controller->walkInFromPosition = Vector3(3.3f, 0.1f, 5.7f);
    controller->walkInToPosition = Vector3(-0.07f, 0.1f, 5.7f);
    // None of these steps divides one second evenly: four of 0.3 make 1.2, three of 0.45 make
    // 1.35, two of 0.7 make 1.4, and 1.3 passes it in a single frame.
    for (float dt : {0.3f, 0.45f, 0.7f, 1.3f}) {
        SCOPED_TRACE(dt);
        Frames(1, dt);  // the walk's first step reads the last frame's time
        BusSystem::CallClientInit();
        float lastX = controller->thisT->position().x;
        int frames = 0;
        // The cap of 20 frames turns a walk that never ends into a failed check instead of a
        // hanging test.
        while (controller->currentState == State::WalkIn && frames < 20) {
            Frames(1, dt);
            ++frames;
            const float x = controller->thisT->position().x;
            // Equal is allowed, since a frame may leave the model where it is, but it must never
            // move back.
            EXPECT_LE(x, lastX);
            EXPECT_GE(x, controller->walkInToPosition.x) << "never past the table";
            lastX = x;
        }
        EXPECT_EQ(controller->currentState, State::Wave);
        // Exact equality: a model that stops a rounding error away from the target fails.
        EXPECT_EQ(controller->thisT->position(), controller->walkInToPosition);
        // Let this visit's routines run out before the next round.
        Frames(3, dt);
    }
}

TEST_F(CustomerFlowTest, TheEndOfAVisitHidesTheModelAndCallsTheNextOneWithinTheSameCall) {
    Client* finished = CustomerAtTable();
    const int finishedIndex = controller->currentCustomer;
    manager->currentLevelResult = 0.9f;

    BusSystem::CallClientDone();

    EXPECT_EQ(events.Count("OnEndScreenShow"), 1);
    EXPECT_EQ(probe->stateAtEndScreen, State::Pickup);
    EXPECT_TRUE(probe->finishedHiddenAtEndScreen);
    EXPECT_FALSE(finished->sceneObject()->activeSelf());
    // The next customer was chosen, placed and set walking before the call returned.
    EXPECT_NE(controller->currentCustomer, finishedIndex);
    EXPECT_EQ(controller->currentState, State::WalkIn);
    Client* next = Current();
    EXPECT_TRUE(next->sceneObject()->activeInHierarchy());
    EXPECT_EQ(controller->charAnim, AnimatorOf(next));
    EXPECT_EQ(controller->thisT->position(), controller->walkInFromPosition);
    EXPECT_TRUE(Shows(next, Expression::OK));
    EXPECT_TRUE(Shows(finished, Expression::Happy));
}

TEST_F(CustomerFlowTest, TheResultPicksTheFaceAndTheTrigger) {
    struct Case {
        float result;
        Expression expression;
        const char* trigger;
    };
    // Both limits belong to the lower result: up to and including 0.5 is Sad, above that up to and
    // including 0.75 is OK, and anything higher is Happy. The pairs sit on both sides of each
    // limit.
    const Case cases[] = {
        {0.0f, Expression::Sad, "Lose"},     {0.5f, Expression::Sad, "Lose"},
        {0.5001f, Expression::OK, "Win"},    {0.75f, Expression::OK, "Win"},
        {0.7501f, Expression::Happy, "Yes"}, {1.0f, Expression::Happy, "Yes"},
    };
    // Needed once only, since each finished visit in the loop brings in the customer for the next
    // round.
    CustomerAtTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Client* finished = Current();
        manager->currentLevelResult = c.result;
        BusSystem::CallClientDone();

        EXPECT_TRUE(Shows(finished, c.expression));
        // The trigger goes to the animator that is current after the next customer came in.
        ASSERT_NE(Current(), finished);
        ASSERT_FALSE(controller->charAnim->triggerHistory().empty());
        // The next customer comes in during the end screen event, before the trigger is set, so
        // the newcomer's animator records the trigger although the result belongs to the one who
        // left.
        EXPECT_EQ(controller->charAnim->triggerHistory().back(), c.trigger);
        // The stand-in of the finished customer plays the reaction of that name.
        ASSERT_NE(controller->leavingClient(), nullptr);
        const Animator* standIn = controller->leavingClient()->GetComponent<Animator>();
        EXPECT_EQ(standIn->currentState(), c.trigger);
        Seconds(2.5f);
    }
}

TEST_F(CustomerFlowTest, AFinishedChallengeLevelLeavesTheCustomerAlone) {
    Client* client = CustomerAtTable();
    const int index = controller->currentCustomer;
    Animator* animator = controller->charAnim;
    const size_t triggers = animator->triggerHistory().size();
    const Vector3 position = controller->thisT->position();
    manager->isChallengeLevel = true;
    manager->currentLevelResult = 0.2f;

    BusSystem::CallClientDone();

    EXPECT_FALSE(manager->isChallengeLevel);
    EXPECT_EQ(events.Count("OnEndChallengeScreenShow"), 1);
    EXPECT_EQ(events.Count("OnEndScreenShow"), 0);
    EXPECT_EQ(controller->currentCustomer, index);
    EXPECT_EQ(controller->charAnim, animator);
    EXPECT_EQ(controller->currentState, State::Wave);
    EXPECT_TRUE(client->sceneObject()->activeSelf());
    EXPECT_TRUE(Shows(client, Expression::OK));
    EXPECT_EQ(animator->triggerHistory().size(), triggers);
    EXPECT_EQ(controller->leavingClient(), nullptr);
    Seconds(3.0f);
    EXPECT_EQ(controller->thisT->position(), position);
    EXPECT_EQ(events.Count("OnClientLeave"), 0);
}

TEST_F(CustomerFlowTest, TheGameManagerReadsTheChallengeFlagBeforeTheCustomersClearIt) {
    CustomerAtTable();
    // One score per challenge. The list must be long enough for the selected index 3.
    manager->challengeLevels.assign(54, 0);
    manager->isChallengeLevel = true;
    manager->challengeLevelSelected = 3;
    manager->currentLevelResult = 0.62f;
    const int level = manager->currentLevel;

    // Manager and customers react to the same call. If the customers cleared the flag first, the
    // manager would take this for a normal level, leave the score at 0 and advance the level. The
    // fixture creates the manager before the customers for this reason.
    BusSystem::CallClientDone();

    // The result is stored as a whole percentage: 0.62 becomes 62.
    EXPECT_EQ(manager->challengeLevels[3], 62) << "scored as a challenge level";
    EXPECT_EQ(manager->currentLevel, level) << "not advanced as a normal level";
    EXPECT_FALSE(manager->isChallengeLevel);
}

TEST_F(CustomerFlowTest, TheNextModelIsNeverTheSameTwiceAndNeverModel0First) {
    const int count = static_cast<int>(controller->clientList.size());
    ASSERT_GE(count, 4);
    // Fixed seeds make a failure repeatable, and the trace names the seed.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Random::InitState(seed);
        // Index 0 counts as the previous customer, so the rule against repeats also keeps model 0
        // from being first.
        controller->currentCustomer = 0;  // a fresh run
        std::set<int> seen;
        int previous = 0;
        for (int visit = 0; visit < 60; ++visit) {
            // Whatever face a model was left with, it comes in with the OK face.
            for (Client* c : controller->clientList) c->SetClientExpression(Expression::Sad);
            // Called directly, without the walk, so that many visits can be tried without stepping
            // frames.
            controller->GetNewClient();
            const int index = controller->currentCustomer;
            ASSERT_NE(index, previous) << "visit " << visit;
            ASSERT_GE(index, 0);
            ASSERT_LT(index, count);
            EXPECT_TRUE(Shows(Current(), Expression::OK));
            seen.insert(index);
            previous = index;
        }
        // The count includes model 0, which is barred only from the first visit.
        EXPECT_EQ(static_cast<int>(seen.size()), count) << "every model takes its turn";
    }
}

TEST_F(CustomerFlowTest, AWholeVisitGoesOnByItselfAndTheFinishedCustomerWalksOff) {
    Client* finished = CustomerAtTable();
    const Vector3 table = controller->walkInToPosition;
    manager->currentLevelResult = 0.3f;

    BusSystem::CallClientDone();
    SceneObject* standIn = controller->leavingClient();
    const Ref<SceneObject> standInHandle(standIn);
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(standIn->activeInHierarchy());
    EXPECT_EQ(standIn->transform()->position(), table) << "it reacts where the customer stood";
    EXPECT_NEAR(Yaw(standIn->transform()), 180.0f, 1e-3f);
    EXPECT_EQ(standIn->GetComponent<Animator>()->currentState(), "Lose");
    // It shows the finished customer's face.
    const Client* standInClient = standIn->GetComponent<Client>();
    EXPECT_EQ(standInClient->faceMaterial->mainTexture,
              finished->faceExpressionList[static_cast<size_t>(Expression::Sad)]);
    Client* next = Current();

    // While it reacts it steps aside and back, out of the way of the one coming in.
    const Vector3 aside = table + controller->leavingStepAside;
    Seconds(0.5f);
    EXPECT_LT(glm::length(standIn->transform()->position() - aside), 1e-4f);
    // The reaction's event, about a second after the trigger: the stand-in walks off.
    Seconds(0.4f);
    EXPECT_EQ(events.Count("OnClientLeave"), 0);
    Seconds(0.2f);
    EXPECT_EQ(events.Count("OnClientLeave"), 1);
    EXPECT_EQ(standIn->GetComponent<Animator>()->lastPlayed(), "Walk");
    EXPECT_NEAR(Yaw(standIn->transform()), 270.0f, 1e-3f);
    // The next customer has arrived in front of it, not inside it.
    EXPECT_EQ(controller->thisT->position(), table);
    EXPECT_GE(glm::length(standIn->transform()->position() - table), 1.0f);
    Seconds(0.5f);
    const Vector3 walking = standIn->transform()->position();
    EXPECT_LT(walking.x, aside.x);
    EXPECT_GT(walking.x, controller->walkOutToPosition.x);
    EXPECT_FLOAT_EQ(walking.z, aside.z);
    // Off the stage and gone.
    Seconds(0.6f);
    EXPECT_FALSE(standInHandle.IsAlive());
    EXPECT_EQ(controller->leavingClient(), nullptr);

    // Meanwhile the next customer came in, ignored the reaction meant for the other one, and told
    // its own request.
    EXPECT_EQ(Current(), next);
    EXPECT_EQ(events.Count("OnClientRequestDone"), 2);
    EXPECT_EQ(controller->currentState, State::Wave);
    Seconds(4.0f);
    EXPECT_EQ(controller->thisT->position(), table);
    EXPECT_EQ(events.Count("OnClientLeave"), 1);
    EXPECT_TRUE(next->sceneObject()->activeSelf());
    EXPECT_FALSE(finished->sceneObject()->activeSelf());
}

TEST_F(CustomerFlowTest, ACustomerAtTheTableThatReactsWalksOutThroughTheWalkOutState) {
    CustomerAtTable();
    controller->charAnim->SetTrigger("Win");
    Seconds(1.1f);
    EXPECT_EQ(events.Count("OnClientLeave"), 1);
    EXPECT_EQ(controller->charAnim->lastPlayed(), "Walk");
    EXPECT_NEAR(Yaw(controller->thisT), 270.0f, 1e-3f);
    Seconds(1.1f);
    EXPECT_EQ(controller->currentState, State::WalkOut);
    EXPECT_EQ(controller->thisT->position(), controller->walkOutToPosition);
}

TEST_F(CustomerFlowTest, ADisabledControllerHearsNoneOfItsEvents) {
    controller->SetEnabled(false);
    BusSystem::CallClientInit();
    manager->currentLevelResult = 0.9f;
    BusSystem::CallClientDone();
    BusSystem::CallClientLeave();
    EXPECT_EQ(controller->currentCustomer, 0);
    EXPECT_EQ(controller->thisT, nullptr);
    EXPECT_EQ(events.Count("OnEndScreenShow"), 0);

    controller->SetEnabled(true);
    BusSystem::CallClientInit();
    EXPECT_NE(controller->thisT, nullptr);
}

TEST_F(CustomerFlowTest, TheDumpNamesTheCurrentModelItsStateAndFace) {
    CustomerAtTable();
    const DumpJson dump = SimDump::Customer(scene);
    // Compares the exact text, so the order of the keys and the lack of spaces count too. The
    // index is taken from the controller because the model is drawn at random.
    EXPECT_EQ(dump.dump(), "{\"index\":" + std::to_string(controller->currentCustomer) +
                               ",\"state\":\"Wave\",\"expression\":\"OK\"}");
}

// ---------------------------------------------------------------------------------------------
// The models and their animator

TEST(CustomerModels, TheAnimatorOffersTheNamesTheFlowUses) {
    const AnimatorControllerPtr controller = BuildCustomerAnimator();
    ASSERT_NE(controller->FindState("Walk"), nullptr);
    EXPECT_TRUE(controller->FindState("Walk")->loop);
    std::set<std::string> triggers;
    // Transitions without a trigger are passed over; only the named ones can be set by the flow.
    for (const AnimatorTransition& t : controller->transitions)
        if (!t.trigger.empty()) triggers.insert(t.trigger);
    // The whole set is compared, so an additional trigger fails as well as a missing one.
    EXPECT_EQ(triggers, (std::set<std::string>{"Wave", "Lose", "Win", "Yes"}));
    // ConversationEnd a moment into the talk after the wave; CharacterLeave a second into each
    // reaction.
    const AnimationClip* talk = controller->FindState("Talk");
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(talk->events.size(), 1u);
    EXPECT_EQ(talk->events[0].function, "ConversationEnd");
    // Each of these names is both a trigger and a state. The flow sets the trigger and the tests
    // look for the state of the same name, so the two must be renamed together.
    for (const char* reaction : {"Lose", "Win", "Yes"}) {
        const AnimationClip* clip = controller->FindState(reaction);
        ASSERT_NE(clip, nullptr) << reaction;
        ASSERT_EQ(clip->events.size(), 1u);
        EXPECT_EQ(clip->events[0].function, "CharacterLeave");
        // The visit tests look just before and just after one second, so moving this event affects
        // their timing.
        EXPECT_NEAR(clip->events[0].time, 1.0f, 0.2f);
    }
}

// The clips find a model's parts once and keep them while the scene's tree stays the same: one
// clip poses two models in turn, and a part made again after the first pose is the one posed next.
TEST(CustomerModels, AClipPosesEachModelsOwnPartsAlsoAfterAPartIsMadeAgain) {
    Scene scene;
    auto makeModel = [&](const char* name) {
        SceneObject* model = scene.CreateObject(name);
        SceneObject* rig = scene.CreateObject("Rig", model->transform());
        for (const char* part : {"Head", "ArmL", "ArmR", "LegL", "LegR"})
            scene.CreateObject(part, rig->transform());
        return model;
    };
    SceneObject* first = makeModel("first");
    SceneObject* second = makeModel("second");
    const AnimatorControllerPtr controller = BuildCustomerAnimator();
    const AnimationClip* walk = controller->FindState("Walk");
    ASSERT_NE(walk, nullptr);
    // A quarter of a step: the head tilts, the arms swing and the legs step.
    const float t = 0.125f;
    auto part = [](SceneObject* model, const char* name) { return model->FindChild("Rig")->FindChild(name); };
    auto turned = [](SceneObject* o) {
        return o->transform()->localRotation() != Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    };
    walk->sample(*first, t);
    walk->sample(*second, t);
    for (const char* name : {"Head", "ArmL", "ArmR", "LegL", "LegR"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(turned(part(first, name)));
        EXPECT_EQ(part(first, name)->transform()->localRotation(),
                  part(second, name)->transform()->localRotation());
    }
    EXPECT_NE(first->FindChild("Rig")->transform()->localPosition().y, 0.0f);

    // The first model's head is taken off the rig and another one made: the next pose reaches the
    // new one and leaves the old one as it is.
    SceneObject* oldHead = part(first, "Head");
    oldHead->transform()->SetParent(nullptr, false);
    oldHead->transform()->SetLocalRotation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    SceneObject* head = scene.CreateObject("Head", first->FindChild("Rig")->transform());
    walk->sample(*first, t);
    EXPECT_TRUE(turned(head));
    EXPECT_FALSE(turned(oldHead));
    // The same pose again on a part someone else turned meanwhile turns it back.
    const Quaternion posed = head->transform()->localRotation();
    head->transform()->SetLocalRotation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    walk->sample(*first, t);
    EXPECT_EQ(head->transform()->localRotation(), posed);
    // A part renamed away is no longer posed.
    SceneObject* armL = part(first, "ArmL");
    armL->name = "Spare";
    armL->transform()->SetLocalRotation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    walk->sample(*first, t);
    EXPECT_FALSE(turned(armL));
}

TEST(CustomerModels, FacesDifferByExpressionOnTheFrontAndAreSkinBehind) {
    // Skin and last argument are the same for all three faces, so differences can come only from
    // the expression.
    const Color skin = Color32(240, 200, 170);
    const TexturePtr faces[3] = {BuildFaceTexture(Expression::Sad, skin, 0),
                                 BuildFaceTexture(Expression::OK, skin, 0),
                                 BuildFaceTexture(Expression::Happy, skin, 0)};
    // Counts unequal pixels over the full height in columns x0 up to but not including x1. Both
    // textures must have the same size, since a's height is used for both.
    auto differing = [](const Texture& a, const Texture& b, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = x0; x < x1; ++x) n += a.GetPixel(x, y) != b.GetPixel(x, y);
        return n;
    };
    const int w = faces[0]->width;
    // The front of the head (+z) is the first half of u; the back half is plain skin.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            EXPECT_GT(differing(*faces[i], *faces[j], 0, w / 2), 20) << i << " vs " << j;
            // An eighth of the width is left out at each side of the back half. At a width of 64,
            // columns 40 to 55 are compared.
            EXPECT_EQ(differing(*faces[i], *faces[j], w / 2 + w / 8, w - w / 8), 0);
        }
}

// Lighter than the fixture above: each test builds the complete game scene itself, and no probe
// listens.
class CustomerSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BusSystem::ClearAll();
        Time::Reset();
    }
    void TearDown() override { BusSystem::ClearAll(); }
    TempPrefs prefs;
    Scene scene;
};

TEST_F(CustomerSceneTest, TheGameSceneHasDifferentCustomersHiddenUntilCalled) {
    BuildGameScene(scene);
    const CustomerController* controller = scene.FindObjectOfType<CustomerController>(true);
    ASSERT_NE(controller, nullptr);
    ASSERT_GE(controller->clientList.size(), 4u);
    // Sets drop duplicates, so a set as large as the customer list proves that no two customers
    // share that value.
    std::set<std::string> names;
    std::set<const Material*> faceMaterials;
    std::set<const Texture*> bodies;
    for (const Client* c : controller->clientList) {
        ASSERT_NE(c, nullptr);
        names.insert(c->sceneObject()->name);
        EXPECT_FALSE(c->sceneObject()->activeSelf());
        EXPECT_EQ(c->faceExpressionList.size(), 3u);
        EXPECT_NE(c->sceneObject()->GetComponent<Animator>(), nullptr);
        // Compared by address. Customers sharing one face material would all change expression
        // together.
        faceMaterials.insert(c->faceMaterial.get());
        bodies.insert(c->bodyTexture.get());
        // Body, head, arms and something on the head.
        for (const char* part :
             {"Rig/Body", "Rig/Head/Face", "Rig/ArmL/Sleeve", "Rig/ArmR/Hand", "Rig/Head/Hair"})
            EXPECT_NE(c->sceneObject()->FindChild(part), nullptr) << c->sceneObject()->name << " " << part;
    }
    EXPECT_EQ(names.size(), controller->clientList.size());
    EXPECT_EQ(faceMaterials.size(), controller->clientList.size());
    EXPECT_EQ(bodies.size(), controller->clientList.size());
}

// Meshes stay in memory for the whole run (and in the GPU's once drawn): two parts of the same
// shape, such as the five models' faces or a pair of shoes, draw one mesh.
TEST_F(CustomerSceneTest, NoTwoMeshesOfTheGameSceneHoldTheSameShape) {
    BuildGameScene(scene);
    std::map<std::string, const Mesh*> byShape;
    std::set<const Mesh*> meshes;
    scene.ForEachObject([&](SceneObject& object) {
        const auto* renderer = object.GetComponent<MeshRenderer>();
        if (!renderer || !renderer->mesh || !meshes.insert(renderer->mesh.get()).second) return;
        const Mesh& mesh = *renderer->mesh;
        std::string shape(reinterpret_cast<const char*>(mesh.vertices.data()),
                          mesh.vertices.size() * sizeof(Vertex));
        shape.append(reinterpret_cast<const char*>(mesh.indices.data()),
                     mesh.indices.size() * sizeof(uint32_t));
        const auto [at, added] = byShape.emplace(shape, &mesh);
        EXPECT_TRUE(added) << object.name << " has its own copy of a " << mesh.name << " another part draws";
    });
    const CustomerController* controller = scene.FindObjectOfType<CustomerController>(true);
    ASSERT_NE(controller, nullptr);
    std::set<const Mesh*> faces;
    for (const Client* c : controller->clientList)
        if (const SceneObject* face = c->sceneObject()->FindChild("Rig/Head/Face"))
            faces.insert(face->GetComponent<MeshRenderer>()->mesh.get());
    EXPECT_EQ(faces.size(), 1u);
}

TEST_F(CustomerSceneTest, TheMenuViewShowsTheCustomerAtTheTableAndNotAtTheEndsOfTheWalks) {
    BuildGameScene(scene);
    Camera* camera = scene.FindObjectOfType<Camera>(true);
    Animator* cameraAnimator = camera ? camera->sceneObject()->GetComponent<Animator>() : nullptr;
    // The order matters: each condition guards the pointer used by the next. Without the menu view
    // the test is skipped, not failed.
    if (!cameraAnimator || !cameraAnimator->controller ||
        !cameraAnimator->controller->FindState("CameraMenuIdle"))
        GTEST_SKIP() << "the stage has no camera with its menu view yet";
    cameraAnimator->Play("CameraMenuIdle");
    const CustomerController* controller = scene.FindObjectOfType<CustomerController>(true);
    // Tells whether a world point lies inside the reference screen, edges included. The z check is
    // needed because a point behind the camera can also project to coordinates within the screen.
    auto onScreen = [&](const Vector3& world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return s.z > 0.0f && s.x >= 0.0f && s.x <= Screen::referenceWidth && s.y >= 0.0f &&
               s.y <= Screen::referenceHeight;
    };
    // An offset from the ground position up to about head height.
    const Vector3 head(0.0f, 1.2f, 0.0f);
    EXPECT_TRUE(onScreen(controller->walkInToPosition + head));
    // A low point on the body as well, so the customer is visible from near the ground to the
    // head.
    EXPECT_TRUE(onScreen(controller->walkInToPosition + Vector3(0.0f, 0.3f, 0.0f)));
    // The finished customer reacts where the player sees it.
    EXPECT_TRUE(onScreen(controller->walkInToPosition + controller->leavingStepAside + head));
    // A model is about 1.4 wide: the walks begin and end with it wholly off the screen.
    for (const Vector3& end : {controller->walkInFromPosition, controller->walkOutToPosition})
        for (float dx : {-0.7f, 0.7f}) EXPECT_FALSE(onScreen(end + head + Vector3(dx, 0.0f, 0.0f)));
}

}  // namespace

namespace {

TEST_F(CustomerSceneTest, InTheGameTheHudCallsTheFirstCustomerAndTheNextOneAfterAVisit) {
    BuildGameScene(scene);
    CustomerController* controller = scene.FindObjectOfType<CustomerController>(true);
    // Three seconds without calling a customer from here: the HUD has to do that. The time covers
    // the walk in and leaves the customer waving.
    for (int i = 0; i < 180; ++i) scene.Step(kFrame);
    EXPECT_EQ(controller->currentState, State::Wave);
    EXPECT_NE(controller->currentCustomer, 0);
    const int first = controller->currentCustomer;
    Client* finished = controller->clientList[static_cast<size_t>(first)];
    EXPECT_TRUE(finished->sceneObject()->activeInHierarchy());

    // A result of 0.8 lies above 0.75, so this visit ends with the Happy face.
    GameManager::Instance()->currentLevelResult = 0.8f;
    BusSystem::CallClientDone();
    // Checked without stepping a frame, so the real HUD must call the next customer within the
    // same call, as the probe does in the tests above.
    EXPECT_FALSE(finished->sceneObject()->activeSelf());
    EXPECT_NE(controller->currentCustomer, first);
    EXPECT_EQ(controller->currentState, State::WalkIn);
    ASSERT_NE(controller->leavingClient(), nullptr);

    for (int i = 0; i < 180; ++i) scene.Step(kFrame);
    EXPECT_EQ(controller->currentState, State::Wave);
    EXPECT_EQ(controller->leavingClient(), nullptr);
    EXPECT_EQ(controller->thisT->position(), controller->walkInToPosition);
}

}  // namespace
