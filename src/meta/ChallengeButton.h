#pragma once
// One button of the challenge panel: the frame, the level's item icon, the new and completed badges
// and the best score, drawn from the level's entry in the game manager's challenge list
// (negative: locked; 0: unlocked, never scored; 1..99: best percent; 100: completed). Pressing an
// unlocked button asks for the level to be played (OnClickChallengeButton); a locked one does
// nothing. With colour assist on, an unlocked level's icon also shows its yarns' symbols.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

class Image;
class SymbolStrip;
class Text;

class ChallengeButton : public ComponentBase<ChallengeButton> {
  public:
    /// The challenge level this button stands for.
    int levelNumber = 0;
    Ref<Image> bgImage;
    Ref<Image> itemImage;
    Ref<Image> completedImage;
    Ref<Image> newImage;
    Ref<Text> progressText;
    /// The colour-assist badges of the level's yarns, shown on unlocked levels (may be absent).
    SymbolStrip* symbolStrip = nullptr;
    /// The icon shown in itemImage.
    TexturePtr itemSprite;
    TexturePtr completedSprite;
    TexturePtr unlockedSprite;
    TexturePtr lockedSprite;

    /// The entry of a level as the panel reads it; an index outside the list reads as locked.
    static int EntryOf(int level);

    void Init(int _levelNr, TexturePtr _itemSprite);
    /// Shows the look of the level's entry now.
    void Refresh();
    /// Bound to the button's press: asks for the level when it is unlocked.
    void StartLevel();

    void RemapReferences(const CloneMap& map) override;
};
