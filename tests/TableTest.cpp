// The table's look (the selected background's texture, each normal level's colour) and Spin.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KnitFixture.h"
#include "TempPrefs.h"
#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "meta/ShopManager.h"
#include "ui/Spin.h"
#include "ui/Table.h"

namespace {

// One step of a 60 frames a second game, in seconds.
constexpr float kFrame = 1.0f / 60.0f;

// A table with its shared material, beside a game manager and a shop with three backgrounds.
class TableTest : public ::testing::Test {
  protected:
    // Everything is built under an inactive root, so the components are not enabled until Begin.
    // That leaves a test time to write prefs the shop reads as it is enabled.
    void SetUp() override {
        // The bus is static and outlives each test's scene, so listeners left by an earlier test
        // are dropped before new ones register.
        BusSystem::ClearAll();
        Time::Reset();
        scene.MakeCurrent();
        root = scene.CreateObject("Game");
        root->SetActive(false);
        game = scene.CreateObject("GameManager", root->transform())->AddComponent<GameManager>();
        shop = scene.CreateObject("ShopManager", root->transform())->AddComponent<ShopManager>();
        for (int i = 0; i < 3; ++i)
            shop->bgSkinMaterial.push_back(std::make_shared<Texture>("bg" + std::to_string(i), 2, 2));
        SceneObject* object = scene.CreateObject("Table", root->transform());
        renderer = object->AddComponent<MeshRenderer>();
        renderer->sharedMaterial = shared;
        table = object->AddComponent<Table>();
    }
    // Runs before the fixture's members are destroyed, so no listener stays on the bus pointing
    // into a scene that is gone.
    void TearDown() override { BusSystem::ClearAll(); }

    // Activating the root enables the game manager, the shop and the table; the step then runs one
    // frame. Prefs that should count at start must be set before this call.
    void Begin() {
        root->SetActive(true);
        scene.Step(kFrame);
    }
    // Asks the renderer anew on each call instead of keeping a reference, as the material drawn
    // need not be the shared one.
    const Material& Drawn() const { return *renderer->drawnMaterial(); }

    // Declared before the scene, so it is destroyed after it: the temporary prefs stay in place
    // while the components are torn down.
    TempPrefs prefs;
    Scene scene;
    SceneObject* root = nullptr;
    GameManager* game = nullptr;
    ShopManager* shop = nullptr;
    MeshRenderer* renderer = nullptr;
    Table* table = nullptr;
    MaterialPtr shared = MakeMaterial("TableTop", Color(0.5f, 0.5f, 0.5f, 1.0f));
};

TEST_F(TableTest, EachNormalLevelGivesTheTableItsColour) {
    Begin();
    // The colour is found in two steps: the level picks an index, and the index picks the colour.
    // Level 3, for example, gives index 6, and so tableColorList[6]. Levels 0 and 38 are the two
    // ends of the range.
    const struct {
        int level;
        int colorIndex;  // the level's entry of the table colour index
    } cases[] = {{0, 1}, {1, 0}, {3, 6}, {4, 5}, {7, 3}, {12, 2}, {29, 4}, {38, 0}};
    for (const auto& c : cases) {
        // Checks the data first, so a changed level table fails here and is not mistaken for a
        // fault in how the table is coloured.
        ASSERT_EQ(PatternManager::tableColorLevelIndex[c.level], c.colorIndex) << c.level;
        game->currentLevel = c.level;
        BusSystem::CallTableColorUpdate();
        EXPECT_EQ(Drawn().color, PatternManager::tableColorList[c.colorIndex]) << c.level;
    }
    EXPECT_EQ(shared->color, Color(0.5f, 0.5f, 0.5f, 1.0f)) << "the shared material is left alone";
    // Level 3's colour in 8-bit values: (233, 233, 233).
    game->currentLevel = 3;
    BusSystem::CallTableColorUpdate();
    EXPECT_NEAR(Drawn().color.r, 233.0f / 255.0f, 1e-6f);
}

TEST_F(TableTest, ALevelOutsideTheTablesLeavesTheColourAsItWas) {
    Begin();
    // Level 4 has colour index 5, which gives the table a known colour that the levels below must
    // leave in place.
    game->currentLevel = 4;
    BusSystem::CallTableColorUpdate();
    // The valid levels run from 0 to 38, so -1 and 39 are the nearest values outside at either
    // end.
    for (int level : {-1, 39, 1000}) {
        game->currentLevel = level;
        BusSystem::CallTableColorUpdate();
        EXPECT_EQ(Drawn().color, PatternManager::tableColorList[5]) << level;
    }
}

TEST_F(TableTest, TheSelectedBackgroundIsTheTexture) {
    // Both entries must be stored before Begin, because the shop reads them when it is enabled.
    Prefs().SetInt("SelectedBackground", 2);  // restored by the shop as it is enabled
    Prefs().SetString("BackgroundInventory", "1,0,1");
    Begin();
    ASSERT_EQ(shop->selectedBackground, 2);
    EXPECT_EQ(Drawn().mainTexture, shop->bgSkinMaterial[2]) << "before the first frame";
    EXPECT_EQ(shared->mainTexture, nullptr);

    // Writing the field alone changes nothing on screen; the table looks at the selection again
    // when the bus call tells it to.
    shop->selectedBackground = 1;
    EXPECT_EQ(Drawn().mainTexture, shop->bgSkinMaterial[2]) << "until the selection is announced";
    BusSystem::CallTableMaterialUpdated();
    EXPECT_EQ(Drawn().mainTexture, shop->bgSkinMaterial[1]);

    // The shop holds backgrounds 0 to 2, so index 7 must be ignored and the last good texture
    // kept.
    shop->selectedBackground = 7;  // no such background
    BusSystem::CallTableMaterialUpdated();
    EXPECT_EQ(Drawn().mainTexture, shop->bgSkinMaterial[1]);

    table->SetEnabled(false);
    shop->selectedBackground = 0;
    BusSystem::CallTableMaterialUpdated();
    EXPECT_EQ(Drawn().mainTexture, shop->bgSkinMaterial[1]) << "a disabled table does not listen";
}

// In the game: a normal level start colours the table; bonus and challenge levels keep the colour.
class GameTableTest : public knit_test::KnitFixture {
  protected:
    const Material& Drawn() {
        SceneObject* object = scene->Find("Table");
        EXPECT_NE(object, nullptr);
        EXPECT_NE(object->GetComponent<Table>(), nullptr);
        return *object->GetComponent<MeshRenderer>()->drawnMaterial();
    }
};

TEST_F(GameTableTest, OnlyNormalLevelStartsColourTheTable) {
    EXPECT_EQ(Drawn().mainTexture, ShopManager::Instance()->bgSkinMaterial[0]);
    StartLevel(3);
    EXPECT_EQ(Drawn().color, PatternManager::tableColorList[6]);
    StartBonus(0);
    EXPECT_EQ(Drawn().color, PatternManager::tableColorList[6]);
    // Cleared by hand so that the challenge start is not still marked as a bonus level; the
    // challenge flag is cleared below for the same reason.
    game->isBonusLevel = false;
    StartChallenge(2);
    EXPECT_EQ(Drawn().color, PatternManager::tableColorList[6]);
    game->isChallengeLevel = false;
    // Level 29 has index 4, a different colour. It shows that the table was still listening and
    // that the unchanged colour above was no accident.
    StartLevel(29);
    EXPECT_EQ(Drawn().color, PatternManager::tableColorList[4]);
}

// The neutral board under the item goes home when a customer is done, so the next level's start,
// which clears the old item holders, does not take it with them: every customer's item has it.
TEST_F(GameTableTest, TheBoardUnderTheItemOutlivesEachCustomer) {
    SceneObject* backing = scene->Find("itemBacking");
    ASSERT_NE(backing, nullptr);
    // A plain pointer cannot tell that its object was destroyed. The handle can, and it is asked
    // in each round before the pointer is used again.
    const Ref<SceneObject> handle(backing);
    // Taken before the first level starts, while the backing still hangs where it must return to.
    SceneObject* home = backing->parent();
    for (int level = 0; level < 3; ++level) {
        StartLevel(level);
        Step(1);
        ASSERT_TRUE(handle.IsAlive()) << "level " << level;
        EXPECT_TRUE(backing->activeInHierarchy()) << "level " << level;
        EXPECT_EQ(backing->transform()->parent(), board->thisT) << "level " << level;
        // Both effects are checked with no step in between: the backing must be hidden and back
        // home as soon as the call returns, since the next level may start right after.
        BusSystem::CallClientDone();
        EXPECT_FALSE(backing->activeSelf()) << "level " << level;
        EXPECT_EQ(backing->parent(), home) << "level " << level;
        Step(1);
    }
}

// Spin ----------------------------------------------------------------------------------------------

class SpinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::Reset();
        object = scene.CreateObject("spool");
        object->transform()->SetLocalEulerAngles(Vector3(10.0f, 30.0f, 0.0f));
        // Inactive while Spin is added, so that the duration is set before the component is first
        // enabled.
        object->SetActive(false);
        spin = object->AddComponent<Spin>();
        spin->duration = 2.0f;
    }
    void Run(float seconds) {
        // Rounds to whole frames, so a product that falls just short of a whole number in float
        // does not lose a step.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0f)); ++i) scene.Step(kFrame);
    }
    Vector3 Angles() const { return EulerFromQuaternion(object->transform()->rotation()); }
    // The shorter way round the circle, so angles on either side of 0 count as close: 350 and 10
    // differ by 340, and 360 - 340 gives 20.
    static float AngleGap(float a, float b) {
        const float d = std::fmod(std::fabs(a - b), 360.0f);
        return std::min(d, 360.0f - d);
    }

    Scene scene;
    SceneObject* object = nullptr;
    Spin* spin = nullptr;
};

TEST_F(SpinTest, TurnsOnceEveryDurationKeepingItsTilt) {
    object->SetActive(true);
    EXPECT_EQ(spin->thisT, object->transform());
    // (The first step runs as it is enabled, with no frame time yet.)
    const struct {
        float at;   // seconds after enabling
        float yaw;  // expected
    } marks[] = {{0.5f, 120.0f}, {1.0f, 210.0f}, {1.5f, 300.0f},
                 {2.0f, 30.0f},  {2.5f, 120.0f}, {5.0f, 210.0f}};
    float elapsed = 0.0f;
    for (const auto& m : marks) {
        // Runs only the time since the last mark, as the object keeps turning from one mark to the
        // next.
        Run(m.at - elapsed);
        elapsed = m.at;
        EXPECT_LT(AngleGap(Angles().y, m.yaw), 6.5f) << "at " << m.at << " s: " << Angles().y;
        EXPECT_NEAR(Angles().x, 10.0f, 0.01f) << m.at;
        EXPECT_LT(AngleGap(Angles().z, 0.0f), 0.01f) << m.at;
    }
}

TEST_F(SpinTest, StopsWhenDisabledAndTurnsOnFromWhereItStands) {
    object->SetActive(true);
    Run(0.5f);
    object->SetActive(false);
    const float stopped = Angles().y;
    Run(1.0f);
    EXPECT_FLOAT_EQ(Angles().y, stopped);
    object->SetActive(true);
    Run(0.5f);
    // Half a second adds 90 degrees to the angle it stopped at. Neither the second spent disabled
    // nor the starting yaw may enter into it.
    EXPECT_LT(AngleGap(Angles().y, stopped + 90.0f), 6.5f);
}

TEST_F(SpinTest, WithoutADurationItStandsStillInsteadOfHanging) {
    // Replaces the 2 s from SetUp before enabling. After 60 steps the yaw must still be the 30
    // degrees it began with.
    spin->duration = 0.0f;
    object->SetActive(true);
    Run(1.0f);
    EXPECT_LT(AngleGap(Angles().y, 30.0f), 0.01f);
}

}  // namespace
