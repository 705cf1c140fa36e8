#pragma once
// The challenge panel's part of the interface (ChallengeScene.cpp): the ChallengeManager, the panel
// with its scrolled grid of level buttons, the unlock notice, and the pictures they show, all drawn
// in code.
#include <vector>

#include "engine/Texture.h"

class Scene;
class SceneObject;

namespace ChallengeArt {
/// Pixels per stitch in a challenge icon.
inline constexpr int kIconStitchPixels = 6;
/// A challenge level's item drawn from its own pattern: each stitch a square in the palette colour
/// of its colour number (from the level's colour list), empty cells transparent, the pattern
/// centred in a square texture. Rows run down the picture, columns to the right, as on the board.
TexturePtr DrawChallengeIcon(int challengeLevel);
/// One icon per challenge level.
std::vector<TexturePtr> ChallengeIcons();
}  // namespace ChallengeArt

/// Builds the panel and the notice on a canvas of their own under `game`, and a ChallengeManager
/// object wired to them. When the HUD exists its challenge button opens the panel and its
/// challengeManager reference points at the new manager.
void BuildChallengePanel(Scene& scene, SceneObject& game);
