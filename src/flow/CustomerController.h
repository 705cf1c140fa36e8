#pragma once
// The customers' visits to the shop table. Keeps the character models (one Client each, hidden
// while not in use), picks the next one at random (never the same twice in a row), walks it in from
// the side, turns it to the player to wave, and on the end of a visit gives the finished customer
// the face of the result, takes it off the table and calls the next one in.
//
// The finished customer's reaction: the model itself is hidden as the visit ends and the next one
// is chosen at once, so the reaction trigger reaches the incoming model, whose animator ignores it
// while it walks. What the player sees react is a stand-in: a copy of the finished model left in
// its place, which plays the reaction and, at the reaction's CharacterLeave event, walks off and
// goes. It steps aside and back while it reacts, so the incoming customer passes in front of it.
// The stand-in is looks only: it changes no state and is not one of clientList.
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

class Animator;
class Client;
class SceneObject;
class Transform;

class CustomerController : public ComponentBase<CustomerController> {
  public:
    enum class ClientStates {
        WalkIn = 0,
        Wave = 1,
        Conversation = 2,
        Idle = 3,
        Pickup = 4,
        YesGesture = 5,
        Victory = 6,
        Lose = 7,
        WalkOut = 8
    };

    /// Every character model; each is its own scene object, hidden while not in use.
    std::vector<Ref<Client>> clientList;
    /// Animator of the current model.
    Animator* charAnim = nullptr;
    /// Placement of the current model.
    Transform* thisT = nullptr;
    /// The last state entered.
    ClientStates currentState = ClientStates::WalkIn;
    /// World positions: where a new model appears, its spot at the table, where a leaving one goes.
    Vector3 walkInFromPosition{6.36f, -6.28f, 3.0f};
    Vector3 walkInToPosition{0.0f, -6.28f, 3.0f};
    Vector3 walkOutToPosition{-6.36f, -6.28f, 3.0f};
    /// Index of the current model in clientList.
    int currentCustomer = 0;
    /// Where the finished customer's stand-in steps to, from the table spot, while it reacts: aside
    /// towards its way out and back from the table, so the next customer can take the spot in
    /// front of it.
    Vector3 leavingStepAside{-1.0f, 0.0f, 0.8f};

    /// Length of a walk, seconds.
    static constexpr float kWalkSeconds = 1.0f;
    /// How long the stand-in takes to step aside.
    static constexpr float kStepAsideSeconds = 0.45f;

    /// Brings the next customer in (on OnClientInit).
    void GetNewClient();
    /// The end of a visit (on OnClientDone).
    void HandleEndGameResult();
    /// Walks the leaving customer out (on OnClientLeave).
    void CharacterLeave();
    void AdvanceState(ClientStates targetState);
    /// Moves the model that thisT refers to on each frame from `from` to `to` over kWalkSeconds,
    /// ending exactly on `to`, then enters OnComplete.
    Routine MovePlayerOverTime(Vector3 from, Vector3 to, ClientStates OnComplete);

    /// The stand-in of the finished customer while it reacts and walks off (null when none).
    SceneObject* leavingClient() const { return leavingModel; }

    void OnEnable() override;
    bool ReceiveMessage(std::string_view method) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void ShowLeavingClient(SceneObject& finished);
    void DropLeavingClient();
    Routine WalkLeavingClientOut(Vector3 from, Vector3 to);

    Ref<SceneObject> leavingModel;
    bool leavingWalks = false;
};

/// The state's name as written in code ("WalkIn", "Wave", ...).
const char* ClientStateName(CustomerController::ClientStates state);
