/*
 * Fills a grid with one button per challenge level and keeps the buttons, the unlock notice and
 * the rewarded control in step with the game manager's challenge list. Start builds the buttons
 * once; later events and panel calls change an entry or the visibility, and a button shows a
 * changed entry only after its Refresh. OpenAtPosition takes a level number as a child index, so
 * the children must stay in the order in which BuildButtons made them.
 */
#include "meta/ChallengeManager.h"

#include <algorithm>
#include <string>

#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIRect.h"
#include "flow/GameManager.h"
#include "meta/ChallengeButton.h"
#include "ui/SymbolStrip.h"

namespace {

constexpr const char* kHighlightState = "ChallengeAnim";

GameManager& Game() {
    return *GameManager::Instance();
}

}  // namespace

// The bus would otherwise keep handlers that point at a destroyed panel.
ChallengeManager::~ChallengeManager() {
    BusSystem::UnsubscribeAll(this);
}

void ChallengeManager::OnEnable() {
    subs.Add(BusSystem::OnClickChallengeButton, this, &ChallengeManager::HandleClickChallengeButton);
    subs.Add(BusSystem::OnUnlockNewLevels, this, &ChallengeManager::HandleUnlockNewLevels);
    subs.Add(BusSystem::OnRewardedUnlockChallenge, this, &ChallengeManager::ClaimRewardedChallenge);
}

void ChallengeManager::Start() {
    SetShown(newChallengeHolder, false);
    BuildButtons();
    UpdateRewardedControl();
}

// The smallest of the three sizes wins: 20 entries, 18 patterns and 15 icons give 15 levels.
// Callers rely on this bound when they index challengeLevels and itemSprites without a check of
// their own.
int ChallengeManager::ShownLevelCount() const {
    const size_t entries = Game().challengeLevels.size();
    const size_t patterns = PatternManager::challengeLevelsPatternList.size();
    return static_cast<int>(std::min({entries, patterns, itemSprites.size()}));
}

void ChallengeManager::BuildButtons() {
    if (!challengeButton || !buttonHolder) {
        LogError("The challenge panel has no button template or no button holder; it lists nothing");
        return;
    }
    const int count = ShownLevelCount();
    for (int i = 0; i < count; ++i) {
        // The copy takes the template's number, icon and look, so child i is level i.
        challengeButton->levelNumber = i;
        challengeButton->itemSprite = itemSprites[static_cast<size_t>(i)];
        // The template is redrawn before it is copied, so each copy starts out with the look of
        // its own level.
        challengeButton->Refresh();
        SceneObject* copy = scene()->Instantiate(*challengeButton->sceneObject(), buttonHolder->transform());
        copy->name = "LevelButton " + std::to_string(i);
    }
}

void ChallengeManager::OpenChallenges(bool fromNew) {
    SetShown(challengeHolder, true);
    SetShown(newPanel, false);
    // Entries may have changed while the panel was closed, so every button reads its own again.
    if (buttonHolder) {
        SceneObject* holder = buttonHolder->sceneObject();
        for (int i = 0; i < holder->childCount(); ++i)
            if (auto* button = holder->GetChild(i)->GetComponent<ChallengeButton>()) button->Refresh();
    }
    UpdateRewardedControl();
    if (fromNew) OpenAtPosition(lastNewIndex);
}

void ChallengeManager::CloseChallenges() {
    SetShown(challengeHolder, false);
}

void ChallengeManager::CloseNewPanel() {
    SetShown(newPanel, false);
}

// An index without a child is ignored. This matters for a level from an unlock notice, which may
// lie beyond the levels that got a button.
void ChallengeManager::OpenAtPosition(int index) {
    if (!buttonHolder) return;
    SceneObject* holder = buttonHolder->sceneObject();
    if (index < 0 || index >= holder->childCount()) return;
    SceneObject* child = holder->GetChild(index);
    if (gridScroll) gridScroll->CenterOnChild(child->GetComponent<UIRect>());
    LogInfo(child->name);
    if (auto* highlight = child->GetComponentInChildren<Animator>(true)) highlight->Play(kHighlightState);
}

// Two levels fill both icons; with any other count only the first level is shown and the second
// icon is hidden. An empty list leaves the notice and lastNewIndex as they were.
void ChallengeManager::HandleUnlockNewLevels(const std::vector<int>& unlockedLevels) {
    if (unlockedLevels.empty()) return;
    // A level without an icon yields null instead of reading past the list.
    auto sprite = [this](int level) -> TexturePtr {
        if (level < 0 || level >= static_cast<int>(itemSprites.size())) return nullptr;
        return itemSprites[static_cast<size_t>(level)];
    };
    SetShown(newChallengeHolder, true);
    if (newItem1Image) newItem1Image->sceneObject()->SetActive(true);
    if (unlockedLevels.size() == 2) {
        if (newItem2Image) newItem2Image->sceneObject()->SetActive(true);
        if (newItem1Image) newItem1Image->sprite = sprite(unlockedLevels[0]);
        if (newItem2Image) newItem2Image->sprite = sprite(unlockedLevels[1]);
    } else {
        if (newItem2Image) newItem2Image->sceneObject()->SetActive(false);
        if (newItem1Image) newItem1Image->sprite = sprite(unlockedLevels[0]);
    }
    // OpenChallenges(true) scrolls here later, so with levels 4 and 7 the panel opens at 4.
    lastNewIndex = unlockedLevels[0];
}

bool ChallengeManager::HasLockedLevel() const {
    const std::vector<int>& levels = Game().challengeLevels;
    const int count = ShownLevelCount();
    for (int i = 0; i < count; ++i)
        if (levels[static_cast<size_t>(i)] < 0) return true;
    return false;
}

// Collects the locked levels first and draws from that list, so each has the same chance and one
// draw is enough. With entries 40, -1, 0, -1 the list is 1, 3, and a draw of 1 unlocks level 3.
void ChallengeManager::ClaimRewardedChallenge() {
    GameManager& game = Game();
    std::vector<int> locked;
    const int count = ShownLevelCount();
    for (int i = 0; i < count; ++i)
        if (game.challengeLevels[static_cast<size_t>(i)] < 0) locked.push_back(i);
    // Nothing left to unlock (the control is hidden then): the list stays as it is.
    if (locked.empty()) return;

    const int level = locked[static_cast<size_t>(Random::Range(0, static_cast<int>(locked.size())))];
    // Zero means unlocked but never scored. It has to be stored before the save, the button's
    // Refresh and UpdateRewardedControl, which all work from the list.
    game.challengeLevels[static_cast<size_t>(level)] = 0;
    OpenAtPosition(level);
    game.SaveChallengeProgress();
    if (ChallengeButton* button = ButtonOf(level)) button->Refresh();
    UpdateRewardedControl();
}

void ChallengeManager::HandleClickChallengeButton(int) {
    CloseChallenges();
}

// Searches by levelNumber rather than by child position, and passes over children that carry no
// button.
ChallengeButton* ChallengeManager::ButtonOf(int level) const {
    if (!buttonHolder) return nullptr;
    SceneObject* holder = buttonHolder->sceneObject();
    for (int i = 0; i < holder->childCount(); ++i) {
        auto* button = holder->GetChild(i)->GetComponent<ChallengeButton>();
        if (button && button->levelNumber == level) return button;
    }
    return nullptr;
}

void ChallengeManager::UpdateRewardedControl() {
    SetShown(challengeRewardedButton, HasLockedLevel());
}

void ChallengeManager::SetShown(SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Hands the setting to the strips alone, without redrawing the buttons; a button without a strip
// is passed over.
void ChallengeManager::RefreshSymbols() {
    if (!buttonHolder) return;
    const bool on = GameManager::Instance()->colorAssist;
    SceneObject* holder = buttonHolder->sceneObject();
    for (int i = 0; i < holder->childCount(); ++i)
        if (auto* button = holder->GetChild(i)->GetComponent<ChallengeButton>())
            if (button->symbolStrip) button->symbolStrip->Show(on);
}
