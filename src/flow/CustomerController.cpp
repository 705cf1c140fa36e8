/*
 * Runs a customer's visit from walk-in to reaction. Bus events and messages enter at GetNewClient,
 * HandleEndGameResult and CharacterLeave, which lead to AdvanceState directly or at the end of a
 * walk; AdvanceState in turn starts the walk in. These share currentCustomer, thisT and charAnim,
 * which pass to the next model in the middle of HandleEndGameResult, so the order of its steps
 * matters. The finished customer's copy runs beside them on leavingModel and leavingWalks without
 * touching currentState.
 */
#include "flow/CustomerController.h"

#include <cassert>
#include <string>

#include "core/BusSystem.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "flow/Client.h"
#include "flow/GameManager.h"

namespace {

// Facing the way of the walks (towards -x), and facing the player.
const Vector3 kWalkingEuler(0.0f, 270.0f, 0.0f);
const Vector3 kFacingPlayerEuler(0.0f, 180.0f, 0.0f);

void SetWorldEuler(Transform& t, const Vector3& degrees) {
    t.SetRotation(QuaternionFromEuler(degrees));
}

}  // namespace

void CustomerController::OnEnable() {
    subs.Add(BusSystem::OnClientInit, this, &CustomerController::GetNewClient);
    subs.Add(BusSystem::OnClientDone, this, &CustomerController::HandleEndGameResult);
    subs.Add(BusSystem::OnClientLeave, this, &CustomerController::CharacterLeave);
}

void CustomerController::GetNewClient() {
    const int count = static_cast<int>(clientList.size());
    assert(count >= 2 && "the customers need at least two models to take turns");
    if (count == 0) {
        LogError("CustomerController has no customer models");
        return;
    }
    // Kept to bar the same model from the draw: with three models and 0 current, the loop draws
    // until 1 or 2 comes up. A single model would keep it looping for good, hence the other
    // branch.
    const int previous = currentCustomer;
    if (count >= 2) {
        do {
            currentCustomer = Random::Range(0, count);
        } while (currentCustomer == previous);
    } else {
        currentCustomer = 0;
    }

    Client* client = clientList[static_cast<size_t>(currentCustomer)];
    assert(client && "an entry of clientList is empty");
    if (!client) return;
    SceneObject* model = client->sceneObject();
    model->SetActive(true);
    thisT = model->transform();
    thisT->SetPosition(walkInFromPosition);
    charAnim = model->GetComponent<Animator>();

    client->SetClientExpression(Client::ClientExpression::OK);
    AdvanceState(ClientStates::WalkIn);
}

// The state is stored before the switch because Pickup can lead back here with WalkIn before it
// returns; stored afterwards, Pickup would overwrite WalkIn. A state without a case, such as
// WalkOut, is just recorded.
void CustomerController::AdvanceState(ClientStates targetState) {
    currentState = targetState;
    switch (targetState) {
        case ClientStates::WalkIn:
            if (thisT) {
                thisT->SetPosition(walkInFromPosition);
                SetWorldEuler(*thisT, kWalkingEuler);
            }
            if (charAnim) charAnim->Play("Walk");
            // Not kept: nothing stops a walk.
            StartRoutine(MovePlayerOverTime(walkInFromPosition, walkInToPosition, ClientStates::Wave));
            break;
        case ClientStates::Wave:
            if (thisT) SetWorldEuler(*thisT, kFacingPlayerEuler);
            if (charAnim) charAnim->SetTrigger("Wave");
            break;
        case ClientStates::Pickup: {
            // Hidden before the event is raised, since its handling may change currentCustomer:
            // afterwards the same index would hide the model that is walking in.
            if (currentCustomer >= 0 && currentCustomer < static_cast<int>(clientList.size()) &&
                clientList[static_cast<size_t>(currentCustomer)])
                clientList[static_cast<size_t>(currentCustomer)]->sceneObject()->SetActive(false);
            BusSystem::CallEndScreenShow();
            break;
        }
        default:
            break;
    }
}

// The vectors come by value because the routine outlives the call that starts it. Halfway through
// a walk in, x is 6.36 + (0 - 6.36) * 0.5 = 3.18. The frame that carries elapsed past the end
// leaves the loop, so the end position is set separately.
Routine CustomerController::MovePlayerOverTime(Vector3 from, Vector3 to, ClientStates OnComplete) {
    float elapsed = 0.0f;
    while (elapsed < kWalkSeconds) {
        // Whichever model is current on this frame.
        if (thisT) thisT->SetPosition(from + (to - from) * (elapsed / kWalkSeconds));
        elapsed += Time::deltaTime;
        co_await NextFrame();
    }
    if (thisT) thisT->SetPosition(to);
    AdvanceState(OnComplete);
    co_await NextFrame();
}

void CustomerController::HandleEndGameResult() {
    GameManager* game = GameManager::Instance();
    // The flag is cleared before the event, so its handlers read false. A challenge brings no
    // reaction and no Pickup from here.
    if (game->isChallengeLevel) {
        game->isChallengeLevel = false;
        BusSystem::CallEndChallengeScreenShow();
        return;
    }

    const float r = game->currentLevelResult;
    Client::ClientExpression expression;
    const char* trigger;
    // Both bounds belong to the lower band: 0.5 is Sad with Lose, 0.6 and 0.75 are OK with Win,
    // 0.76 is Happy with Yes.
    if (r <= 0.5f) {
        expression = Client::ClientExpression::Sad;
        trigger = "Lose";
    } else if (r <= 0.75f) {
        expression = Client::ClientExpression::OK;
        trigger = "Win";
    } else {
        expression = Client::ClientExpression::Happy;
        trigger = "Yes";
    }

    Client* finished = currentCustomer >= 0 && currentCustomer < static_cast<int>(clientList.size())
                           ? clientList[static_cast<size_t>(currentCustomer)]
                           : nullptr;
    if (finished) {
        finished->SetClientExpression(expression);
        // Left in the finished model's place before it is hidden, to react where the player saw it.
        ShowLeavingClient(*finished->sceneObject());
    }

    // Hides the finished model and raises OnEndScreenShow, whose handler calls the next customer
    // in: from here on charAnim is the incoming model's.
    AdvanceState(ClientStates::Pickup);

    // The incoming model ignores a reaction while it walks; the stand-in plays it.
    if (charAnim) charAnim->SetTrigger(trigger);
    if (leavingModel) {
        if (Animator* animator = leavingModel->GetComponent<Animator>()) {
            // A state named like the trigger is played directly, without relying on a transition
            // from the copy's present state; a controller that has no such state gets the trigger.
            if (animator->controller && animator->controller->FindState(trigger))
                animator->Play(trigger);
            else
                animator->SetTrigger(trigger);
        }
    }
}

void CustomerController::CharacterLeave() {
    if (leavingModel && !leavingWalks) {
        // The finished customer's stand-in has reacted: it walks off and goes.
        // From where it stepped aside, along its own line behind the table spot.
        leavingWalks = true;
        Transform* t = leavingModel->transform();
        // The step aside may still be running; left alive, it would go on writing the position
        // against the walk.
        scene()->tweens().KillTarget(t);
        // With the default positions this is (0, -6.28, 3) + (-1, 0, 0.8) = (-1, -6.28, 3.8), and
        // the walk ends at (-6.36, -6.28, 3.8), so the depth gained by stepping aside is kept.
        const Vector3 from = walkInToPosition + leavingStepAside;
        t->SetPosition(from);
        SetWorldEuler(*t, kWalkingEuler);
        if (Animator* animator = leavingModel->GetComponent<Animator>()) animator->Play("Walk");
        const Vector3 to(walkOutToPosition.x, from.y, from.z);
        StartRoutine(WalkLeavingClientOut(from, to));
        return;
    }

    if (thisT) {
        thisT->SetPosition(walkInToPosition);
        SetWorldEuler(*thisT, kWalkingEuler);
    }
    if (charAnim) charAnim->Play("Walk");
    StartRoutine(MovePlayerOverTime(walkInToPosition, walkOutToPosition, ClientStates::WalkOut));
}

void CustomerController::ShowLeavingClient(SceneObject& finished) {
    DropLeavingClient();
    if (!finished.activeInHierarchy()) return;
    Transform* parent = finished.transform()->parent();
    leavingModel = scene()->Instantiate(finished, parent);
    leavingModel->name = finished.name + " leaving";
    SetWorldEuler(*leavingModel->transform(), kFacingPlayerEuler);
    leavingWalks = false;
    scene()
        ->tweens()
        .Move(leavingModel->transform(), walkInToPosition + leavingStepAside, kStepAsideSeconds)
        .SetEase(Ease::OutSine)
        .SetOwner(this);
}

void CustomerController::DropLeavingClient() {
    if (leavingModel) scene()->Destroy(leavingModel);
    leavingModel = nullptr;
    leavingWalks = false;
}

Routine CustomerController::WalkLeavingClientOut(Vector3 from, Vector3 to) {
    // Kept across frames: a handle, so that another customer made where this one was freed is not
    // walked out in its place.
    const Ref<SceneObject> walker(leavingModel);
    float elapsed = 0.0f;
    while (elapsed < kWalkSeconds) {
        SceneObject* w = walker.Get();
        if (!w || w != leavingModel) co_return;
        w->transform()->SetPosition(from + (to - from) * (elapsed / kWalkSeconds));
        elapsed += Time::deltaTime;
        co_await NextFrame();
    }
    if (SceneObject* w = walker.Get(); w && w == leavingModel) {
        w->transform()->SetPosition(to);
        DropLeavingClient();
    }
}

bool CustomerController::ReceiveMessage(std::string_view method) {
    if (method == "GetNewClient") {
        GetNewClient();
        return true;
    }
    if (method == "HandleEndGameResult") {
        HandleEndGameResult();
        return true;
    }
    if (method == "CharacterLeave") {
        CharacterLeave();
        return true;
    }
    return false;
}

void CustomerController::RemapReferences(const CloneMap& map) {
    for (Ref<Client>& client : clientList) client.Remap(map);
    charAnim = map.Remap(charAnim);
    thisT = map.Remap(thisT);
    leavingModel = nullptr;
    leavingWalks = false;
}

const char* ClientStateName(CustomerController::ClientStates state) {
    using S = CustomerController::ClientStates;
    switch (state) {
        case S::WalkIn:
            return "WalkIn";
        case S::Wave:
            return "Wave";
        case S::Conversation:
            return "Conversation";
        case S::Idle:
            return "Idle";
        case S::Pickup:
            return "Pickup";
        case S::YesGesture:
            return "YesGesture";
        case S::Victory:
            return "Victory";
        case S::Lose:
            return "Lose";
        case S::WalkOut:
            return "WalkOut";
    }
    return "WalkIn";
}
