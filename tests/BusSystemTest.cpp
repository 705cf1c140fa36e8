/*
 * Checks the event bus by letting small listeners write to a shared log and comparing that log,
 * joined into one line, with the expected order. The events and the trace hook are static, so the
 * fixture clears them around each test. The first tests cover order, duplicates and removal; the
 * next ones change the handler list, raise again or throw from inside a handler, where a raise
 * keeps to the list it started with. The last part records what the trace hook sees and runs a
 * table that pairs each raiser with its event.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/BusSystem.h"

namespace {

// A stand-in component: every handler appends "<name>" (or "<name>:<payload>") to a shared log.
struct Listener {
    std::string name;
    // Points to the fixture's log, so entries of several listeners land in one list in the order
    // of the calls.
    std::vector<std::string>* log;

    void Handle() { log->push_back(name); }
    // The added quote mark tells the two handlers of one receiver apart in the log.
    void HandleOther() { log->push_back(name + "'"); }
    void HandleInt(int value) { log->push_back(name + ":" + std::to_string(value)); }
};

// Owns the log and three listeners that write to it. The bus keeps pointers to these members, so
// no subscription may outlast the test.
class BusSystemTest : public ::testing::Test {
  protected:
    // Clearing before as well as after means a test does not depend on what ran earlier in the
    // same process.
    void SetUp() override { BusSystem::ClearAll(); }
    void TearDown() override {
        BusSystem::ClearAll();
        // A test that stops at a failed ASSERT never reaches its own reset of the hook, so it is
        // done here too.
        BusSystem::traceHook = nullptr;
    }

    // Puts single spaces between entries and none at the ends; an empty log gives "".
    std::string Joined() const {
        std::string text;
        for (const std::string& entry : log) text += (text.empty() ? "" : " ") + entry;
        return text;
    }

  public:
    // Public because the case lambdas below reach t.a and t.c through a plain BusSystemTest
    // reference, which protected access would not allow.
    std::vector<std::string> log;
    Listener a{"a", &log}, b{"b", &log}, c{"c", &log};
};

TEST_F(BusSystemTest, HandlersRunOldestFirstWithThePayload) {
    // b goes first on purpose: the result "b:2 a:2 c:2" then follows the order of subscribing and
    // not that of the names or addresses.
    BusSystem::OnSelectColor.Subscribe(&b, &Listener::HandleInt);
    BusSystem::OnSelectColor.Subscribe(&a, &Listener::HandleInt);
    BusSystem::OnSelectColor.Subscribe(&c, &Listener::HandleInt);
    BusSystem::CallSelectColor(2);
    EXPECT_EQ(Joined(), "b:2 a:2 c:2");
    // Raising does not use up subscriptions; all three are still there.
    EXPECT_EQ(BusSystem::OnSelectColor.Count(), 3u);
}

TEST_F(BusSystemTest, ResubscribingMovesAComponentToTheEnd) {
    BusSystem::OnClientDone.Subscribe(&a, &Listener::Handle);
    BusSystem::OnClientDone.Subscribe(&b, &Listener::Handle);
    // a is disabled and enabled again.
    BusSystem::OnClientDone.Unsubscribe(&a, &Listener::Handle);
    // A new subscription goes to the end, and the place a had before is not remembered.
    BusSystem::OnClientDone.Subscribe(&a, &Listener::Handle);
    BusSystem::CallClientDone();
    EXPECT_EQ(Joined(), "b a");
}

TEST_F(BusSystemTest, DuplicateRunsTwiceAndOneUnsubscribeRemovesTheLaterOne) {
    BusSystem::OnNextItem.Subscribe(&a, &Listener::Handle);
    BusSystem::OnNextItem.Subscribe(&b, &Listener::Handle);
    // The same receiver and method may be subscribed again; the list is now a, b, a.
    BusSystem::OnNextItem.Subscribe(&a, &Listener::Handle);
    BusSystem::CallNextItem();
    EXPECT_EQ(Joined(), "a b a");

    log.clear();
    // One call removes one entry, searching from the newest: a, b, a becomes a, b.
    BusSystem::OnNextItem.Unsubscribe(&a, &Listener::Handle);
    BusSystem::CallNextItem();
    EXPECT_EQ(Joined(), "a b");  // "b a" would mean the older one was removed

    log.clear();
    // The older entry of a is still there, so it takes a second call to silence it.
    BusSystem::OnNextItem.Unsubscribe(&a, &Listener::Handle);
    BusSystem::CallNextItem();
    EXPECT_EQ(Joined(), "b");
}

TEST_F(BusSystemTest, UnsubscribingAnAbsentHandlerChangesNothing) {
    // A handler is equal only with the same receiver AND the same member function.
    struct Case {
        const char* what;
        // Takes the fixture as a parameter because the lambdas capture nothing.
        std::function<void(BusSystemTest&)> unsubscribe;
    };
    const Case cases[] = {
        {"other receiver, same method",
         [](BusSystemTest& t) { BusSystem::OnLevelRestart.Unsubscribe(&t.c, &Listener::Handle); }},
        {"same receiver, other method",
         [](BusSystemTest& t) { BusSystem::OnLevelRestart.Unsubscribe(&t.a, &Listener::HandleOther); }},
        {"handler of another event",
         [](BusSystemTest& t) { BusSystem::OnClientInit.Unsubscribe(&t.a, &Listener::Handle); }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // Starts each case from empty events; otherwise the subscriptions of the previous case
        // would add up and the count would not be 2.
        BusSystem::ClearAll();
        log.clear();
        BusSystem::OnLevelRestart.Subscribe(&a, &Listener::Handle);
        BusSystem::OnLevelRestart.Subscribe(&b, &Listener::Handle);
        tc.unsubscribe(*this);
        BusSystem::CallLevelRestart();
        EXPECT_EQ(Joined(), "a b");
        EXPECT_EQ(BusSystem::OnLevelRestart.Count(), 2u);
    }

    // On an empty event as well.
    BusSystem::ClearAll();
    BusSystem::OnClientLeave.Unsubscribe(&a, &Listener::Handle);
    EXPECT_EQ(BusSystem::OnClientLeave.Count(), 0u);
}

// Handlers declared in a base class, one of them virtual: a handler rebuilt for removal must still
// be found, and the virtual one dispatches to the override.
struct BaseListener {
    std::vector<std::string>* log;
    virtual ~BaseListener() = default;
    void HandleInBase(float) { log->push_back("base"); }
    // Logs a text of its own, so a call that missed the override would show up as "base-virtual".
    virtual void HandleVirtual(float) { log->push_back("base-virtual"); }
};
struct DerivedListener : BaseListener {
    void HandleVirtual(float) override { log->push_back("override"); }
};

TEST_F(BusSystemTest, InheritedAndVirtualHandlersAreFoundForRemoval) {
    DerivedListener d;
    d.log = &log;
    // The receiver is a DerivedListener while the method belongs to its base, so subscribing has
    // to accept the mix.
    BusSystem::OnLevelEndResult.Subscribe(&d, &BaseListener::HandleInBase);
    BusSystem::OnLevelEndResult.Subscribe(&d, &BaseListener::HandleVirtual);
    BusSystem::CallLevelEndResult(0.5f);
    EXPECT_EQ(Joined(), "base override");

    // This builds a new handler from receiver and method, and it must equal the stored one. Taking
    // out the virtual one first also shows that the two methods of one receiver are not confused.
    BusSystem::OnLevelEndResult.Unsubscribe(&d, &BaseListener::HandleVirtual);
    log.clear();
    BusSystem::CallLevelEndResult(0.5f);
    EXPECT_EQ(Joined(), "base");
    BusSystem::OnLevelEndResult.Unsubscribe(&d, &BaseListener::HandleInBase);
    EXPECT_EQ(BusSystem::OnLevelEndResult.Count(), 0u);
}

// Handlers that change the list of the event being raised.
struct Remover {
    std::vector<std::string>* log;
    // May stay null for RemoveSelf, which does not use it; the other two methods need it set.
    Listener* victim = nullptr;

    // Logs before it unsubscribes, so the entry shows that the call took place whatever happens to
    // the list.
    void RemoveSelf() {
        log->push_back("self");
        BusSystem::OnClientCanSkip.Unsubscribe(this, &Remover::RemoveSelf);
    }
    void RemoveVictim() {
        log->push_back("remover");
        BusSystem::OnClientCanSkip.Unsubscribe(victim, &Listener::Handle);
    }
    // Unsubscribes itself after adding; otherwise every raise would subscribe the victim once
    // more.
    void AddVictim() {
        log->push_back("adder");
        BusSystem::OnClientCanSkip.Subscribe(victim, &Listener::Handle);
        BusSystem::OnClientCanSkip.Unsubscribe(this, &Remover::AddVictim);
    }
};

TEST_F(BusSystemTest, RemovalDuringARaiseTakesEffectOnTheNextRaise) {
    Remover self{&log};
    Remover other{&log, &c};
    BusSystem::OnClientCanSkip.Subscribe(&a, &Listener::Handle);
    BusSystem::OnClientCanSkip.Subscribe(&self, &Remover::RemoveSelf);
    BusSystem::OnClientCanSkip.Subscribe(&other, &Remover::RemoveVictim);
    BusSystem::OnClientCanSkip.Subscribe(&c, &Listener::Handle);  // removed by `other` before its turn

    BusSystem::CallClientCanSkip();
    // The raise started with a, self, other, c. Both removals happen while it runs, and c is still
    // called because the raise goes through its starting list.
    EXPECT_EQ(Joined(), "a self remover c");
    // What remains is a and other.
    EXPECT_EQ(BusSystem::OnClientCanSkip.Count(), 2u);

    log.clear();
    BusSystem::CallClientCanSkip();
    // RemoveVictim runs again here and finds c already gone, which changes nothing.
    EXPECT_EQ(Joined(), "a remover");
}

TEST_F(BusSystemTest, RemovingAnEarlierHandlerDuringARaiseSkipsNobody) {
    Remover other{&log, &a};
    BusSystem::OnClientCanSkip.Subscribe(&a, &Listener::Handle);
    BusSystem::OnClientCanSkip.Subscribe(&other, &Remover::RemoveVictim);
    // If a were erased in place, b would move from index 2 to 1 while the raise went on to index
    // 2, and b would be skipped.
    BusSystem::OnClientCanSkip.Subscribe(&b, &Listener::Handle);
    BusSystem::CallClientCanSkip();
    EXPECT_EQ(Joined(), "a remover b");
    log.clear();
    BusSystem::CallClientCanSkip();
    EXPECT_EQ(Joined(), "remover b");
}

TEST_F(BusSystemTest, SubscribingDuringARaiseTakesEffectOnTheNextRaise) {
    Remover adder{&log, &c};
    BusSystem::OnClientCanSkip.Subscribe(&a, &Listener::Handle);
    BusSystem::OnClientCanSkip.Subscribe(&adder, &Remover::AddVictim);
    BusSystem::OnClientCanSkip.Subscribe(&b, &Listener::Handle);

    BusSystem::CallClientCanSkip();
    // c was already subscribed when b ran, but the raise started with a, adder, b and so does not
    // reach it.
    EXPECT_EQ(Joined(), "a adder b");

    log.clear();
    BusSystem::CallClientCanSkip();
    // The adder has left and c was put behind b.
    EXPECT_EQ(Joined(), "a b c");
}

// Raises from inside handlers, as GameManager does on OnLevelEndInspectOver.
struct Nester {
    std::vector<std::string>* log;
    int depth = 0;

    // The two markers enclose the inner raise, so the log shows whether it ended before this
    // handler went on.
    void RaiseInner() {
        log->push_back("outer-begin");
        BusSystem::CallClientInspectionStart();
        log->push_back("outer-end");
    }
    void Inner() { log->push_back("inner"); }

    // Raises its own event up to level 2; the limit ends the recursion.
    void RaiseSameEvent(int level) {
        log->push_back("enter:" + std::to_string(level));
        if (level < 2) BusSystem::CallLevelStart(level + 1);
        log->push_back("leave:" + std::to_string(level));
    }
};

TEST_F(BusSystemTest, NestedRaiseCompletesBeforeTheNextOuterHandler) {
    Nester n{&log};
    BusSystem::OnLevelEndInspectOver.Subscribe(&n, &Nester::RaiseInner);
    BusSystem::OnLevelEndInspectOver.Subscribe(&a, &Listener::Handle);
    BusSystem::OnClientInspectionStart.Subscribe(&n, &Nester::Inner);
    BusSystem::OnClientInspectionStart.Subscribe(&b, &Listener::Handle);

    BusSystem::CallLevelInspectOver();
    // The inner raise runs both of its handlers between the markers, and only then does the outer
    // raise reach a.
    EXPECT_EQ(Joined(), "outer-begin inner b outer-end a");
}

TEST_F(BusSystemTest, RaisingTheSameEventFromItsHandlerRunsDepthFirst) {
    Nester n{&log};
    BusSystem::OnLevelStart.Subscribe(&n, &Nester::RaiseSameEvent);
    BusSystem::OnLevelStart.Subscribe(&a, &Listener::HandleInt);
    BusSystem::CallLevelStart(0);
    // Level 2 raises nothing, so its raise goes on to a:2 and returns into the handler of level 1,
    // which logs leave:1 before a:1. Each raise thus finishes its own list from the inside out.
    EXPECT_EQ(Joined(), "enter:0 enter:1 enter:2 leave:2 a:2 leave:1 a:1 leave:0 a:0");
}

// A handler that unsubscribes during the innermost of several nested raises of one event: each
// raise keeps walking the list it started with.
struct DeepRemover {
    std::vector<std::string>* log;
    void Handle(int level) {
        log->push_back("d" + std::to_string(level));
        if (level < 2) {
            BusSystem::CallBonusLevelStart(level + 1);
        } else {
            // Only the deepest raise gets here, while the raises for levels 0 and 1 are still in
            // the middle of the same event.
            BusSystem::OnBonusLevelStart.Unsubscribe(this, &DeepRemover::Handle);
        }
    }
};

TEST_F(BusSystemTest, NestedRaisesEachKeepTheirListWhenItIsReplaced) {
    DeepRemover d{&log};
    BusSystem::OnBonusLevelStart.Subscribe(&d, &DeepRemover::Handle);
    BusSystem::OnBonusLevelStart.Subscribe(&a, &Listener::HandleInt);
    BusSystem::CallBonusLevelStart(0);
    // All three raises began with d and a, so a is called in each of them, innermost first,
    // although d has left the list by then.
    EXPECT_EQ(Joined(), "d0 d1 d2 a:2 a:1 a:0");
    log.clear();
    BusSystem::CallBonusLevelStart(5);
    // The next raise starts from the new list, which holds a alone.
    EXPECT_EQ(Joined(), "a:5");
}

// Removes a later handler and then throws, so a test can see which effects survive the exception.
struct Thrower {
    std::vector<std::string>* log;
    Listener* victim;
    void Handle() {
        log->push_back("throw");
        BusSystem::OnItemDoneBonus.Unsubscribe(victim, &Listener::Handle);
        throw std::runtime_error("handler failed");
    }
};

TEST_F(BusSystemTest, AFailingHandlerLeavesTheRaiseAndLaterHandlersAreNotCalled) {
    Thrower t{&log, &c};
    BusSystem::OnItemDoneBonus.Subscribe(&a, &Listener::Handle);
    BusSystem::OnItemDoneBonus.Subscribe(&t, &Thrower::Handle);
    BusSystem::OnItemDoneBonus.Subscribe(&b, &Listener::Handle);
    BusSystem::OnItemDoneBonus.Subscribe(&c, &Listener::Handle);
    // The bus does not swallow the exception: it passes through the raiser to whoever raised the
    // event.
    EXPECT_THROW(BusSystem::CallItemDoneBonus(), std::runtime_error);
    // b comes after the thrower and is not called, although it is still subscribed.
    EXPECT_EQ(Joined(), "a throw");
    // Only what the handler itself did before failing changed the list.
    EXPECT_EQ(BusSystem::OnItemDoneBonus.Count(), 3u);
}

TEST_F(BusSystemTest, RaisingEventsWithoutHandlersDoesNothing) {
    BusSystem::CallSpawnCoinFly();
    BusSystem::CallInterstitialClose();
    BusSystem::CallLevelNext();
    EXPECT_EQ(BusSystem::OnSpawnCoinFly.Count(), 0u);
    EXPECT_EQ(BusSystem::OnInterstitialClose.Count(), 0u);
    EXPECT_EQ(BusSystem::OnLevelNext.Count(), 0u);

    // An event whose last handler was removed behaves the same.
    BusSystem::OnLevelNext.Subscribe(&a, &Listener::Handle);
    // Covers an event that was emptied, as opposed to one that never had a handler.
    BusSystem::OnLevelNext.Unsubscribe(&a, &Listener::Handle);
    BusSystem::CallLevelNext();
    EXPECT_TRUE(log.empty());
}

TEST_F(BusSystemTest, UnsubscribeAllRemovesOnlyThatReceiver) {
    BusSystem::OnTableSettled.Subscribe(&a, &Listener::Handle);
    BusSystem::OnTableSettled.Subscribe(&b, &Listener::Handle);
    BusSystem::OnTableSettled.Subscribe(&a, &Listener::HandleOther);
    BusSystem::OnClickChallengeButton.Subscribe(&a, &Listener::HandleInt);
    BusSystem::OnClickChallengeButton.Subscribe(&b, &Listener::HandleInt);

    // Called on one event, it drops both handlers of a there but leaves its subscription to
    // OnClickChallengeButton, hence a:7 below.
    BusSystem::OnTableSettled.UnsubscribeAll(&a);
    BusSystem::CallTableSettled();
    BusSystem::CallClickChallengeButton(7);
    EXPECT_EQ(Joined(), "b a:7 b:7");

    log.clear();
    // Called on the bus, it covers all events: b leaves both of them in one step.
    BusSystem::UnsubscribeAll(&b);
    BusSystem::CallTableSettled();
    BusSystem::CallClickChallengeButton(8);
    EXPECT_EQ(Joined(), "a:8");
    EXPECT_EQ(BusSystem::OnTableSettled.Count(), 0u);

    BusSystem::UnsubscribeAll(&c);  // subscribed nowhere
    // The entry that is left belongs to a, which a call for another receiver must not touch.
    EXPECT_EQ(BusSystem::OnClickChallengeButton.Count(), 1u);
}

// A component that forgot to unsubscribe; its destructor is the safety net.
struct Forgetful {
    // Points to a counter outside the object, so calls made after its destruction could still be
    // seen.
    int* calls;
    // In the initialiser the outer name is the member and the inner one the parameter.
    explicit Forgetful(int* calls) : calls(calls) {
        BusSystem::OnKnitPlaced.Subscribe(this, &Forgetful::HandleKnitPlaced);
        BusSystem::OnUnlockNewLevels.Subscribe(this, &Forgetful::HandleUnlock);
    }
    // Without this the two events would keep a pointer to a dead object and call into it on the
    // next raise.
    ~Forgetful() { BusSystem::UnsubscribeAll(this); }
    void HandleKnitPlaced(bool) { ++*calls; }
    // The parameter list has to match the payload of the event, here a const reference to a
    // vector.
    void HandleUnlock(const std::vector<int>&) { ++*calls; }
};

TEST_F(BusSystemTest, DestroyedComponentIsNeverCalled) {
    int calls = 0;
    {
        // The inner block ends the life of f before the second pair of raises.
        Forgetful f(&calls);
        BusSystem::CallKnitPlaced(true);
        BusSystem::CallUnlockNewLevels({1, 2});
        // One call from each of the two events.
        EXPECT_EQ(calls, 2);
    }
    BusSystem::CallKnitPlaced(true);
    BusSystem::CallUnlockNewLevels({3});
    // Still 2: neither of the later raises reached the destroyed object.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(BusSystem::OnKnitPlaced.Count(), 0u);
}

// What the trace hook saw.
struct TraceLine {
    std::string event;
    std::string arg;  // the JSON dump, or "-" without payload
};
// Stands outside the fixture because RecordTrace is a plain function with no object to write to.
// SetUp does not empty it, so the tests clear it themselves before raising.
std::vector<TraceLine> traced;

// `arg` is null for an event without payload, which becomes "-" and so differs from an empty list,
// "[]".
void RecordTrace(const char* eventName, const nlohmann::json* arg) {
    traced.push_back({eventName, arg ? arg->dump() : "-"});
}

// Logs how many trace lines exist at the moment the handler runs: 1 means the hook came first, 0
// would mean it came after.
struct TraceCheck {
    std::vector<std::string>* log;
    void HandleInt(int) { log->push_back("handled after " + std::to_string(traced.size()) + " trace"); }
};

TEST_F(BusSystemTest, TraceHookReportsEachPayloadKind) {
    struct Case {
        std::function<void()> raise;
        const char* event;
        const char* arg;
    };
    // The text is compared exactly. 0.8f must come out as "0.8", while simply widening it to
    // double would print 0.800000011920929, and 1.0f must keep its ".0" instead of turning into an
    // integer.
    const Case cases[] = {
        {[] { BusSystem::CallLevelInspectOver(); }, "OnLevelEndInspectOver", "-"},
        {[] { BusSystem::CallChangeInputState(true); }, "OnChangeInputState", "true"},
        {[] { BusSystem::CallKnitPlaced(false); }, "OnKnitPlaced", "false"},
        {[] { BusSystem::CallSelectColor(-1); }, "OnSelectColor", "-1"},
        {[] { BusSystem::CallLevelEndResult(0.8f); }, "OnLevelEndResult", "0.8"},
        {[] { BusSystem::CallLevelEndResult(1.0f); }, "OnLevelEndResult", "1.0"},
        {[] {
             BusSystem::CallLevelActionEnd(IntGrid{{1, 0, 2}, {3, 3, 0}});
         },
         "OnLevelActionEnd", "[[1,0,2],[3,3,0]]"},
        {[] { BusSystem::CallLevelActionEnd(IntGrid{}); }, "OnLevelActionEnd", "[]"},
        {[] {
             BusSystem::CallUnlockNewLevels({4, 12});
         },
         "OnUnlockNewLevels", "[4,12]"},
        {[] { BusSystem::CallUnlockNewLevels({}); }, "OnUnlockNewLevels", "[]"},
        {[] { BusSystem::CallBonusKnitPlaced(Vector3(1.5f, -2.0f, 0.1f)); }, "OnBonusKnitPlaced",
         "[1.5,-2.0,0.1]"},
    };
    BusSystem::traceHook = &RecordTrace;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.event);
        traced.clear();
        tc.raise();
        // Stops the test if nothing was traced, since the next lines read the first entry.
        ASSERT_EQ(traced.size(), 1u);
        EXPECT_EQ(traced[0].event, tc.event);
        EXPECT_EQ(traced[0].arg, tc.arg);
    }

    // Reported before the handlers run; nothing is reported once the hook is cleared.
    TraceCheck check{&log};
    BusSystem::OnSelectColor.Subscribe(&check, &TraceCheck::HandleInt);
    traced.clear();
    BusSystem::CallSelectColor(1);
    EXPECT_EQ(Joined(), "handled after 1 trace");
    BusSystem::traceHook = nullptr;
    traced.clear();
    BusSystem::CallSelectColor(1);
    // The handler is still subscribed and runs; only the report is gone.
    EXPECT_TRUE(traced.empty());
}

// Every one of the events: its raiser raises its own slot, under its own name, and ClearAll and
// UnsubscribeAll reach it.
struct Counter {
    // Counts per object, so with one Counter for each event a raise that went to the wrong event
    // can be located.
    int calls = 0;
    // A template, so the same method fits events with any payload; the arguments are ignored.
    template <class... Args>
    void Handle(Args...) {
        ++calls;
    }
};

// Hides the payload types behind plain functions, so that events with different signatures fit
// into one vector.
struct Wire {
    std::string event;
    std::function<void(Counter*)> subscribe;
    std::function<void()> raise;
    std::function<size_t()> count;
};

// Args is deduced from both the event and the raiser, so a pair with different payload types does
// not compile. Two events with the same signature could still be mixed up, which the test below
// finds at run time.
template <class... Args>
Wire MakeWire(const char* event, BusEvent<Args...>& slot, void (*raiser)(Args...)) {
    // The lambdas refer to the static event itself, so they stay valid after this function
    // returns. The raiser gets value-initialised arguments such as 0, false or an empty vector;
    // decay_t strips const and the reference, so that a temporary can be made from the type.
    return {event, [&slot](Counter* c) { slot.Subscribe(c, &Counter::Handle<Args...>); },
            [raiser] { raiser(std::decay_t<Args>{}...); }, [&slot] { return slot.Count(); }};
}

// Takes the text and the event from the same word, so the expected name always belongs to the
// subscribed event.
#define WIRE(name, raiser) MakeWire(#name, BusSystem::name, &BusSystem::raiser)

// A new event needs a line here, and the count of 51 in the test below has to be raised with it.
std::vector<Wire> AllWires() {
    return {
        WIRE(OnSelectColor, CallSelectColor),
        WIRE(OnChangeInputState, CallChangeInputState),
        WIRE(OnRemoveToolChangeState, CallRemoveToolChangeState),
        WIRE(OnUpdateStickPosition, CallUpdateStickPosition),
        WIRE(OnLevelPatternInit, CallLevelPatternInit),
        WIRE(OnKnitPlaced, CallKnitPlaced),
        WIRE(OnBonusKnitPlaced, CallBonusKnitPlaced),
        WIRE(OnLevelActionEnd, CallLevelActionEnd),
        WIRE(OnLevelEndResult, CallLevelEndResult),
        WIRE(OnRestartRequestUI, CallRestartRequestUI),
        WIRE(OnLevelEndInspectOver, CallLevelInspectOver),
        WIRE(OnLevelRestart, CallLevelRestart),
        WIRE(OnLevelStart, CallLevelStart),
        WIRE(OnBonusLevelStart, CallBonusLevelStart),
        WIRE(OnTableSettled, CallTableSettled),
        WIRE(OnNextItem, CallNextItem),
        WIRE(OnItemDoneViewProgress, CallItemDoneViewProgress),
        WIRE(OnContinueNewClientGameDone, CallContinueNewClientGameDone),
        WIRE(OnItemDoneBonus, CallItemDoneBonus),
        WIRE(OnClientInspectionStart, CallClientInspectionStart),
        WIRE(OnClientCanSkip, CallClientCanSkip),
        WIRE(OnClientDone, CallClientDone),
        WIRE(OnEndScreenShow, CallEndScreenShow),
        WIRE(OnEndChallengeScreenShow, CallEndChallengeScreenShow),
        WIRE(OnClientInit, CallClientInit),
        WIRE(OnClientRequestDone, CallClientRequestDone),
        WIRE(OnClientLeave, CallClientLeave),
        WIRE(OnLevelNext, CallLevelNext),
        WIRE(OnUnlockNewLevels, CallUnlockNewLevels),
        WIRE(OnClickChallengeButton, CallClickChallengeButton),
        WIRE(OnAutoBonusStart, CallAutoBonusStart),
        WIRE(OnAutoBonusStop, CallAutoBonusStop),
        WIRE(OnCoinBonusStart, CallCoinBonusStart),
        WIRE(OnCoinBonusStop, CallCoinBonusStop),
        WIRE(OnUpdateCoinUI, CallUpdateCoinUI),
        WIRE(OnSpawnCoinFly, CallSpawnCoinFly),
        WIRE(OnNeedlesMaterialUpdated, CallNeedlesMaterialUpdated),
        WIRE(OnPatternMaterialUpdated, CallPatternMaterialUpdated),
        WIRE(OnTableMaterialUpdated, CallTableMaterialUpdated),
        WIRE(OnTableColorUpdate, CallTableColorUpdate),
        WIRE(OnButtonClickSound, CallButtonClickSound),
        WIRE(OnUnlockItemAudio, CallUnlockItemAudio),
        WIRE(OnClaimNormal, CallClaimNormal),
        WIRE(OnShopPurchase, CallShopPurchase),
        WIRE(OnInterstitialClose, CallInterstitialClose),
        WIRE(OnRewardedAvailable, CallRewardedAvailable),
        WIRE(OnRewardedUnlockShop, CallRewardedUnlockShop),
        WIRE(OnRewardedUnlock3X, CallRewardedUnlock3X),
        WIRE(OnRewardedUnlockCoinFly, CallRewardedUnlockCoinFly),
        WIRE(OnRewardedUnlockChallenge, CallRewardedUnlockChallenge),
        WIRE(OnRewardedUnlockBox, CallRewardedUnlockBox),
    };
}

#undef WIRE

TEST_F(BusSystemTest, EveryRaiserReachesItsOwnEventUnderItsName) {
    const std::vector<Wire> wires = AllWires();
    ASSERT_EQ(wires.size(), 51u);
    // Sized once and never grown, because the bus holds pointers to the elements and a growing
    // vector would move them.
    std::vector<Counter> counters(wires.size());
    // Everything is subscribed before the first raise, so a raiser that hits another event as well
    // is noticed too.
    for (size_t i = 0; i < wires.size(); ++i) wires[i].subscribe(&counters[i]);

    BusSystem::traceHook = &RecordTrace;
    for (size_t i = 0; i < wires.size(); ++i) {
        SCOPED_TRACE(wires[i].event);
        traced.clear();
        wires[i].raise();
        ASSERT_EQ(traced.size(), 1u);
        EXPECT_EQ(traced[0].event, wires[i].event);
        // After raise i the counters 0 to i stand at 1 and the rest at 0. For i = 2 that is 1, 1,
        // 1, 0 and so on; a raiser that ran twice or reached another event breaks the pattern at
        // j.
        for (size_t j = 0; j < wires.size(); ++j) EXPECT_EQ(counters[j].calls, j <= i ? 1 : 0) << j;
    }

    BusSystem::UnsubscribeAll(&counters[3]);
    EXPECT_EQ(wires[3].count(), 0u);
    // The neighbour keeps its handler, so only the given receiver was removed.
    EXPECT_EQ(wires[4].count(), 1u);

    // The other 50 events still have their handler at this point, so the zeros below come from
    // ClearAll.
    BusSystem::ClearAll();
    for (const Wire& w : wires) EXPECT_EQ(w.count(), 0u) << w.event;
}

}  // namespace
