// The dump remembers the objects it found between looks; it must still describe the scene as it is
// now: objects destroyed, created, renamed, and another scene looked at in between.
#include "app/SimDump.h"

#include <gtest/gtest.h>

#include "core/BusSystem.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "flow/CustomerController.h"

namespace {

class SimDumpTest : public ::testing::Test {
  protected:
    void SetUp() override { BusSystem::ClearAll(); }
    void TearDown() override { BusSystem::ClearAll(); }

    static CustomerController* AddCustomers(Scene& scene, int index) {
        auto* customers = scene.CreateObject("Customers")->AddComponent<CustomerController>();
        customers->currentCustomer = index;
        return customers;
    }
    static SceneObject* AddStartButton(Scene& scene) {
        SceneObject* button = scene.CreateObject("startButton");
        button->AddComponent<Button>();
        return button;
    }
};

TEST_F(SimDumpTest, LooksFollowObjectsThatGoComeBackAndAreRenamed) {
    Scene scene;
    CustomerController* customers = AddCustomers(scene, 2);
    SceneObject* button = AddStartButton(scene);
    ASSERT_EQ(SimDump::Customer(scene)["index"], 2);
    ASSERT_TRUE(SimDump::Ui(scene).contains("startButton"));
    customers->currentCustomer = 3;  // the values are read afresh on every look
    EXPECT_EQ(SimDump::Customer(scene)["index"], 3);

    scene.Destroy(customers->sceneObject());
    scene.Destroy(button);
    // Until the end of the frame they are still there.
    EXPECT_EQ(SimDump::Customer(scene)["index"], 3);
    scene.FlushDestroyed();
    EXPECT_EQ(SimDump::Customer(scene), DumpJson::object());
    EXPECT_FALSE(SimDump::Ui(scene).contains("startButton"));
    EXPECT_EQ(SimDump::FindNamed(scene, "startButton"), nullptr);

    AddCustomers(scene, 5);
    button = AddStartButton(scene);
    EXPECT_EQ(SimDump::Customer(scene)["index"], 5);
    EXPECT_EQ(SimDump::FindNamed(scene, "startButton"), button);

    // A rename changes no part of the tree; the old name finds nothing, the new one the object.
    button->name = "shopButton";
    EXPECT_EQ(SimDump::FindNamed(scene, "startButton"), nullptr);
    EXPECT_EQ(SimDump::FindNamed(scene, "shopButton"), button);
    EXPECT_TRUE(SimDump::Ui(scene).contains("shopButton"));
}

// Objects that only move keep an answer that was the only one of its name or kind; where two share
// a name, a move that puts the other one first is seen.
TEST_F(SimDumpTest, MovesKeepAnOnlyAnswerAndChangeAnAnswerOfTwo) {
    Scene scene;
    SceneObject* left = scene.CreateObject("left");
    SceneObject* right = scene.CreateObject("right");
    SceneObject* button = AddStartButton(scene);
    CustomerController* customers = AddCustomers(scene, 4);
    SceneObject* first = scene.CreateObject("twin", left->transform());
    SceneObject* second = scene.CreateObject("twin", right->transform());
    ASSERT_EQ(SimDump::FindNamed(scene, "startButton"), button);
    ASSERT_EQ(SimDump::FindNamed(scene, "twin"), first);
    ASSERT_EQ(SimDump::FindNamed(scene, "nothing"), nullptr);
    ASSERT_EQ(SimDump::Customer(scene)["index"], 4);

    button->transform()->SetParent(right->transform());
    customers->transform()->SetParent(left->transform());
    first->transform()->SetParent(right->transform());  // now after the other twin
    EXPECT_EQ(SimDump::FindNamed(scene, "startButton"), button);
    EXPECT_EQ(SimDump::FindNamed(scene, "twin"), second);
    EXPECT_EQ(SimDump::FindNamed(scene, "nothing"), nullptr);
    EXPECT_EQ(SimDump::Customer(scene)["index"], 4);

    // A second customer model before the first one: found once the tree holds it.
    auto* earlier = scene.CreateObject("Customers", left->transform())->AddComponent<CustomerController>();
    earlier->currentCustomer = 6;
    customers->transform()->SetParent(right->transform());
    EXPECT_EQ(SimDump::Customer(scene)["index"], 6);
    earlier->transform()->SetParent(right->transform());  // after the first one now
    EXPECT_EQ(SimDump::Customer(scene)["index"], 4) << "with two of a kind, moves are searched again";
}

TEST_F(SimDumpTest, EachSceneIsAnsweredFromItsOwnObjects) {
    auto first = std::make_unique<Scene>();
    Scene second;
    AddCustomers(*first, 1);
    SceneObject* firstButton = AddStartButton(*first);
    AddCustomers(second, 7);
    EXPECT_EQ(SimDump::Customer(*first)["index"], 1);
    EXPECT_EQ(SimDump::Customer(second)["index"], 7);
    EXPECT_EQ(SimDump::FindNamed(*first, "startButton"), firstButton);
    EXPECT_EQ(SimDump::FindNamed(second, "startButton"), nullptr);

    // A scene made where the last one was freed is a new scene.
    first.reset();
    first = std::make_unique<Scene>();
    EXPECT_EQ(SimDump::Customer(*first), DumpJson::object());
    EXPECT_EQ(SimDump::FindNamed(*first, "startButton"), nullptr);
}

}  // namespace
