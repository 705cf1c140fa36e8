// Animation controllers: triggers and bools move between states, clips that end hand over, clip
// events call an operation by name, and the animator remembers what it was asked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace {

// Records the messages it accepts, so a test can count how often a clip event fired. Names other
// than ConversationEnd return false and leave no trace. The view is copied into a string, so the
// record does not depend on the caller's buffer.
class Listener : public ComponentBase<Listener> {
  public:
    std::vector<std::string> calls;
    bool ReceiveMessage(std::string_view m) override {
        if (m != "ConversationEnd") return false;
        calls.emplace_back(m);
        return true;
    }
};

// Builds the small state graph the tests walk through. An empty first field lets a transition
// start from whatever state is current, which is why Wave and Walk can be reached from Idle as
// well as from Talk. Nothing leaves Talk when its clip ends, so the animator comes to rest there.
AnimatorControllerPtr MakeController() {
    auto c = std::make_shared<AnimatorController>();
    c->defaultState = "Idle";
    c->states.push_back({"Idle", 1.0f, true, nullptr, {}});
    c->states.push_back({"Walk",
                         0.5f,
                         true,
                         [](SceneObject& o, float t) {
                             // Writes the clip time into the height, so a test can read how far
                             // Walk has played from the object's position.
                             o.transform()->SetLocalPosition({0, t, 0});
                         },
                         {}});
    c->states.push_back({"Wave", 1.0f, false, nullptr, {}});
    // The event time is in seconds from the start of the clip, not a share of its length: a
    // quarter of two seconds would be 0.5, later than the first test expects the call.
    c->states.push_back({"Talk", 2.0f, false, nullptr, {{0.25f, "ConversationEnd"}}});
    c->transitions.push_back({"", "Wave", "", true, false, "Wave"});
    // Needs no trigger or bool, only the end of the clip, so Wave runs its full second before Talk
    // begins.
    c->transitions.push_back({"Wave", "", "", true, true, "Talk"});
    c->transitions.push_back({"", "", "IsOn", true, false, "Walk"});
    c->transitions.push_back({"Walk", "", "IsOn", false, false, "Idle"});
    return c;
}

class AnimatorTest : public ::testing::Test {
  protected:
    // The clock is reached through static calls and would otherwise carry its state from one test
    // into the next.
    void SetUp() override {
        Time::Reset();
        scene.MakeCurrent();
        SceneObject* o = scene.CreateObject("customer");
        listener = o->AddComponent<Listener>();
        animator = o->AddComponent<Animator>();
        animator->controller = MakeController();
    }
    // Steps whole frames of 1/60 second. Adding 0.5 before the cast rounds to the nearest frame,
    // so 0.1 gives 6 frames even if the float product lands just under 6.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) scene.Step(1.0f / 60.0f);
    }
    Scene scene;
    Listener* listener = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ATriggerLeadsThroughAClipThatEndsToOneWhoseEventCallsByName) {
    Run(0.1f);
    EXPECT_EQ(animator->currentState(), "Idle") << "the default state";
    animator->SetTrigger("Wave");
    Run(0.1f);
    EXPECT_EQ(animator->currentState(), "Wave");
    EXPECT_FALSE(animator->IsTriggerPending("Wave")) << "the transition used the trigger up";
    // Together with the 0.1 seconds above this passes Wave's one second, leaving Talk roughly 0.1
    // seconds in and short of its event at 0.25.
    Run(1.0f);
    EXPECT_EQ(animator->currentState(), "Talk");
    EXPECT_TRUE(listener->calls.empty());
    Run(0.3f);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"ConversationEnd"}));
    // Longer than Talk's two seconds, so a clip that wrapped round would reach its event a second
    // time.
    Run(3.0f);
    EXPECT_EQ(listener->calls.size(), 1u) << "a clip that does not loop fires its event once";
}

TEST_F(AnimatorTest, BoolsSwitchStatesAndPlayJumpsAndSamplesAtOnce) {
    animator->SetBool("IsOn", true);
    Run(0.1f);
    EXPECT_EQ(animator->currentState(), "Walk");
    animator->SetBool("IsOn", false);
    Run(0.1f);
    EXPECT_EQ(animator->currentState(), "Idle");

    // Played directly, Walk would hand back to Idle at once while IsOn is false.
    animator->SetBool("IsOn", true);
    animator->Play("Walk");
    EXPECT_EQ(animator->lastPlayed(), "Walk");
    EXPECT_EQ(animator->playCount(), 1);
    Run(0.25f);
    // Walk is half a second long, so 0.25 is reached before it loops. The tolerance is slightly
    // more than one frame, about 0.017.
    EXPECT_NEAR(animator->sceneObject()->transform()->localPosition().y, 0.25f, 0.02f) << "the clip's pose";
    animator->Play("NoSuchState");  // remembered, nothing to draw
    EXPECT_EQ(animator->lastPlayed(), "NoSuchState");
    EXPECT_EQ(animator->playCount(), 2);
}

TEST_F(AnimatorTest, TriggerHistoryKeepsTheLatestOnly) {
    // The last index is 199, which is odd, so the newest entry must be Win.
    for (int i = 0; i < 200; ++i) animator->SetTrigger(i % 2 ? "Win" : "Lose");
    ASSERT_EQ(animator->triggerHistory().size(), Animator::kTriggerHistory);
    EXPECT_EQ(animator->triggerHistory().back(), "Win");
}

}  // namespace

namespace {

TEST_F(AnimatorTest, AnAnimatorAtTheEndOfAClipSleepsUntilAskedAndMissesNothing) {
    Run(0.1f);
    EXPECT_EQ(scene.updatingCount(), 1u) << "a looping clip plays on (the listener has no Update)";
    animator->Play("Talk");
    Run(2.1f);
    EXPECT_EQ(listener->calls.size(), 1u);
    EXPECT_EQ(scene.updatingCount(), 0u) << "the clip ended and no transition leaves it";
    EXPECT_EQ(animator->currentState(), "Talk");

    // A trigger wakes it; the clip it leads to hands over at its end, so it stays awake through
    // that end, and sleeps again at the end of the next one.
    animator->SetTrigger("Wave");
    // Checked before another frame runs: SetTrigger itself has to put the animator back among the
    // updating components.
    EXPECT_EQ(scene.updatingCount(), 1u);
    Run(0.1f);
    EXPECT_EQ(animator->currentState(), "Wave");
    Run(1.0f);
    EXPECT_EQ(animator->currentState(), "Talk");
    Run(2.1f);
    EXPECT_EQ(listener->calls.size(), 2u);
    EXPECT_EQ(scene.updatingCount(), 0u);

    // A bool must wake a sleeping animator just as a trigger does, since Talk has ended by now.
    animator->SetBool("IsOn", true);
    Run(0.1f);
    EXPECT_EQ(animator->currentState(), "Walk");
    animator->SetBool("IsOn", false);
    Run(0.1f);
    EXPECT_EQ(animator->currentState(), "Idle");

    animator->Play("Wave");  // ends into Talk without being asked again
    // One second of Wave and two of Talk fit in, so Talk's event brings the count to three.
    Run(3.5f);
    EXPECT_EQ(animator->currentState(), "Talk");
    EXPECT_EQ(listener->calls.size(), 3u);
}

}  // namespace
