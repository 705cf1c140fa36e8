/*
 * Shows a customer's mood by swapping the face texture, and turns messages named by string into
 * BusSystem calls.
 */
#include "flow/Client.h"

#include <cassert>

#include "core/BusSystem.h"

void Client::SetClientExpression(ClientExpression exp) {
    // The enumerator's value is the list index, so the textures must be stored in the enumerators'
    // order.
    const size_t index = static_cast<size_t>(exp);
    assert(index < faceExpressionList.size() && "a customer needs the Sad, OK and Happy faces");
    assert(faceMaterial && bodyMaterial && "a customer needs its face and body materials");
    shownExpression = exp;
    // Repeats the asserted conditions because asserts vanish under NDEBUG; shownExpression changes
    // even if no texture can be set.
    if (faceMaterial && index < faceExpressionList.size())
        faceMaterial->mainTexture = faceExpressionList[index];
    if (bodyMaterial) bodyMaterial->mainTexture = bodyTexture;
}

void Client::ConversationEnd() {
    BusSystem::CallClientRequestDone();
}

void Client::CharacterLeave() {
    BusSystem::CallClientLeave();
}

// Names must match exactly; false tells the caller that nothing was done.
bool Client::ReceiveMessage(std::string_view method) {
    if (method == "ConversationEnd") {
        ConversationEnd();
        return true;
    }
    if (method == "CharacterLeave") {
        CharacterLeave();
        return true;
    }
    return false;
}

const char* ClientExpressionName(Client::ClientExpression exp) {
    switch (exp) {
        case Client::ClientExpression::Sad:
            return "Sad";
        case Client::ClientExpression::OK:
            return "OK";
        case Client::ClientExpression::Happy:
            return "Happy";
    }
    // Reached by a value that matches no case.
    return "OK";
}
