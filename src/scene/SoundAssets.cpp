#include "scene/SoundAssets.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace SoundAssets {
namespace {

constexpr double kTwoPi = 6.283185307179586;

double MidiToHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Partial {
    double ratio;      // of the note's frequency
    double amplitude;  // relative
    double decay;      // seconds to fall to 1/e
};

// A struck or plucked note: decaying sine partials with a short attack, added into the buffer at
// `start` seconds. With wrap, what runs past the end comes in again at the start (for loops). A bend
// glides the pitch by that fraction over the note's first 80 ms. The buffer holds `rate` samples a
// second.
void AddNote(std::vector<float>& buffer, double start, double hz, double amplitude,
             const std::vector<Partial>& partials, double length, double attack = 0.004, bool wrap = false,
             double bend = 0.0, double rate = kSampleRate) {
    const long n = static_cast<long>(buffer.size());
    const long first = static_cast<long>(std::lround(start * rate));
    const long count = static_cast<long>(length * rate);
    // Each partial is a rotating, shrinking phasor: one complex multiplication per sample.
    struct Phasor {
        double re, im, stepRe, stepIm, ratio, decay;
    };
    std::vector<Phasor> phasors;
    for (const Partial& p : partials) {
        const double w = kTwoPi * hz * p.ratio / rate;
        const double r = std::exp(-1.0 / (p.decay * rate));
        phasors.push_back({p.amplitude, 0.0, r * std::cos(w), r * std::sin(w), p.ratio, r});
    }
    for (long i = 0; i < count; ++i) {
        long at = first + i;
        if (at >= n) {
            if (!wrap) break;
            at %= n;
        }
        const double t = static_cast<double>(i) / rate;
        if (bend != 0.0 && i % 64 == 0) {
            // Re-aim the phasors at the bent pitch every 64 samples.
            const double f = hz * (1.0 + bend * std::min(t / 0.08, 1.0));
            for (Phasor& p : phasors) {
                const double w = kTwoPi * f * p.ratio / rate;
                p.stepRe = p.decay * std::cos(w);
                p.stepIm = p.decay * std::sin(w);
            }
        }
        const double env = std::min(t / attack, 1.0);
        // A short fade at the very end keeps a cut note from clicking.
        const double tail = std::min((length - t) / 0.01, 1.0);
        double s = 0.0, left = 0.0;
        for (Phasor& p : phasors) {
            s += p.im;
            left += std::fabs(p.re) + std::fabs(p.im);
            const double re = p.re * p.stepRe - p.im * p.stepIm;
            p.im = p.re * p.stepIm + p.im * p.stepRe;
            p.re = re;
        }
        buffer[static_cast<size_t>(at)] += static_cast<float>(amplitude * env * tail * s);
        if (left < 1e-5) break;  // died away
    }
}

void Normalise(std::vector<float>& buffer, float peak) {
    float most = 0.0f;
    for (float s : buffer) most = std::max(most, std::fabs(s));
    if (most <= 0.0f) return;
    const float k = peak / most;
    for (float& s : buffer) s *= k;
}

std::vector<float> Silence(double seconds, double rate = kSampleRate) {
    return std::vector<float>(static_cast<size_t>(seconds * rate), 0.0f);
}

std::vector<float> Finish(std::vector<float>& buffer, float peak) {
    Normalise(buffer, peak);
    return std::move(buffer);
}

const std::vector<Partial> kPluck = {{1.0, 1.0, 0.06}, {2.0, 0.35, 0.035}, {3.0, 0.12, 0.02}};
const std::vector<Partial> kMutedPluck = {{1.0, 1.0, 0.07}, {1.06, 0.5, 0.05}, {2.0, 0.15, 0.03}};
const std::vector<Partial> kChime = {{1.0, 1.0, 0.35}, {2.76, 0.18, 0.12}, {5.4, 0.06, 0.05}};
const std::vector<Partial> kBell = {{0.5, 0.35, 0.9},  {1.0, 1.0, 0.6},  {1.25, 0.3, 0.4},
                                    {1.5, 0.25, 0.35}, {2.0, 0.3, 0.25}, {3.0, 0.1, 0.12}};
const std::vector<Partial> kCoin = {{1.0, 1.0, 0.12}, {3.0, 0.25, 0.05}, {5.0, 0.08, 0.03}};

std::vector<float> CorrectStitch() {
    auto b = Silence(0.16);
    AddNote(b, 0.0, MidiToHz(76), 1.0, kPluck, 0.16);  // E5
    return Finish(b, 0.5f);
}

std::vector<float> WrongStitch() {
    auto b = Silence(0.2);
    AddNote(b, 0.0, MidiToHz(57), 1.0, kMutedPluck, 0.2, 0.004, false, -0.08);  // A3, sagging
    return Finish(b, 0.5f);
}

std::vector<float> ButtonPop() {
    // A sine whose pitch drops fast: a soft "pop".
    auto b = Silence(0.09);
    double phase = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double f = 350.0 + 550.0 * std::exp(-t / 0.015);
        phase += kTwoPi * f / kSampleRate;
        const double env = std::min(t / 0.002, 1.0) * std::exp(-t / 0.025);
        const double tail = std::min((0.09 - t) / 0.01, 1.0);
        b[i] = static_cast<float>(env * tail * std::sin(phase));
    }
    return Finish(b, 0.6f);
}

std::vector<float> ObjectiveChime() {
    auto b = Silence(1.1);
    const int notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i)
        AddNote(b, 0.09 * i, MidiToHz(notes[i]), 1.0 - 0.1 * i, kChime, 1.1 - 0.09 * i);
    return Finish(b, 0.6f);
}

std::vector<float> EndBells() {
    auto b = Silence(1.8);
    AddNote(b, 0.0, MidiToHz(79), 1.0, kBell, 1.8, 0.002);    // G5
    AddNote(b, 0.18, MidiToHz(84), 0.8, kBell, 1.62, 0.002);  // C6
    return Finish(b, 0.65f);
}

std::vector<float> BonusCoin() {
    auto b = Silence(0.4);
    AddNote(b, 0.0, MidiToHz(83), 0.8, kCoin, 0.08);   // B5
    AddNote(b, 0.07, MidiToHz(88), 1.0, kCoin, 0.33);  // E6
    return Finish(b, 0.45f);
}

// Each effect is synthesised when a port first plays it (the recorder never does).
std::vector<AudioClipPtr> BuildEffects() {
    auto later = [](const char* name, std::vector<float> (*make)()) {
        return AudioClip::Deferred(name, make, kSampleRate);
    };
    return {
        later("stitch", &CorrectStitch), later("button", &ButtonPop), later("unlockChime", &ObjectiveChime),
        later("endBells", &EndBells),    later("coin", &BonusCoin),   later("stitchWrong", &WrongStitch)};
}

// The loop: 8 bars of 4 beats at 100 beats a minute, two bars per chord. Its highest partial is
// under 3.2 kHz, so half the effects' rate carries all of it, in half the memory and half the
// synthesis (the output's resampler brings it to the device's rate).
constexpr int kMusicRate = kSampleRate / 2;

std::vector<float> BuildMusic() {
    constexpr double beat = 0.6;
    constexpr int bars = 8;
    constexpr double rate = kMusicRate;
    auto b = Silence(bars * 4 * beat, rate);

    struct Chord {
        int root;  // MIDI note of the root in the bass octave
        int third;
        int fifth;
    };
    const Chord chords[4] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};  // C Am F G
    const std::vector<Partial> soft = {{1.0, 1.0, 0.5}, {2.0, 0.2, 0.25}};
    const std::vector<Partial> arp = {{1.0, 1.0, 0.3}, {2.0, 0.25, 0.15}, {3.0, 0.05, 0.08}};
    const std::vector<Partial> lead = {{1.0, 1.0, 0.9}, {2.0, 0.18, 0.4}, {3.0, 0.06, 0.2}};

    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[bar / 2];
        const double at = bar * 4 * beat;
        // Bass on beats 1 and 3.
        AddNote(b, at, MidiToHz(c.root), 0.9, soft, 2.0 * beat + 0.4, 0.01, true, 0.0, rate);
        AddNote(b, at + 2 * beat, MidiToHz(c.root + (bar % 2 ? 7 : 0)), 0.7, soft, 2.0 * beat + 0.4, 0.01,
                true, 0.0, rate);
        // Eighth-note arpeggio an octave up: root, fifth, octave, third, fifth, octave, third, fifth.
        const int pattern[8] = {c.root,  c.fifth,     c.root + 12,  c.third + 12,
                                c.fifth, c.root + 12, c.third + 12, c.fifth + 12};
        for (int e = 0; e < 8; ++e)
            AddNote(b, at + e * beat / 2, MidiToHz(pattern[e] + 12), 0.35, arp, 0.8, 0.006, true, 0.0, rate);
    }

    // The tune: (beat, MIDI note, length in beats).
    struct Tone {
        double at;
        int midi;
        double beats;
    };
    const Tone tune[] = {
        {0, 76, 1},  {1, 79, 1},  {2, 81, 1},  {3, 79, 1},  {4, 76, 2},  {6, 74, 1},  {7, 72, 1},   // C
        {8, 72, 1},  {9, 76, 1},  {10, 81, 2}, {12, 79, 1}, {13, 76, 1}, {14, 72, 2},               // Am
        {16, 81, 1}, {17, 79, 1}, {18, 77, 1}, {19, 81, 1}, {20, 84, 2}, {22, 81, 2},               // F
        {24, 83, 1}, {25, 81, 1}, {26, 79, 1}, {27, 77, 1}, {28, 76, 1}, {29, 74, 1}, {30, 74, 2},  // G
    };
    for (const Tone& t : tune)
        AddNote(b, t.at * beat, MidiToHz(t.midi), 0.55, lead, t.beats * beat + 0.5, 0.02, true, 0.0, rate);

    Normalise(b, 0.4f);
    return b;
}

}  // namespace

const std::vector<AudioClipPtr>& Effects() {
    static const std::vector<AudioClipPtr> effects = BuildEffects();
    return effects;
}

AudioClipPtr MusicLoop() {
    static const AudioClipPtr music = AudioClip::Deferred("musicLoop", &BuildMusic, kMusicRate);
    return music;
}

}  // namespace SoundAssets
