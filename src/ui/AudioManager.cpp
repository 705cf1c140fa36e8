/*
 * Maps three bus events to effect numbers and plays them through PlayEffect, which checks source,
 * index and clip before each one-shot. PlayStitchSound also asks GameManager for the level kind to
 * choose between coin and stitch sounds. PlayEndSong is not subscribed here and depends on a
 * caller for its value.
 */
#include "ui/AudioManager.h"

#include <string>

#include "core/BusSystem.h"
#include "engine/Log.h"
#include "flow/GameManager.h"
#include "ports/AudioSource.h"

void AudioManager::OnEnable() {
    subs.Add(BusSystem::OnKnitPlaced, this, &AudioManager::PlayStitchSound);
    subs.Add(BusSystem::OnButtonClickSound, this, &AudioManager::PlayButtonSound);
    subs.Add(BusSystem::OnUnlockItemAudio, this, &AudioManager::PlayObjectiveCompleteSong);
}

void AudioManager::RemapReferences(const CloneMap& map) {
    source = map.Remap(source);
}

void AudioManager::PlayStitchSound(bool isCorrect) {
    // A bonus level may be pending while a challenge is played: the challenge decides.
    const GameManager& game = *GameManager::Instance();
    if (game.isBonusLevel && !game.isChallengeLevel) {
        PlayBonusMoney();
        return;
    }
    PlayEffect(isCorrect ? kStitchCorrect : kStitchWrong);
}

void AudioManager::PlayButtonSound() {
    PlayEffect(kButton);
}

void AudioManager::PlayObjectiveCompleteSong() {
    PlayEffect(kObjectiveComplete);
}

void AudioManager::PlayBonusMoney() {
    PlayEffect(kBonusMoney);
}

void AudioManager::PlayEndSong(float value) {
    if (value >= kEndSongThreshold) PlayEffect(kEndSong);
}

void AudioManager::PlayEffect(int index) {
    // The range tests come first so that effects[index] is never read out of bounds; an empty clip
    // within range counts as unknown too.
    const bool known = index >= 0 && index < static_cast<int>(effects.size()) && effects[index];
    if (!source || !known) {
        // A scene without its source or clips stays silent; say so once.
        if (!warned) {
            LogWarning("AudioManager has no " +
                       std::string(source ? "clip for effect " + std::to_string(index) : "audio source") +
                       ": sound effects stay silent");
            // One flag covers every cause, so after the first warning a different missing clip
            // goes unreported.
            warned = true;
        }
        return;
    }
    source->PlayOneShot(effects[index], index);
}
