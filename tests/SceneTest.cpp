// Lifecycle, hierarchy and deferred destruction of the engine layer's scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/UIEvent.h"
#include "support/AddressReuse.h"

namespace {

// Shared by Recorder and Ticker, which append to whatever this points at. The SceneTest fixture
// points it at its own log for the length of a test; while it is null the components write
// nothing.
std::vector<std::string>* journal = nullptr;

// Writes each callback it gets to the journal as "tag:Name", so a test can compare the whole
// sequence, order included, with one list of strings such as {"r:Start", "r:Update"}. Two
// recorders in one test are told apart by their tags.
class Recorder : public ComponentBase<Recorder> {
  public:
    std::string tag = "r";
    Recorder* buddy = nullptr;  // a reference that copies remap
    void Log(const char* what) {
        if (journal) journal->push_back(tag + ":" + what);
    }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void OnDisable() override { Log("OnDisable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnFingerDown() override { Log("Down"); }
    void OnFingerUp() override { Log("Up"); }
    // Answers to one name. Returning false for other names matters to the Invoke test, which
    // expects an operation that nobody takes to be named in the log.
    bool ReceiveMessage(std::string_view m) override {
        if (m != "Ping") return false;
        Log("Ping");
        return true;
    }
    // The map turns a pointer to something inside the copied tree into its counterpart in the
    // copy, and hands back a pointer to something outside it unchanged. Without this override the
    // copy's buddy would still point into the template.
    void RemapReferences(const CloneMap& map) override { buddy = map.Remap(buddy); }
};

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Time is static and so outlives a test; without the reset a test would start at the time
        // the previous one stopped.
        Time::Reset();
        journal = &log;
        scene.MakeCurrent();
    }
    // Runs before the fixture's members are destroyed, so a callback that comes while the scene is
    // being torn down finds a null journal and writes nothing.
    void TearDown() override { journal = nullptr; }
    // Empties the log as it returns it, so each call gives only the lines since the last one.
    // Tests also call it and ignore the result, to drop the lines of their own setup.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;
    Scene scene;
};

using Lines = std::vector<std::string>;

// Awake and OnEnable run inside AddComponent, before any frame. Start waits for the first Step and
// comes just before the first Update; the second Step has no Start. SetActive calls OnDisable and
// OnEnable on the spot, and a Step in between brings no Update.
TEST_F(SceneTest, LifecycleRunsInOrderAndStartPrecedesFirstUpdate) {
    SceneObject* o = scene.CreateObject("a");
    o->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (Lines{"r:Awake", "r:OnEnable"}));
    scene.Step(1 / 60.f);
    EXPECT_EQ(Take(), (Lines{"r:Start", "r:Update"}));
    scene.Step(1 / 60.f);
    EXPECT_EQ(Take(), (Lines{"r:Update"}));
    o->SetActive(false);
    scene.Step(1 / 60.f);
    EXPECT_EQ(Take(), (Lines{"r:OnDisable"}));
    o->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"r:OnEnable"}));
}

// The child's own flag stays on while its parent is off, so activeSelf and activeInHierarchy
// differ. AddComponent then calls nothing, and both Awake and OnEnable arrive when the parent is
// switched on.
TEST_F(SceneTest, InactiveObjectDefersAwakeUntilActivated) {
    SceneObject* parent = scene.CreateObject("p");
    parent->SetActive(false);
    SceneObject* child = scene.CreateObject("c", parent->transform());
    child->AddComponent<Recorder>();
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"r:Awake", "r:OnEnable"}));
}

TEST_F(SceneTest, DisabledComponentGetsNoUpdateAndReEnablesLast) {
    SceneObject* o = scene.CreateObject("a");
    auto* r = o->AddComponent<Recorder>();
    scene.Step(0.1f);
    Take();
    // OnDisable and OnEnable come from the SetEnabled call itself. The Step after disabling adds
    // no Update, which is why the list holds OnDisable alone.
    r->SetEnabled(false);
    scene.Step(0.1f);
    EXPECT_EQ(Take(), (Lines{"r:OnDisable"}));
    r->SetEnabled(true);
    EXPECT_EQ(Take(), (Lines{"r:OnEnable"}));
}

TEST_F(SceneTest, DestroyTakesEffectAtEndOfFrameAndSearchesStillFindIt) {
    SceneObject* o = scene.CreateObject("doomed");
    o->AddComponent<Recorder>();
    SceneObject* child = scene.CreateObject("kid", o->transform());
    // Handles rather than raw pointers, because after the second Step both objects are gone and
    // only a Ref can still be asked whether its target lives.
    const Ref<SceneObject> object(o), kid(child);
    child->AddComponent<Recorder>()->tag = "k";
    scene.Step(0.1f);
    Take();
    // Only marks the object: it can still be found, and it still gets one more Update in the next
    // Step. The teardown comes at the end of that Step and takes the child along.
    scene.Destroy(o);
    EXPECT_EQ(scene.Find("doomed"), o);
    EXPECT_TRUE(kid.IsAlive());
    scene.Step(0.1f);
    // Both updates come first, then the parent is torn down completely before its child, each with
    // OnDisable ahead of OnDestroy.
    EXPECT_EQ(Take(),
              (Lines{"r:Update", "k:Update", "r:OnDisable", "r:OnDestroy", "k:OnDisable", "k:OnDestroy"}));
    EXPECT_EQ(scene.Find("doomed"), nullptr);
    EXPECT_FALSE(object.IsAlive());
    EXPECT_FALSE(kid.IsAlive());
}

TEST_F(SceneTest, InstantiateCopiesTreeAndRemapsInnerReferences) {
    SceneObject* tmpl = scene.CreateObject("tmpl");
    tmpl->transform()->SetLocalPosition({1, 2, 3});
    auto* a = tmpl->AddComponent<Recorder>();
    SceneObject* inner = scene.CreateObject("inner", tmpl->transform());
    auto* b = inner->AddComponent<Recorder>();
    // Sets up both kinds of reference: a points at b, which is inside the template, and b points
    // at c, which is outside it. The copy must point the first at its own inner component and
    // leave the second alone.
    a->buddy = b;
    SceneObject* outside = scene.CreateObject("outside");
    auto* c = outside->AddComponent<Recorder>();
    b->buddy = c;
    Take();

    SceneObject* parent = scene.CreateObject("parent");
    SceneObject* copy = scene.Instantiate(*tmpl, parent->transform());
    EXPECT_EQ(copy->name, "tmpl");
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_EQ(copy->transform()->localPosition(), Vector3(1, 2, 3));
    auto* ca = copy->GetComponent<Recorder>();
    auto* cb = copy->FindChild("inner")->GetComponent<Recorder>();
    ASSERT_NE(ca, a);
    EXPECT_EQ(ca->buddy, cb) << "a reference inside the template points into the copy";
    EXPECT_EQ(cb->buddy, c) << "a reference outside the template is kept";
    // Two pairs, one for the copied outer component and one for the inner. The copy hangs under an
    // active parent, so both wake within Instantiate, without waiting for a Step.
    EXPECT_EQ(Take(), (Lines{"r:Awake", "r:OnEnable", "r:Awake", "r:OnEnable"}));
}

TEST_F(SceneTest, ReparentingKeepsWorldPlacement) {
    SceneObject* a = scene.CreateObject("a");
    a->transform()->SetLocalPosition({10, 0, 0});
    a->transform()->SetLocalScale(Vector3(2));
    SceneObject* b = scene.CreateObject("b");
    b->transform()->SetLocalPosition({11, 1, 0});
    b->transform()->SetLocalEulerAngles({0, 90, 0});
    // Without a second argument SetParent keeps the world placement and works out a new local one.
    // The parent sits at x = 10 with scale 2, so world x = 11 becomes (11 - 10) / 2 = 0.5 locally,
    // and scale 1 becomes 1 / 2 = 0.5.
    b->transform()->SetParent(a->transform());
    EXPECT_NEAR(glm::distance(b->transform()->position(), Vector3(11, 1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(b->transform()->localPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(b->transform()->localScale().x, 0.5f, 1e-5f);
    EXPECT_NEAR(b->transform()->localEulerAngles().y, 90.0f, 1e-3f);
    // With false the local values are kept instead and the world placement follows from them:
    // local x = 0.5 with no parent is world x = 0.5, no longer 11.
    b->transform()->SetParent(nullptr, false);
    EXPECT_EQ(b->transform()->parent(), nullptr);
    EXPECT_NEAR(b->transform()->position().x, 0.5f, 1e-5f);
}

TEST_F(SceneTest, TreeVersionChangesWithTheTreeAndOnlyWithIt) {
    SceneObject* a = scene.CreateObject("a");
    SceneObject* b = scene.CreateObject("b");
    a->AddComponent<Recorder>();
    scene.Step(0.1f);
    struct Case {
        const char* what;
        std::function<void()> act;
        bool changes;
        bool changesContents;  // the content version: everything but a re-parent
    };
    // The cases run in this order and lean on each other: b is marked, flushed away and then made
    // again. The lambdas capture b by reference, so the later cases act on the new object and not
    // on the destroyed one. Destroy by itself leaves both versions as they are; they change with
    // the flush.
    const Case cases[] = {
        {"a frame", [&] { scene.Step(0.1f); }, false, false},
        {"deactivate", [&] { b->SetActive(false); }, false, false},
        {"activate", [&] { b->SetActive(true); }, false, false},
        {"move",
         [&] {
             b->transform()->SetLocalPosition({1, 2, 3});
         },
         false, false},
        {"Destroy before the flush", [&] { scene.Destroy(b); }, false, false},
        {"the flush", [&] { scene.FlushDestroyed(); }, true, true},
        {"create", [&] { b = scene.CreateObject("b"); }, true, true},
        {"copy", [&] { scene.Instantiate(*a); }, true, true},
        {"add a component", [&] { b->AddComponent<Recorder>(); }, true, true},
        {"re-parent", [&] { b->transform()->SetParent(a->transform()); }, true, false},
        {"re-parent back", [&] { b->transform()->SetParent(nullptr); }, true, false},
    };
    for (const Case& c : cases) {
        // Both versions are read right before the act and compared only for being different, so
        // the test does not depend on how far a change moves them.
        const uint64_t before = scene.treeVersion();
        const uint64_t contentsBefore = scene.contentVersion();
        c.act();
        EXPECT_EQ(scene.treeVersion() != before, c.changes) << c.what;
        EXPECT_EQ(scene.contentVersion() != contentsBefore, c.changesContents) << c.what;
    }
    // Even a scene in which nothing was made shares neither version with another scene, so a
    // version remembered from one scene does not match the other by chance.
    Scene other;
    EXPECT_NE(other.treeVersion(), scene.treeVersion());
    EXPECT_NE(other.contentVersion(), scene.contentVersion());
}

// Updates itself with a hook the test sets, and can be put to sleep and woken from outside.
class Ticker : public ComponentBase<Ticker> {
  public:
    std::string tag;
    std::function<void()> onUpdate;
    void Update() override {
        // Written before the hook runs, so a component that puts itself to sleep in its own update
        // still shows up in that frame's list.
        if (journal) journal->push_back(tag);
        if (onUpdate) onUpdate();
    }
    // Sleep and Wake open the component's own update switch to the test. It is separate from being
    // enabled: the cases below enable a sleeping component and wake a disabled one, and neither
    // gets updates from that alone.
    void Sleep() { SleepUpdates(); }
    void Wake() { WakeUpdates(); }
};

// Has no Update of its own, so it must not be counted among the updating components: four are
// added to the object below and the count is 3.
class Silent : public ComponentBase<Silent> {};

// A component woken or enabled during a frame updates in that same frame only if its turn is still
// to come. With the order a, b, c: when c wakes b, b's turn has passed and it waits for the next
// frame; when a wakes b, it updates at once, between a and c.
TEST_F(SceneTest, UpdatesKeepTheirOrderWhenComponentsSleepWakeOrSwitchDuringTheFrame) {
    SceneObject* object = scene.CreateObject("o");
    object->AddComponent<Silent>();
    Ticker* a = object->AddComponent<Ticker>();
    Ticker* b = object->AddComponent<Ticker>();
    Ticker* c = object->AddComponent<Ticker>();
    a->tag = "a";
    b->tag = "b";
    c->tag = "c";
    scene.Step(0.1f);
    Take();
    EXPECT_EQ(scene.updatingCount(), 3u) << "a component without an Update of its own is not visited";

    // One case covers two frames. The change is made either between frames by `before`, or during
    // the first frame by `act` from within the actor's update; `frame` and `next` are the tags
    // expected in the first and the second.
    struct Case {
        const char* what;
        std::function<void()> before;  // between frames
        Ticker* actor;                 // during the frame, in its update
        std::function<void()> act;
        Lines frame, next;
    };
    // Each case starts from the state the last one left, so the order matters. For example, a goes
    // to sleep in the seventh case and stays asleep until the eighth wakes it.
    const Case cases[] = {
        {"b sleeps in its update", nullptr, b, [&] { b->Sleep(); }, {"a", "b", "c"}, {"a", "c"}},
        {"a later one wakes b: next frame", nullptr, c, [&] { b->Wake(); }, {"a", "c"}, {"a", "b", "c"}},
        {"asleep between frames", [&] { b->Sleep(); }, nullptr, nullptr, {"a", "c"}, {"a", "c"}},
        {"an earlier one wakes b: this frame",
         nullptr,
         a,
         [&] { b->Wake(); },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"a disables c: this frame", nullptr, a, [&] { c->SetEnabled(false); }, {"a", "b"}, {"a", "b"}},
        {"b enables c: this frame",
         nullptr,
         b,
         [&] { c->SetEnabled(true); },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"a sleeps in its update", nullptr, a, [&] { a->Sleep(); }, {"a", "b", "c"}, {"b", "c"}},
        {"woken while disabled, enabled later",
         [&] {
             // Here c is switched off and a, asleep since the case before, is woken. The frame
             // then reads a, b: a is back in its old place ahead of b, not at the end.
             c->SetEnabled(false);
             a->Wake();
         },
         nullptr,
         nullptr,
         {"a", "b"},
         {"a", "b"}},
        {"a sleeping component being enabled stays asleep",
         [&] {
             // c is still disabled from the case before when it is put to sleep. Enabling it
             // afterwards does not wake it, so it stays out of both frames.
             c->Sleep();
             c->SetEnabled(true);
         },
         nullptr,
         nullptr,
         {"a", "b"},
         {"a", "b"}},
        {"an object switched off and on",
         [&] {
             // Switching the object off and on takes all three components out of the updates and
             // puts them back; they must return in the order a, b, c.
             c->Wake();
             object->SetActive(false);
             object->SetActive(true);
         },
         nullptr,
         nullptr,
         {"a", "b", "c"},
         {"a", "b", "c"}},
    };
    for (const Case& k : cases) {
        if (k.before) k.before();
        if (k.actor) k.actor->onUpdate = k.act;
        scene.Step(0.1f);
        // The hook is taken away before the second Step, so `next` shows what lasts from the
        // change and not the change being made again.
        if (k.actor) k.actor->onUpdate = nullptr;
        EXPECT_EQ(Take(), k.frame) << k.what;
        scene.Step(0.1f);
        EXPECT_EQ(Take(), k.next) << k.what << ", next frame";
    }
    scene.Destroy(object);
    scene.Step(0.1f);
    EXPECT_EQ(scene.updatingCount(), 0u);
}

TEST_F(SceneTest, FingerReachesOnlyActiveObjects) {
    SceneObject* o = scene.CreateObject("ball");
    o->AddComponent<Recorder>();
    Take();
    scene.FingerDown(o);
    scene.FingerUp(o);
    o->SetActive(false);
    // Drops the lines of the two touches and of OnDisable, so anything left after the next
    // FingerDown could only come from touching the inactive object.
    Take();
    scene.FingerDown(o);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SceneTest, InvokeCallsOperationByNameAfterDelay) {
    SceneObject* o = scene.CreateObject("a");
    auto* r = o->AddComponent<Recorder>();
    scene.Step(1 / 60.f);
    Take();
    r->Invoke("Ping", 0.1f);  // six frames at 60 per second
    EXPECT_TRUE(r->IsInvoking("Ping"));
    int frames = 0;
    while (true) {
        scene.Step(1 / 60.f);
        ++frames;
        // Taken after every Step, so the search sees this frame's lines only and `frames` is the
        // number of the Step in which Ping arrived. The limit of 20 ends the loop if it never
        // comes.
        auto lines = Take();
        if (std::find(lines.begin(), lines.end(), "r:Ping") != lines.end()) break;
        ASSERT_LT(frames, 20);
    }
    EXPECT_EQ(frames, 7) << "invoked at t=0.0167; 0.1 s has passed on the frame at t=0.1167";
    r->Invoke("Ping", 0.1f);
    r->CancelInvoke("Ping");
    // Ten frames at 60 per second are about 0.167 s, longer than the 0.1 s delay, so a call that
    // had survived the cancel would have shown up by now.
    for (int i = 0; i < 10; ++i) scene.Step(1 / 60.f);
    auto lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "r:Ping"), 0);
    LogCapture capture;
    // Recorder's ReceiveMessage returns false for this name. The call is not dropped silently: the
    // name must appear in the log once the delay of zero has run out.
    r->Invoke("NoSuchOperation", 0.0f);
    scene.Step(1 / 60.f);
    EXPECT_TRUE(capture.Contains("NoSuchOperation"));
}

}  // namespace

// A handle keeps the id its target was made with. Destroy the target, make new ones until one
// lands at the old address: the address check is fooled, the handle is not.
TEST_F(SceneTest, AHandleToADestroyedObjectStaysDeadWhenItsAddressIsReused) {
    SceneObject* old = scene.CreateObject("old");
    Recorder* oldComponent = old->AddComponent<Recorder>();
    // Both handles are made while their targets live, since a handle takes its id from the target
    // at that moment.
    const Ref<SceneObject> object(old);
    const Ref<Recorder> component(oldComponent);
    ASSERT_EQ(object.Get(), old);
    ASSERT_EQ(component.Get(), oldComponent);

    scene.Destroy(old);
    scene.FlushDestroyed();
    knit_test::LetFreedAddressesBeReused();
    EXPECT_FALSE(object.IsAlive());
    EXPECT_FALSE(component.IsAlive());

    SceneObject* reusedObject = nullptr;
    Recorder* reusedComponent = nullptr;
    std::vector<SceneObject*> made;
    // The new objects are kept in the scene, so each one takes up another address until the old
    // ones come round. The object's and the component's address may be met in different turns; the
    // loop goes on until both have been, or 1000 objects are made.
    for (int i = 0; i < 1000 && !(reusedObject && reusedComponent); ++i) {
        SceneObject* o = scene.CreateObject("new");
        Recorder* c = o->AddComponent<Recorder>();
        made.push_back(o);
        if (static_cast<void*>(o) == static_cast<void*>(old)) reusedObject = o;
        if (static_cast<void*>(c) == static_cast<void*>(oldComponent)) reusedComponent = c;
    }
    // Without the reuse the checks below would pass for a handle that compares addresses alone, so
    // the test stops here instead of proving nothing.
    ASSERT_NE(reusedObject, nullptr) << "the allocator never gave the object's address back";
    ASSERT_NE(reusedComponent, nullptr) << "the allocator never gave the component's address back";
    // Shows that the address really is live again: a handle made now from the old pointer reads
    // the id of the new object there, while the handle made before the destruction still carries
    // the old id.
    EXPECT_EQ(Ref<SceneObject>(old).Get(), reusedObject)
        << "a handle made from the old pointer now names the new object";
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_EQ(component.Get(), nullptr);
    EXPECT_FALSE(object.Is(reusedObject));
    EXPECT_EQ(Ref<SceneObject>(reusedObject).Get(), reusedObject);
}

namespace {
class Pinged : public ComponentBase<Pinged> {
  public:
    // The count lives in the test and not in the component, so it can still be read after the
    // component is destroyed.
    int* pings = nullptr;
    void Ping() { ++*pings; }
};
}  // namespace

// A button's call to a destroyed component is skipped, also when another component of the same
// kind now lives at its address.
TEST_F(SceneTest, ACallToADestroyedComponentIsSkippedWhenItsAddressIsReused) {
    int pings = 0;
    Pinged* target = scene.CreateObject("old")->AddComponent<Pinged>();
    target->pings = &pings;
    UIEvent onClick;
    onClick.AddCall(target, &Pinged::Ping);
    onClick.Invoke();
    // Proves that the call arrives while the target lives, so a count that stays at 1 later means
    // the call was skipped and not that it never worked.
    ASSERT_EQ(pings, 1);
    scene.Destroy(target->sceneObject());
    scene.FlushDestroyed();
    knit_test::LetFreedAddressesBeReused();

    Pinged* reused = nullptr;
    for (int i = 0; i < 1000 && !reused; ++i) {
        Pinged* c = scene.CreateObject("new")->AddComponent<Pinged>();
        // The new components share the same counter, so a call that reached the one at the old
        // address would raise it to 2 and be noticed.
        c->pings = &pings;
        if (static_cast<void*>(c) == static_cast<void*>(target)) reused = c;
    }
    ASSERT_NE(reused, nullptr) << "the allocator never gave the component's address back";
    onClick.Invoke();
    EXPECT_EQ(pings, 1);
}

namespace {

// A small family of components for finding components by kind: a base with two kinds of its own, a
// kind derived from one of them, and one apart.
class Shape : public ComponentBase<Shape> {};
class Circle : public Shape {
  public:
    // ComponentBase is given only Shape as its type, so each kind derived from Shape names itself
    // here to be copied as what it is.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Circle>(*this); }
};
class Ring : public Circle {
  public:
    // Without this, Circle's Clone would be inherited and a copied Ring would come out as a plain
    // Circle. The `copy` object in the next test has to be found as a Ring.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Ring>(*this); }
};
class Square : public Shape {
  public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Square>(*this); }
};
class Apart : public ComponentBase<Apart> {};

}  // namespace

// The answer for one class of component is kept: asking again, asking for another kind of the
// same object, or asking of an object of another class must each give what dynamic_cast gives.
TEST_F(SceneTest, ComponentsAreFoundByEveryKindTheyAreOfInAnyOrderOfAsking) {
    SceneObject* circle = scene.CreateObject("circle");
    circle->AddComponent<Circle>();
    SceneObject* ring = scene.CreateObject("ring");
    ring->AddComponent<Ring>();
    SceneObject* square = scene.CreateObject("square");
    square->AddComponent<Square>();
    SceneObject* apart = scene.CreateObject("apart");
    apart->AddComponent<Apart>();
    SceneObject* both = scene.CreateObject("both");
    // Apart is added first, so a search for Shape, Circle or Ring on this object has to pass over
    // a component that does not fit before it reaches the Ring.
    both->AddComponent<Apart>();
    both->AddComponent<Ring>();
    SceneObject* copy = scene.Instantiate(*both, nullptr);

    struct Case {
        SceneObject* object;
        bool shape, circle, ring, square, apart;
    };
    const Case cases[] = {
        {circle, true, true, false, false, false}, {ring, true, true, true, false, false},
        {square, true, false, false, true, false}, {apart, false, false, false, false, true},
        {both, true, true, true, false, true},     {copy, true, true, true, false, true},
    };
    // Twice over, forwards and backwards, so that each answer is asked both first and from what
    // an earlier question kept.
    for (int round = 0; round < 4; ++round) {
        for (int n = 0; n < 6; ++n) {
            // Even rounds go from 0 to 5 and odd rounds from 5 to 0, so a question about one
            // object follows questions about different classes from one round to the next.
            const Case& c = cases[round % 2 == 0 ? n : 5 - n];
            SCOPED_TRACE(c.object->name + " round " + std::to_string(round));
            EXPECT_EQ(c.object->GetComponent<Shape>() != nullptr, c.shape);
            EXPECT_EQ(c.object->GetComponent<Circle>() != nullptr, c.circle);
            EXPECT_EQ(c.object->GetComponent<Ring>() != nullptr, c.ring);
            EXPECT_EQ(c.object->GetComponent<Square>() != nullptr, c.square);
            EXPECT_EQ(c.object->GetComponent<Apart>() != nullptr, c.apart);
            // What is found is the component itself, at its own address as that kind.
            for (const auto& component : c.object->components()) {
                // Covers the failing casts as well: for an Apart component both sides must be
                // null.
                EXPECT_EQ(ComponentCast<Shape>(component.get()), dynamic_cast<Shape*>(component.get()));
                EXPECT_EQ(ComponentCast<Ring>(component.get()), dynamic_cast<Ring*>(component.get()));
            }
        }
    }
    // A Ring asked for as a Circle is the same component seen through its base, not a second one.
    EXPECT_EQ(both->GetComponent<Circle>(), static_cast<Circle*>(both->GetComponent<Ring>()));
    EXPECT_EQ(ComponentCast<Shape>(static_cast<Component*>(nullptr)), nullptr);
}

// A kept placement of the parents gives, after any change to the chain above the object, the very
// position SetPosition gives (to the bit): a parent moved, turned or scaled, one higher up changed,
// the object or a parent moved elsewhere, a parent gone and another made, a chain too long to keep.
TEST_F(SceneTest, AKeptParentPlacementPlacesAsSetPositionDoesAfterEveryChangeAbove) {
    SceneObject* top = scene.CreateObject("top");
    SceneObject* middle = scene.CreateObject("middle", top->transform());
    SceneObject* low = scene.CreateObject("low", middle->transform());
    SceneObject* other = scene.CreateObject("other");
    other->transform()->SetLocalPosition(Vector3(-4.0f, 2.5f, 1.0f));
    SceneObject* moved = scene.CreateObject("moved", low->transform());
    // Has the same parent as `moved` all the way through, so the plain SetPosition on it gives the
    // local position that the kept placement must match.
    SceneObject* twin = scene.CreateObject("twin", low->transform());  // placed the plain way
    top->transform()->SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
    middle->transform()->SetLocalEulerAngles(Vector3(0.0f, 0.0f, 30.0f));
    low->transform()->SetLocalScale(Vector3(0.5f, 2.0f, 1.0f));

    // One kept placement serves every step below and is never cleared by the test, so it has to
    // notice by itself that what it holds from an earlier chain no longer applies.
    Transform::ParentPlacement kept;
    int step = 0;
    auto placeBoth = [&](const char* after) {
        // The target moves with every call, (0, -1.3, 2.1) at step 0 and (0.37, -0.3, 2.1) at step
        // 1, so a local position left over from the last call cannot pass for a new one.
        const Vector3 world(0.37f * step, -1.3f + step, 2.1f);
        ++step;
        moved->transform()->SetPosition(world, kept);
        twin->transform()->SetPosition(world);
        const Vector3 a = moved->transform()->localPosition(), b = twin->transform()->localPosition();
        // Compared with == and no tolerance, since the kept way must give the same result as the
        // plain way and not just one close to it.
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z)
            << after << ": " << a.x << " " << a.y << " " << a.z << " against " << b.x << " " << b.y << " "
            << b.z;
    };
    struct Change {
        const char* what;
        std::function<void()> change;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"nothing again", [] {}},
        {"the parent moved", [&] { low->transform()->SetLocalPosition(Vector3(0.0f, 1.0f, 0.0f)); }},
        {"the parent turned", [&] { low->transform()->SetLocalEulerAngles(Vector3(10.0f, 0.0f, 0.0f)); }},
        {"the parent scaled", [&] { low->transform()->SetLocalScale(Vector3(3.0f)); }},
        {"the top moved", [&] { top->transform()->SetLocalPosition(Vector3(5.0f, 0.0f, 0.0f)); }},
        {"the middle placed in the world",
         [&] { middle->transform()->SetPosition(Vector3(0.0f, -2.0f, 0.0f)); }},
        {"the middle turned in the world",
         [&] { middle->transform()->SetRotation(QuaternionFromEuler(Vector3(0.0f, 45.0f, 0.0f))); }},
        {"both moved under another parent",
         [&] {
             moved->transform()->SetParent(other->transform(), true);
             twin->transform()->SetParent(other->transform(), true);
         }},
        {"and back",
         [&] {
             moved->transform()->SetParent(low->transform(), false);
             twin->transform()->SetParent(low->transform(), false);
         }},
        {"the middle moved under another parent",
         [&] { middle->transform()->SetParent(other->transform(), true); }},
        {"the middle moved to the top, keeping its local placement",
         [&] { middle->transform()->SetParent(nullptr, false); }},
        {"a chain too long to keep",
         [&] {
             Transform* parent = low->transform();
             // Hangs two links more than kDepth below `low`, which itself has parents or none
             // depending on the changes before. Whatever those left, the chain is longer than the
             // kept placement has room for, and the result must still agree.
             for (int i = 0; i < Transform::ParentPlacement::kDepth + 2; ++i) {
                 SceneObject* link = scene.CreateObject("link", parent);
                 link->transform()->SetLocalPosition(Vector3(0.25f, 0.0f, 0.0f));
                 parent = link->transform();
             }
             moved->transform()->SetParent(parent, true);
             twin->transform()->SetParent(parent, true);
         }},
        {"back under a short chain",
         [&] {
             moved->transform()->SetParent(other->transform(), true);
             twin->transform()->SetParent(other->transform(), true);
         }},
    };
    // The changes pile up: each is made on top of the ones before it, and the pair is placed again
    // right after it.
    for (const Change& c : changes) {
        c.change();
        placeBoth(c.what);
    }
    // The parent goes and another object takes its place, perhaps at the same address.
    SceneObject* keeper = scene.CreateObject("keeper");
    // Placing the pair under the keeper first makes `kept` hold that parent, which is the state
    // that must not be mistaken for the next one.
    moved->transform()->SetParent(keeper->transform(), true);
    twin->transform()->SetParent(keeper->transform(), true);
    placeBoth("under the keeper");
    // Both are taken out before the keeper is destroyed, because destroying an object takes its
    // children with it.
    moved->transform()->SetParent(nullptr, true);
    twin->transform()->SetParent(nullptr, true);
    scene.Destroy(keeper);
    scene.FlushDestroyed();
    SceneObject* next = scene.CreateObject("next");
    next->transform()->SetLocalPosition(Vector3(9.0f, 0.0f, 0.0f));
    moved->transform()->SetParent(next->transform(), false);
    twin->transform()->SetParent(next->transform(), false);
    placeBoth("under an object made after the keeper went");
}

// The world matrices, their inverses and the world positions are kept between changes: after each
// change anywhere in the chain they are, to the bit, what working them out afresh from every local
// placement gives.
TEST_F(SceneTest, KeptMatricesFollowEveryChangeInTheChain) {
    SceneObject* top = scene.CreateObject("top");
    SceneObject* middle = scene.CreateObject("middle", top->transform());
    SceneObject* low = scene.CreateObject("low", middle->transform());
    SceneObject* other = scene.CreateObject("other");
    other->transform()->SetLocalEulerAngles(Vector3(0.0f, 20.0f, 0.0f));
    top->transform()->SetLocalPosition(Vector3(1.0f, 2.0f, 3.0f));
    middle->transform()->SetLocalEulerAngles(Vector3(0.0f, 0.0f, 30.0f));
    low->transform()->SetLocalScale(Vector3(0.5f, 2.0f, 1.0f));
    const std::vector<SceneObject*> objects = {top, middle, low, other};

    // Works out the world matrix from local values alone, as the reference for what the transforms
    // keep. The chain is gathered from the object upwards and multiplied from the top down: for
    // `low` under `middle` under `top` that is top * middle * low, each link being translation,
    // then rotation, then scale.
    auto fresh = [](const Transform* t) {
        std::vector<const Transform*> chain;
        for (; t; t = t->parent()) chain.push_back(t);
        glm::mat4 world(1.0f);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            glm::mat4 m = glm::translate(glm::mat4(1.0f), (*it)->localPosition());
            m *= glm::mat4_cast((*it)->localRotation());
            m = glm::scale(m, (*it)->localScale());
            // The topmost matrix is taken as it is. Multiplying it by the identity could turn a -0
            // into 0, and the comparison by bytes would count that as a difference.
            world = it == chain.rbegin() ? m : world * m;
        }
        return world;
    };
    // Compares the bytes, which is stricter than ==: 0 and -0 differ here.
    auto same = [](const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto check = [&](const char* after) {
        for (const SceneObject* o : objects) {
            const Transform* t = o->transform();
            const glm::mat4 want = fresh(t);
            EXPECT_TRUE(same(t->localToWorldMatrix(), want)) << after << ": " << o->name;
            EXPECT_TRUE(same(t->worldToLocalMatrix(), glm::inverse(want))) << after << ": " << o->name;
            // The expected position is the parent's matrix applied to the local position, or the
            // local position itself at the top. The steps matter because the result is compared to
            // the bit, and another way of reaching the same point may round differently.
            const Vector3 at = t->parent() ? Vector3(fresh(t->parent()) * glm::vec4(t->localPosition(), 1.0f))
                                           : t->localPosition();
            const Vector3 position = t->position();
            EXPECT_TRUE(std::memcmp(&at, &position, sizeof at) == 0) << after << ": " << o->name;
        }
    };
    struct Change {
        const char* what;
        std::function<void()> change;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"the lowest moved", [&] { low->transform()->SetLocalPosition(Vector3(0.0f, 1.0f, 0.0f)); }},
        {"the middle turned", [&] { middle->transform()->SetLocalEulerAngles(Vector3(10.0f, 0.0f, 0.0f)); }},
        {"the top scaled", [&] { top->transform()->SetLocalScale(Vector3(3.0f)); }},
        {"the top moved in the world", [&] { top->transform()->SetPosition(Vector3(-2.0f, 0.0f, 1.0f)); }},
        {"the middle under another parent",
         [&] { middle->transform()->SetParent(other->transform(), true); }},
        {"the new parent turned",
         [&] { other->transform()->SetLocalEulerAngles(Vector3(0.0f, 0.0f, 90.0f)); }},
        {"the middle to the top, keeping its local placement",
         [&] { middle->transform()->SetParent(nullptr, false); }},
    };
    for (const Change& c : changes) {
        // Each change follows a check that has read all the matrices, so there are kept values in
        // place that the change must put out of date, also for the objects further down the chain.
        c.change();
        check(c.what);
    }
    // The parent goes and a new object, perhaps at its address, takes the lowest one.
    low->transform()->SetParent(nullptr, true);
    // `low` was taken out just before, so it survives; `middle` itself is gone after the flush.
    scene.Destroy(middle);
    scene.FlushDestroyed();
    SceneObject* next = scene.CreateObject("next");
    next->transform()->SetLocalPosition(Vector3(9.0f, 0.0f, 0.0f));
    // With false `low` keeps its local placement, so its world matrix must now follow from the new
    // parent at x = 9 and not from what was kept while it had none.
    low->transform()->SetParent(next->transform(), false);
    // A new list, because `objects` still holds the pointer to the destroyed `middle` and the
    // `check` lambda goes through that one.
    const std::vector<SceneObject*> left = {top, low, next, other};
    for (const SceneObject* o : left) {
        const glm::mat4 want = fresh(o->transform());
        EXPECT_TRUE(same(o->transform()->localToWorldMatrix(), want)) << "under the new object: " << o->name;
    }
}
