#pragma once
// The game's sounds, synthesised in code (mono, 16-bit, 44.1 kHz): the six effects of the
// AudioManager's list and the background music loop. Built once per process and shared (clips are
// immutable).
//
// Effects, by number:
//   0 a correct stitch: a soft, high pluck
//   1 a button: a short pop
//   2 the next item unlocked: a rising chime arpeggio
//   3 a passed result: two bells
//   4 a stitch in a bonus level: a coin's two-note ding
//   5 a wrong stitch: a low, muted pluck
// The loop: a gentle tune in C major (C, Am, F, G), about 19 seconds, that joins its own start
// without a seam.
#include <vector>

#include "ports/AudioPort.h"

namespace SoundAssets {

constexpr int kEffectCount = 6;
constexpr int kSampleRate = 44100;

/// The six effects; index = effect number. Deferred clips, like the loop.
const std::vector<AudioClipPtr>& Effects();
/// A deferred clip: its samples are synthesised when a port first plays them (Ready()).
AudioClipPtr MusicLoop();

}  // namespace SoundAssets
