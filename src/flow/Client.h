#pragma once
// One character model of the shop's customers: shows a face for the customer's mood and its own
// body texture, and passes two moments of its animation on to the bus (the request has been told;
// the customer turns to leave). The animation's events reach it by name through ReceiveMessage.
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Texture.h"

class Client : public ComponentBase<Client> {
  public:
    enum class ClientExpression { Sad = 0, OK = 1, Happy = 2 };

    /// Face textures indexed by ClientExpression: Sad, OK, Happy.
    std::vector<TexturePtr> faceExpressionList;
    MaterialPtr faceMaterial;
    MaterialPtr bodyMaterial;
    TexturePtr bodyTexture;

    /// Shows the face of `exp` and this model's own body texture. The body texture is put back on
    /// every call, so a body material shared between models still shows the current one's.
    void SetClientExpression(ClientExpression exp);
    /// The expression last set (OK until one is set).
    ClientExpression expression() const { return shownExpression; }

    // Animation events.
    /// The customer has finished stating the request.
    void ConversationEnd();
    /// The customer turns to leave.
    void CharacterLeave();

    bool ReceiveMessage(std::string_view method) override;

  private:
    ClientExpression shownExpression = ClientExpression::OK;
};

/// "Sad", "OK" or "Happy".
const char* ClientExpressionName(Client::ClientExpression exp);
