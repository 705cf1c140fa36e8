/*
 * Shows one challenge level as locked, open or completed, and starts it on request. Init stores
 * the level and its picture and calls Refresh, which draws the level's entry in
 * GameManager::challengeLevels; the entry is not watched, so Refresh has to be called again after
 * it changes. StartLevel reads the entry anew, so it goes by the current state and not by what is
 * drawn.
 */
#include "meta/ChallengeButton.h"

#include <string>
#include <vector>

#include "content/PatternManager.h"
#include "core/BusSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "ui/SymbolStrip.h"

namespace {

constexpr int kLocked = -1;
constexpr int kCompleted = 100;

void SetShown(Image* image, bool shown) {
    if (image) image->SetEnabled(shown);
}

}  // namespace

// A level without an entry reads as locked, so the callers need no range check of their own.
int ChallengeButton::EntryOf(int level) {
    const std::vector<int>& levels = GameManager::Instance()->challengeLevels;
    if (level < 0 || level >= static_cast<int>(levels.size())) return kLocked;
    return levels[static_cast<size_t>(level)];
}

void ChallengeButton::Init(int _levelNr, TexturePtr _itemSprite) {
    levelNumber = _levelNr;
    itemSprite = std::move(_itemSprite);
    Refresh();
}

void ChallengeButton::Refresh() {
    const int value = EntryOf(levelNumber);
    // Any negative entry is a locked level, as the unlocking treats it.
    if (symbolStrip) {
        const auto& palettes = PatternManager::challengePatternColors;
        // Checked apart from the entry, as the palettes are a separate list whose length may
        // differ.
        const bool known = levelNumber >= 0 && levelNumber < static_cast<int>(palettes.size());
        symbolStrip->SetPalette(value >= 0 && known ? palettes[static_cast<size_t>(levelNumber)]
                                                    : std::vector<int>{});
    }
    if (value < 0) {
        SetShown(completedImage, false);
        SetShown(newImage, false);
        SetShown(itemImage, false);
        if (bgImage) bgImage->sprite = lockedSprite;
        if (progressText) progressText->SetEnabled(false);
        return;
    }
    if (itemImage) {
        itemImage->SetEnabled(true);
        itemImage->sprite = itemSprite;
    }
    // An entry of 99 still shows its percentage, and 0 shows the new mark together with "0%".
    if (value == kCompleted) {
        SetShown(completedImage, true);
        SetShown(newImage, false);
        if (bgImage) bgImage->sprite = completedSprite;
        if (progressText) progressText->SetEnabled(false);
        return;
    }
    SetShown(newImage, value == 0);
    SetShown(completedImage, false);
    if (bgImage) bgImage->sprite = unlockedSprite;
    if (progressText) {
        progressText->SetEnabled(true);
        progressText->text = std::to_string(value) + "%";
    }
}

void ChallengeButton::StartLevel() {
    if (EntryOf(levelNumber) < 0) return;
    BusSystem::CallClickChallengeButton(levelNumber);
}

// Points a cloned button at its own images, text and strip instead of those of the original.
void ChallengeButton::RemapReferences(const CloneMap& map) {
    bgImage.Remap(map);
    itemImage.Remap(map);
    completedImage.Remap(map);
    newImage.Remap(map);
    progressText.Remap(map);
    symbolStrip = map.Remap(symbolStrip);
}
