#pragma once
// The level HUD and the end screens (HudScene.cpp): the UIManager with every element it drives, on
// canvases of their own, and the coin layer. Part of the interface.
#include <string>

class Scene;
class SceneObject;

/// Builds the HUD, end-of-item, gift-box, end-of-customer and bonus end screens, the request-icon
/// and coin templates and the bonus decoration, and wires them into a new UIManager object
/// "UIManager" under `game`. Reuses an `undoButton` that an earlier part built; creates one otherwise.
void BuildHud(Scene& scene, SceneObject& game);

/// A small plate at the top of the HUD that tells the player something about this run as a whole
/// in a few words (that it keeps no progress: "Not saved"): "noticeStrip" with its text
/// "noticeText", one line of at most about 400 units at the interface's text size. Call after
/// BuildGameScene; does nothing without the HUD. Called again, it shows the one plate with the new
/// text.
void BuildNotice(Scene& scene, const std::string& text);
/// Hides the strip BuildNotice made (nothing when there is none).
void HideNotice(Scene& scene);
