#pragma once
// The shop's customers: where they walk, their shared animator controller and their face and body
// textures, shared by the customers' scene part and the tests.
#include "engine/Animator.h"
#include "engine/Math.h"
#include "engine/Texture.h"
#include "flow/Client.h"

namespace CustomerLayout {

/// The walks run along x behind the far side of the table (its top at y = 0, far edge at z = 4.8),
/// in front of the menu view, which looks across the table towards +z. The menu view shows about
/// x -1.7..1.7 at this depth (the scene's +x on the left of the screen), so a customer appears
/// from the left edge of the screen, stops in the middle and leaves at the right edge. A model's
/// origin is at its hips; everything below the table top is hidden by the table.
inline const Vector3 kWalkInFrom(3.0f, 0.0f, 5.4f);
inline const Vector3 kTableSpot(0.0f, 0.0f, 5.4f);
inline const Vector3 kWalkOutTo(-3.0f, 0.0f, 5.4f);

/// How long after its event's trigger each clip tells the flow to go on: the talk after the wave
/// ends (ConversationEnd), the walk-off in each reaction (CharacterLeave).
inline constexpr float kWaveSeconds = 1.0f;
inline constexpr float kConversationEndAt = 0.05f;
inline constexpr float kReactionSeconds = 1.3f;
inline constexpr float kCharacterLeaveAt = 1.0f;

/// Number of customer models in the scene.
inline constexpr int kCustomerCount = 5;

}  // namespace CustomerLayout

/// The one animator controller of every customer model: the states "Idle", "Walk" (played
/// directly), "Wave", "Talk" and the reactions "Lose", "Win", "Yes"; the triggers "Wave", "Lose",
/// "Win" and "Yes". "Wave" plays once and goes on to "Talk", whose event calls ConversationEnd; each
/// reaction's event calls CharacterLeave. A model that is walking ignores a reaction trigger (it
/// is someone else's result).
AnimatorControllerPtr BuildCustomerAnimator();

/// A head texture for the sphere of Primitives::Sphere (u around from +x through +z, v from the
/// bottom): skin all over, eyes and mouth for `exp` on the side facing +z. `variant` picks the
/// model's extras (glasses, freckles, moustache).
TexturePtr BuildFaceTexture(Client::ClientExpression exp, Color skin, int variant);
/// The side of a sweater's texture in texels.
constexpr int kBodyTexturePixels = 64;
/// A knitted sweater: base colour, a band pattern in the second colour (`variant` picks stripes,
/// zigzag or diamonds) and a fine V-stitch grain.
TexturePtr BuildBodyTexture(Color base, Color band, int variant);
