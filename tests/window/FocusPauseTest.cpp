// The window losing the focus pauses the game and lifts a held finger; regaining it restores the
// pause flag as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BusSystem.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/FingerInput.h"
#include "engine/ui/FocusPause.h"
#include "flow/GameManager.h"
#include "ports/AppData.h"
#include "ports/OutputEvents.h"
#include "scene/GameScene.h"

namespace {

// Builds the whole game scene, puts a touchable box in front of the camera and drives a FocusPause
// by hand, with no window involved. Held sits on the box and writes each touch it receives into
// the fixture's journal, so the tests can tell a lifted finger from one still held. Its journal
// pointer has to be set before the first touch, since the handlers use it unchecked. The pause
// flag is read straight from the GameManager.
class Held : public ComponentBase<Held> {
  public:
    std::vector<std::string>* journal = nullptr;
    void OnFingerDown() override { journal->push_back("down"); }
    void OnFingerUp() override { journal->push_back("up"); }
};

class FocusPauseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousOutput = SetOutputSink([](const OutputLine&) {});
        UseDataDir("", nullptr);
        Time::Reset();
        BusSystem::ClearAll();
        scene = std::make_unique<Scene>();
        BuildGameScene(*scene);
        game = GameManager::Instance();
        // Something to hold right in front of the camera.
        const Camera* camera = scene->FindObjectOfType<Camera>();
        ASSERT_NE(camera, nullptr);
        SceneObject* target = scene->CreateObject("target");
        target->transform()->SetPosition(camera->transform()->position() +
                                         camera->transform()->rotation() * Vector3(0, 0, -0.5f));
        target->AddComponent<BoxCollider>()->size = Vector3(0.3f);
        target->AddComponent<Held>()->journal = &journal;
    }
    // The scene goes first, while the journal that Held points to still exists; the silent sink
    // stays until the end.
    void TearDown() override {
        scene.reset();
        BusSystem::ClearAll();
        SetOutputSink(std::move(previousOutput));
    }

    OutputSink previousOutput;
    std::unique_ptr<Scene> scene;
    GameManager* game = nullptr;
    FingerInput finger;
    FocusPause focus;
    std::vector<std::string> journal;
};

TEST_F(FocusPauseTest, LosingTheFocusPausesAndLiftsTheFingerAndRegainingItResumes) {
    const Vector2 centre(540.0f, 960.0f);
    finger.Press(centre);
    // The journal is read only after a Deliver, here and after the focus is lost.
    finger.Deliver(*scene);
    ASSERT_EQ(journal, std::vector<std::string>{"down"});
    ASSERT_FALSE(game->isPaused);

    focus.Lost(*scene, finger, centre);
    // The second call must not remember the pause set by the first, or Regained would leave the
    // game paused.
    focus.Lost(*scene, finger, centre);  // told twice
    EXPECT_TRUE(game->isPaused);
    EXPECT_FALSE(focus.focused());
    finger.Deliver(*scene);
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "up"})) << "the held finger is lifted once";

    focus.Regained(*scene);
    EXPECT_FALSE(game->isPaused);
    EXPECT_TRUE(focus.focused());
}

TEST_F(FocusPauseTest, AGamePausedByAPanelStaysPausedAfterTheFocusReturns) {
    game->isPaused = true;  // the settings panel is open
    focus.Lost(*scene, finger, Vector2(0.0f));
    focus.Regained(*scene);
    // A repeated return must not clear the flag either.
    focus.Regained(*scene);
    EXPECT_TRUE(game->isPaused);
    EXPECT_TRUE(journal.empty());
}

}  // namespace
