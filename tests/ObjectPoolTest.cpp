// The object pool: filling, first-idle reuse, growth, returns (own, foreign, destroyed), the quit
// clean-up, placement under a parent, the one-per-frame fill; and removing all children.
#include "core/ObjectPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ExtensionMethods.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace {

// Passed to every scene.Step; the tests count steps rather than seconds, since the fill advances
// by one copy per step.
constexpr float kStep = 1.0f / 60.0f;
// Compared for exact equality with the logged line, so a change to the pool's wording or
// punctuation must be made here too.
const char* const kForeignMessage =
    "You are trying to dispose of a gameobject that isn't part of this object pool!";

// Pooled component that counts its own Awake calls. The count is copied along with the template,
// so if the template stands at 1, a copy starts at 1 and its own Awake brings it to 2.
class Stitch : public ComponentBase<Stitch> {
  public:
    int awakes = 0;
    void Awake() override { ++awakes; }
};

// Runs a pool's fill as one of its own routines, the way the owning manager would.
class PoolOwner : public ComponentBase<PoolOwner> {
  public:
    // Has to be spelled out, because declaring the copy constructor below suppresses the implicit
    // default one, and AddComponent<PoolOwner>() passes no arguments.
    PoolOwner() = default;
    PoolOwner(const PoolOwner&) = delete;
    // Not owned. Must be set before StartFill, which dereferences it without a check.
    ObjectPool<Stitch>* pool = nullptr;
    RoutineHandle fill;
    // The first step of the fill runs inside StartRoutine, so the pool may already hold a copy, or
    // even be ready, when this returns. A later call overwrites the handle of the earlier run.
    void StartFill() { fill = StartRoutine(pool->InitAsync()); }
};

class ObjectPoolTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so the scene and template are fresh; Time is
    // reset because its state lives outside the fixture. The scene is made current before anything
    // is created in it.
    void SetUp() override {
        Time::Reset();
        scene.MakeCurrent();
        templateObject = scene.CreateObject("Stitch");
        templateStitch = templateObject->AddComponent<Stitch>();
    }
    // Gives one flag per pooled object, in list order. A copy that is active itself but sits under
    // a hidden parent counts as false. Each entry is dereferenced, so don't call this while the
    // list may still hold destroyed copies.
    std::vector<bool> InUse(ObjectPool<Stitch>& pool) {
        std::vector<bool> states;
        for (Stitch* s : pool.GetObjects(false)) states.push_back(s->sceneObject()->activeInHierarchy());
        return states;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) scene.Step(kStep);
    }

    // Outlives the pools, which are locals of the test bodies. The two pointers below refer to
    // objects living in this scene and own nothing.
    Scene scene;
    SceneObject* templateObject = nullptr;
    Stitch* templateStitch = nullptr;
};

// Construction only makes the parent, named after the template object; the copies come with
// InitSync.
TEST_F(ObjectPoolTest, InitSyncMakesIdleCopiesUnderThePoolParentOnce) {
    ObjectPool<Stitch> pool(templateStitch, 3);
    SceneObject* parent = pool.PoolParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->name, "Stitch_pool");
    EXPECT_EQ(scene.Find("Stitch_pool"), parent);
    EXPECT_FALSE(pool.IsReady());
    EXPECT_TRUE(pool.GetObjects(false).empty());

    pool.InitSync();
    EXPECT_TRUE(pool.IsReady());
    const std::vector<Stitch*>& objects = pool.GetObjects(false);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(parent->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        Stitch* s = objects[static_cast<size_t>(i)];
        EXPECT_NE(s, templateStitch);
        EXPECT_EQ(s->sceneObject(), parent->GetChild(i)) << "creation order";
        EXPECT_FALSE(s->sceneObject()->activeSelf());
        EXPECT_EQ(s->awakes, templateStitch->awakes + 1) << "a copy wakes once when it is made";
    }

    // A second call must add nothing: the count stays at 3 instead of going to 6.
    pool.InitSync();
    EXPECT_EQ(pool.GetObjects(false).size(), 3u);
    EXPECT_EQ(parent->childCount(), 3);
}

TEST_F(ObjectPoolTest, InstantiateTakesTheFirstIdleAndGrowsByOne) {
    ObjectPool<Stitch> pool(templateStitch, 3);
    pool.InitSync();
    // Taken by value on purpose: GetObjects(false) returns a reference to the live list, which
    // would grow along with the pool.
    const std::vector<Stitch*> made = pool.GetObjects(false);
    SceneObject* holder = scene.CreateObject("Holder");

    EXPECT_EQ(pool.Instantiate(holder->transform()), made[0]);
    EXPECT_EQ(pool.Instantiate(holder->transform()), made[1]);
    EXPECT_EQ(pool.Instantiate(holder->transform()), made[2]);
    // All three copies are in use, so this call has to make one, which is appended at index 3 and
    // handed out at once.
    Stitch* fourth = pool.Instantiate(holder->transform());
    ASSERT_EQ(pool.GetObjects(false).size(), 4u);
    EXPECT_EQ(pool.GetObjects(false)[3], fourth);
    EXPECT_EQ(fourth->sceneObject()->parent(), holder);
    EXPECT_TRUE(fourth->sceneObject()->activeInHierarchy());

    // The first idle one in list order comes back, whatever order they were returned in.
    pool.Dispose(made[2]);
    // Returned as 2, then 1, and handed out again as 1, then 2. A queue of returned objects would
    // give made[2] first.
    pool.Dispose(made[1]);
    EXPECT_EQ(InUse(pool), (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(made[1]->sceneObject()->parent(), pool.PoolParent());
    EXPECT_EQ(pool.Instantiate(holder->transform()), made[1]);
    EXPECT_EQ(pool.Instantiate(holder->transform()), made[2]);
    EXPECT_EQ(pool.GetObjects(false).size(), 4u);
}

// The two forms differ: false gives a reference to the pool's list, true a filtered result in the
// same order.
TEST_F(ObjectPoolTest, GetObjectsGivesTheOwnListOrTheObjectsInUse) {
    ObjectPool<Stitch> pool(templateStitch, 3);
    pool.InitSync();
    const std::vector<Stitch*>& own = pool.GetObjects(false);
    EXPECT_EQ(&own, &pool.GetObjects(false)) << "the pool's own list, not a copy";
    EXPECT_TRUE(pool.GetObjects(true).empty());

    SceneObject* holder = scene.CreateObject("Holder");
    Stitch* a = pool.Instantiate(holder->transform());
    Stitch* b = pool.Instantiate();
    pool.Instantiate(holder->transform());
    pool.Dispose(a);
    // The three calls took own[0], own[1] and own[2]; returning a, which is own[0], leaves the
    // other two.
    EXPECT_EQ(pool.GetObjects(true), (std::vector<Stitch*>{b, own[2]}));

    // An object whose parent is hidden is not in use.
    holder->SetActive(false);
    // own[2] sits under the holder and drops out with it, while b was placed under the pool parent
    // and stays.
    EXPECT_EQ(pool.GetObjects(true), (std::vector<Stitch*>{b}));
}

// The stranger has the pooled component type and shares a parent with a used copy, so neither of
// these may decide membership. The template isn't a member either.
TEST_F(ObjectPoolTest, DisposeOfAForeignObjectLogsAndChangesNothing) {
    ObjectPool<Stitch> pool(templateStitch, 3);
    pool.InitSync();
    SceneObject* holder = scene.CreateObject("Holder");
    Stitch* used = pool.Instantiate(holder->transform());
    Stitch* stranger = scene.CreateObject("Stranger", holder->transform())->AddComponent<Stitch>();

    // Opened just before the two calls, so the exact count of two lines concerns them alone.
    LogCapture log;
    pool.Dispose(stranger);
    pool.Dispose(templateStitch);
    ASSERT_EQ(log.Lines().size(), 2u);
    for (const LogCapture::Line& line : log.Lines()) {
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_EQ(line.text, kForeignMessage);
    }
    EXPECT_EQ(pool.GetObjects(false).size(), 3u);
    EXPECT_EQ(stranger->sceneObject()->parent(), holder);
    EXPECT_TRUE(stranger->sceneObject()->activeSelf());
    EXPECT_TRUE(templateObject->activeSelf());
    EXPECT_TRUE(used->sceneObject()->activeInHierarchy());
}

TEST_F(ObjectPoolTest, OnQuitCleanReturnsEverythingAndStopsLaterReturns) {
    ObjectPool<Stitch> pool(templateStitch, 2);
    pool.InitSync();
    SceneObject* holder = scene.CreateObject("Holder");
    pool.Instantiate(holder->transform());
    pool.Instantiate(holder->transform());
    pool.Instantiate(holder->transform());  // grown to 3

    // Covers the grown copy as well as the two from the fill: the holder ends with 0 children and
    // the pool parent with 3.
    pool.OnQuitClean();
    EXPECT_EQ(InUse(pool), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(holder->childCount(), 0);
    EXPECT_EQ(pool.PoolParent()->childCount(), 3);

    // Handing out still works after the clean-up; it is returning that becomes a silent no-op, for
    // the pool's own object and a foreign one alike.
    Stitch* again = pool.Instantiate(holder->transform());
    Stitch* stranger = scene.CreateObject("Stranger")->AddComponent<Stitch>();
    LogCapture log;
    pool.Dispose(again);
    pool.Dispose(stranger);
    pool.DisposeAll();
    EXPECT_TRUE(log.Lines().empty()) << "nothing is reported after the quit clean-up";
    EXPECT_TRUE(again->sceneObject()->activeInHierarchy());
    EXPECT_EQ(again->sceneObject()->parent(), holder);
}

TEST_F(ObjectPoolTest, InstantiatePlacesTheObjectInItsParent) {
    ObjectPool<Stitch> pool(templateStitch, 1);
    pool.InitSync();
    SceneObject* holder = scene.CreateObject("Holder");
    // The copy is expected to take over this scale as its own local scale, 2, but not the holder's
    // position or rotation, which would show up as a non-zero offset or turn.
    holder->transform()->SetLocalScale(Vector3(2.0f));
    holder->transform()->SetLocalPosition(Vector3(5.0f, 1.0f, -3.0f));
    holder->transform()->SetLocalEulerAngles(Vector3(0.0f, 45.0f, 0.0f));
    // Leftovers of an earlier use must not survive.
    Transform* t = pool.GetObjects(false)[0]->transform();
    t->SetLocalPosition(Vector3(9.0f));
    t->SetLocalEulerAngles(Vector3(10.0f, 20.0f, 30.0f));

    Stitch* s = pool.Instantiate(holder->transform());
    EXPECT_EQ(s->transform()->parent(), holder->transform());
    EXPECT_EQ(s->transform()->localScale(), Vector3(2.0f));
    EXPECT_EQ(s->transform()->localPosition(), Vector3(0.0f));
    EXPECT_EQ(s->transform()->localRotation(), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(s->sceneObject()->activeInHierarchy());

    // Without a parent: under the pool parent, scale 1.
    pool.Dispose(s);
    EXPECT_EQ(s->transform()->parent(), pool.PoolParent()->transform());
    Stitch* same = pool.Instantiate();
    EXPECT_EQ(same, s);
    EXPECT_EQ(same->transform()->parent(), pool.PoolParent()->transform());
    // The earlier use left the scale at 2, so the pool must set it again even when no parent is
    // given.
    EXPECT_EQ(same->transform()->localScale(), Vector3(1.0f));
    EXPECT_EQ(same->transform()->localPosition(), Vector3(0.0f));
    EXPECT_TRUE(same->sceneObject()->activeInHierarchy());
}

TEST_F(ObjectPoolTest, DestroyedObjectsAreIgnoredAndSkipped) {
    ObjectPool<Stitch> pool(templateStitch, 2);
    pool.InitSync();
    SceneObject* holder = scene.CreateObject("Holder");
    Stitch* first = pool.Instantiate(holder->transform());
    pool.Instantiate(holder->transform());
    pool.Dispose(first);
    // Someone else destroys an idle and an in-use copy (a holder cleared with its stitches).
    scene.Destroy(first->sceneObject());
    // Clears only the in-use copy. The idle one was moved back under the pool parent, which is why
    // it is destroyed separately.
    ExtensionMethods::RemoveAllChildren(holder->transform());
    // Destruction is deferred until this call; from here on, first points to a dead object.
    scene.FlushDestroyed();

    LogCapture log;
    // Passes the dead pointer itself: the pool must neither read through it nor report it as
    // foreign.
    pool.Dispose(first);
    pool.DisposeAll();
    EXPECT_TRUE(log.Lines().empty());
    // Both are forgotten: a new copy may take the address of a dead one and must appear once.
    Stitch* fresh = pool.Instantiate(holder->transform());
    // One entry, not three: both dead copies have left the list and only the new one is in it.
    EXPECT_EQ(pool.GetObjects(false), (std::vector<Stitch*>{fresh}));
    EXPECT_EQ(pool.GetObjects(true), (std::vector<Stitch*>{fresh}));
    EXPECT_EQ(fresh->sceneObject()->parent(), holder);
}

// With size 3 the list holds 1 copy after the start, then 2, then 3; readiness takes one further
// step, so three steps follow the start.
TEST_F(ObjectPoolTest, InitAsyncMakesOneCopyPerFrameAndIsReadyOnTheNextStep) {
    ObjectPool<Stitch> pool(templateStitch, 3);
    PoolOwner* owner = scene.CreateObject("Owner")->AddComponent<PoolOwner>();
    owner->pool = &pool;

    owner->StartFill();
    EXPECT_EQ(pool.GetObjects(false).size(), 1u) << "the first step runs at once";
    EXPECT_FALSE(pool.IsReady());
    // Has no effect during a running fill; otherwise the count would jump past 1 here.
    pool.InitSync();  // already being filled
    EXPECT_EQ(pool.GetObjects(false).size(), 1u);
    Run(1);
    EXPECT_EQ(pool.GetObjects(false).size(), 2u);
    Run(1);
    EXPECT_EQ(pool.GetObjects(false).size(), 3u);
    EXPECT_FALSE(pool.IsReady());
    Run(1);
    EXPECT_TRUE(pool.IsReady());
    EXPECT_FALSE(owner->IsRoutineRunning(owner->fill));
    EXPECT_EQ(InUse(pool), (std::vector<bool>{false, false, false}));

    // A filled pool ends a second fill at once.
    owner->StartFill();
    // The routine finishes within StartRoutine itself, so no step is needed before checking.
    EXPECT_FALSE(owner->IsRoutineRunning(owner->fill));
    EXPECT_EQ(pool.GetObjects(false).size(), 3u);
}

// With nothing to make, the fill never waits for a frame and is ready before StartFill returns.
TEST_F(ObjectPoolTest, InitAsyncOfSizeZeroIsReadyOnItsFirstStep) {
    ObjectPool<Stitch> pool(templateStitch, 0);
    PoolOwner* owner = scene.CreateObject("Owner")->AddComponent<PoolOwner>();
    owner->pool = &pool;
    owner->StartFill();
    EXPECT_TRUE(pool.IsReady());
    EXPECT_TRUE(pool.GetObjects(false).empty());
    // It still grows on demand.
    EXPECT_NE(pool.Instantiate(), nullptr);
    EXPECT_EQ(pool.GetObjects(false).size(), 1u);
}

// The start makes one copy and the single step a second. Disabling the owner halts the fill there,
// though the five steps that follow would have been enough to reach 5 copies and readiness.
TEST_F(ObjectPoolTest, InitAsyncStopsWithItsOwner) {
    ObjectPool<Stitch> pool(templateStitch, 5);
    PoolOwner* owner = scene.CreateObject("Owner")->AddComponent<PoolOwner>();
    owner->pool = &pool;
    owner->StartFill();
    Run(1);
    owner->SetEnabled(false);
    Run(5);
    EXPECT_EQ(pool.GetObjects(false).size(), 2u);
    EXPECT_FALSE(pool.IsReady());
}

TEST_F(ObjectPoolTest, RemoveAllChildrenDestroysThemAtTheEndOfTheFrame) {
    SceneObject* holder = scene.CreateObject("Holder");
    SceneObject* a = scene.CreateObject("A", holder->transform());
    scene.CreateObject("B", holder->transform());
    scene.CreateObject("Inner", a->transform());

    ExtensionMethods::RemoveAllChildren(holder->transform());
    // B keeps index 1, so A still holds index 0: the child list is untouched until the flush.
    EXPECT_EQ(scene.Find("B"), holder->GetChild(1)) << "still found later in the same frame";
    EXPECT_TRUE(a->isDestroyPending());
    scene.FlushDestroyed();
    EXPECT_EQ(holder->childCount(), 0);
    EXPECT_EQ(scene.Find("A"), nullptr);
    // A grandchild goes down with its parent, though only direct children of the holder were asked
    // for.
    EXPECT_EQ(scene.Find("Inner"), nullptr);
    EXPECT_EQ(scene.Find("Holder"), holder);
    // A null transform must simply be accepted; there is nothing to check beyond the call
    // returning.
    ExtensionMethods::RemoveAllChildren(static_cast<Transform*>(nullptr));
}

}  // namespace
