#pragma once
// The challenge panel: one button per challenge level ("LevelButton " + its number) in a scrolled
// grid, the notice that announces newly unlocked levels, and the rewarded unlock of one random
// locked level. The challenge list itself, its storage and the unlocks on finished customer levels
// belong to the game manager; starting a challenge level belongs to the HUD.
//
// Where the rules leave a gap:
// - Once no level is locked the panel hides its rewarded unlock control (challengeRewardedButton), so
//   no video is offered for nothing; a payout that still arrives then changes nothing.
// - Only the levels that have a challenge pattern and an icon get a button; a longer stored list
//   keeps its extra entries, which are never shown nor unlocked here.
// - Any negative entry counts as locked, for the look, the press and the rewarded unlock.
// - The notice is one object: newChallengeHolder and newPanel are the same, so that closing it
//   hides what the next unlock shows again.
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

class ChallengeButton;
class Image;
class ScrollView;
class SceneObject;
class UIRect;

class ChallengeManager : public ComponentBase<ChallengeManager> {
  public:
    ChallengeManager() = default;
    ChallengeManager(const ChallengeManager& other) = default;
    ~ChallengeManager() override;

    /// The challenge panel.
    Ref<SceneObject> challengeHolder;
    /// The button template (kept hidden; its copies are the panel's buttons).
    Ref<ChallengeButton> challengeButton;
    /// Parent of the buttons, the scrolled content: child i is the button of challenge level i.
    Ref<UIRect> buttonHolder;
    /// Icon of each challenge level's item, by challenge level.
    std::vector<TexturePtr> itemSprites;
    /// The notice of newly unlocked levels, with their icons.
    Ref<SceneObject> newChallengeHolder;
    Ref<Image> newItem1Image;
    Ref<Image> newItem2Image;
    /// Hidden when the notice is closed and when the panel opens.
    Ref<SceneObject> newPanel;
    /// The scroll view around buttonHolder.
    Ref<ScrollView> gridScroll;
    /// First level of the most recent unlock notice.
    int lastNewIndex = 0;
    /// The rewarded unlock control, shown while some level is locked.
    Ref<SceneObject> challengeRewardedButton;

    /// Opens the panel; with fromNew also scrolls to the newest unlocked level.
    void OpenChallenges(bool fromNew);
    void CloseChallenges();
    /// Closes the unlock notice.
    void CloseNewPanel();
    /// Scrolls to the button of a level, logs its name and plays its highlight.
    void OpenAtPosition(int index);
    /// OnRewardedUnlockChallenge: unlocks a random locked level and stores the list.
    void ClaimRewardedChallenge();
    /// OnUnlockNewLevels: shows the notice with the icons of the one or two new levels.
    void HandleUnlockNewLevels(const std::vector<int>& unlockedLevels);
    /// OnClickChallengeButton: a level is being started; the panel closes.
    void HandleClickChallengeButton(int level);

    /// Shows or hides the colour-assist symbols of the buttons as the setting says.
    void RefreshSymbols();

    /// Some shown level is locked.
    bool HasLockedLevel() const;
    /// The button of a level; null when it has none.
    ChallengeButton* ButtonOf(int level) const;
    /// How many levels get a button.
    int ShownLevelCount() const;

    void OnEnable() override;
    void Start() override;

  private:
    void BuildButtons();
    void UpdateRewardedControl();
    static void SetShown(SceneObject* object, bool shown);
};
