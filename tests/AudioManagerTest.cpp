// Sound: the recording audio port and the audio source, the effect chosen for each stitch and event,
// the synthesised clips, and the sound objects of the game scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "KnitFixture.h"
#include "core/BusSystem.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "flow/GameManager.h"
#include "ports/AudioPort.h"
#include "ports/AudioSource.h"
#include "ports/LocalAudio.h"
#include "ports/OutputEvents.h"
#include "scene/SoundAssets.h"
#include "ui/AudioManager.h"

namespace {

// A named clip of a few samples.
AudioClipPtr Clip(const char* name) {
    return AudioClip::FromFloat(name, {0.0f, 0.5f, -0.5f, 0.0f});
}

// Installs a fresh recording port for a test and puts the default one back afterwards.
class AudioTest : public ::testing::Test {
  protected:
    // The bus is static, so handlers left by an earlier test are dropped first. The raw pointer is
    // taken before the move, because the unique_ptr is empty afterwards.
    void SetUp() override {
        BusSystem::ClearAll();
        auto port = std::make_unique<LocalAudio>();
        audio = port.get();
        SetAudio(std::move(port));
    }
    void TearDown() override {
        BusSystem::ClearAll();
        SetAudio(nullptr);
    }
    LocalAudio* audio = nullptr;
};

// The port and the source ---------------------------------------------------------------------------

TEST_F(AudioTest, OneShotsAreReportedWithTheirEffectNumberOnlyWhenTheyWouldBeHeard) {
    OutputCapture output;
    Scene scene;
    auto* source = scene.CreateObject("src")->AddComponent<AudioSource>();
    source->PlayOneShot(Clip("a"), 3);
    // This shot is audible but has no effect number, so it appears in the record and neither in
    // HeardEffects nor in the output.
    source->PlayOneShot(Clip("b"), kNoSoundIndex);  // not one of the game's effects: recorded only
    audio->SetListenerVolume(0.0f);
    source->PlayOneShot(Clip("c"), 4);  // the listener is muted
    audio->SetListenerVolume(1.0f);
    source->SetVolume(0.0f);
    source->PlayOneShot(Clip("d"), 5);  // the source is muted
    source->SetVolume(0.5f);
    // Zero is a real effect number and must be reported like the others. The source volume of 0.5
    // times the shot's own 0.5 gives the 0.25 checked below.
    source->PlayOneShot(Clip("e"), 0, 0.5f);

    // Muted shots are recorded too, marked as not audible, so the list holds five entries while
    // two are reported.
    ASSERT_EQ(audio->played().size(), 5u);
    EXPECT_FLOAT_EQ(audio->played()[0].volume, 1.0f);
    EXPECT_FALSE(audio->played()[2].audible);
    EXPECT_FALSE(audio->played()[3].audible);
    EXPECT_FLOAT_EQ(audio->played()[4].volume, 0.25f);
    EXPECT_EQ(audio->HeardEffects(), (std::vector<int>{3, 0}));
    const auto sounds = output.With("sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].dump(), R"({"sound":3})");
    EXPECT_EQ(sounds[1].dump(), R"({"sound":0})");
}

TEST_F(AudioTest, VolumesAreClampedToZeroToOne) {
    Scene scene;
    auto* source = scene.CreateObject("src")->AddComponent<AudioSource>();
    // NaN is listed because a clamp made of plain less-than and greater-than tests would let it
    // through: both comparisons are false for it. It has to come out as 0.
    const struct {
        float set;
        float expected;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {7.0f, 1.0f}, {NAN, 0.0f}};
    for (const auto& c : cases) {
        audio->SetListenerVolume(c.set);
        EXPECT_FLOAT_EQ(audio->ListenerVolume(), c.expected) << c.set;
        source->SetVolume(c.set);
        EXPECT_FLOAT_EQ(source->volume(), c.expected) << c.set;
        // The clamped value must reach the port as well, not just the source's own field.
        EXPECT_FLOAT_EQ(audio->SourceVolume(source->sourceId()), c.expected) << c.set;
    }
}

TEST_F(AudioTest, ALoopPlaysFromEnableUntilDisableAndADestroyedSourceIsForgotten) {
    Scene scene;
    SceneObject* object = scene.CreateObject("music");
    // Made inactive before the component is added, so that playOnAwake cannot start the source
    // before its clip and loop flag are set.
    object->SetActive(false);
    auto* loop = object->AddComponent<AudioSource>();
    loop->clip = Clip("tune");
    loop->loop = true;
    loop->playOnAwake = true;
    const int id = loop->sourceId();
    EXPECT_FALSE(audio->IsPlaying(id));

    object->SetActive(true);
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_TRUE(audio->IsLooping(id));
    EXPECT_EQ(audio->PlayingClip(id), loop->clip);
    EXPECT_TRUE(audio->IsAudible(id));
    loop->SetVolume(0.0f);
    EXPECT_TRUE(loop->isPlaying()) << "a silenced loop goes on";
    EXPECT_FALSE(audio->IsAudible(id));

    object->SetActive(false);
    EXPECT_FALSE(loop->isPlaying());
    // Enabling again starts the loop again without a call to Play.
    object->SetActive(true);
    EXPECT_TRUE(loop->isPlaying());

    scene.Destroy(object);
    // Destroy only marks the object; the source is released when the scene flushes.
    scene.FlushDestroyed();
    EXPECT_FALSE(audio->IsPlaying(id));
    // The source was last set to volume 0, so reading 1, the value given for an unknown id, shows
    // that its entry is gone.
    EXPECT_FLOAT_EQ(audio->SourceVolume(id), 1.0f) << "the port forgot the released source";
}

TEST_F(AudioTest, ACopiedSourceIsASourceOfItsOwn) {
    Scene scene;
    SceneObject* original = scene.CreateObject("src");
    auto* source = original->AddComponent<AudioSource>();
    source->SetVolume(0.4f);
    SceneObject* copy = scene.Instantiate(*original);
    auto* copied = copy->GetComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    // The port keeps its state by source id. With a shared id, changing the copy's volume would
    // change the original's too, which the last check rules out.
    EXPECT_NE(copied->sourceId(), source->sourceId());
    EXPECT_FLOAT_EQ(copied->volume(), 0.4f);
    copied->SetVolume(1.0f);
    EXPECT_FLOAT_EQ(audio->SourceVolume(source->sourceId()), 0.4f);
}

TEST_F(AudioTest, ALongRunKeepsOnlyItsRecentHistory) {
    Scene scene;
    auto* source = scene.CreateObject("src")->AddComponent<AudioSource>();
    const AudioClipPtr clip = Clip("tick");
    // Goes ten past the limit so that old entries have to be dropped. The lower bound of half the
    // limit leaves the port free to drop them in blocks rather than one at a time.
    for (size_t i = 0; i < LocalAudio::kMaxRecorded + 10; ++i) source->PlayOneShot(clip, 0);
    EXPECT_LE(audio->played().size(), LocalAudio::kMaxRecorded);
    EXPECT_GE(audio->played().size(), LocalAudio::kMaxRecorded / 2);
}

// The effect for each event ----------------------------------------------------------------------

class AudioManagerTest : public AudioTest {
  protected:
    // The base set-up comes first because it clears the bus; clearing it after the manager was
    // added would remove the handlers through which the manager hears events.
    void SetUp() override {
        AudioTest::SetUp();
        scene.MakeCurrent();
        game = scene.CreateObject("GameManager")->AddComponent<GameManager>();
        SceneObject* object = scene.CreateObject("AudioManager");
        manager = object->AddComponent<AudioManager>();
        manager->source = object->AddComponent<AudioSource>();
        // The position in this list is the effect number, so the clips must be added in order.
        for (int i = 0; i < SoundAssets::kEffectCount; ++i)
            manager->effects.push_back(Clip(("effect" + std::to_string(i)).c_str()));
    }
    // Declared before the scene, so it is constructed earlier and destroyed later than the objects
    // that use it.
    TempPrefs prefs;  // the game manager restores its progress from the store
    Scene scene;
    GameManager* game = nullptr;
    AudioManager* manager = nullptr;
};

// The challenge flag is looked at before the bonus flag. On a bonus level that is no challenge,
// right and wrong stitches both sound like money; in the other cases the correctness of the stitch
// decides.
TEST_F(AudioManagerTest, EachStitchPlaysTheSoundOfItsKind) {
    const struct {
        bool bonusLevel;
        bool challengeLevel;
        bool correct;
        int effect;
    } cases[] = {
        {false, false, true, AudioManager::kStitchCorrect},
        {false, false, false, AudioManager::kStitchWrong},
        {true, false, true, AudioManager::kBonusMoney},
        {true, false, false, AudioManager::kBonusMoney},
        {false, true, true, AudioManager::kStitchCorrect},
        {false, true, false, AudioManager::kStitchWrong},
        // A challenge played while a bonus level is pending sounds like a challenge.
        {true, true, true, AudioManager::kStitchCorrect},
        {true, true, false, AudioManager::kStitchWrong},
    };
    // The flags change while the same manager lives on, so it has to read them at each stitch
    // rather than keep a copy from its start.
    for (const auto& c : cases) {
        audio->ClearPlayed();
        game->isBonusLevel = c.bonusLevel;
        game->isChallengeLevel = c.challengeLevel;
        BusSystem::CallKnitPlaced(c.correct);
        EXPECT_EQ(audio->HeardEffects(), std::vector<int>{c.effect})
            << "bonus " << c.bonusLevel << " challenge " << c.challengeLevel << " correct " << c.correct;
        ASSERT_EQ(audio->played().size(), 1u);
        // Compares the clip pointer as well as the number, so a right number sent with the wrong
        // clip would fail.
        EXPECT_EQ(audio->played()[0].clip, manager->effects[c.effect]);
        EXPECT_EQ(audio->played()[0].source, manager->source->sourceId());
    }
}

TEST_F(AudioManagerTest, ButtonsUnlocksAndTheEndSongPlayTheirEffects) {
    BusSystem::CallButtonClickSound();
    BusSystem::CallUnlockItemAudio();
    manager->PlayBonusMoney();
    // Button click, unlock and bonus money, in the order they were called.
    EXPECT_EQ(audio->HeardEffects(), (std::vector<int>{1, 2, 4}));

    // The end song starts at 0.6 inclusive. The value 0.5999 makes sure the result is not rounded
    // up to the threshold first.
    const struct {
        float value;
        bool plays;
    } results[] = {{0.0f, false}, {0.59f, false}, {0.5999f, false},
                   {0.6f, true},  {0.87f, true},  {1.0f, true}};
    for (const auto& r : results) {
        audio->ClearPlayed();
        manager->PlayEndSong(r.value);
        EXPECT_EQ(audio->HeardEffects(), r.plays ? std::vector<int>{3} : std::vector<int>{}) << r.value;
    }
}

TEST_F(AudioManagerTest, EffectsOverlapAndADisabledManagerHearsNothing) {
    BusSystem::CallKnitPlaced(true);
    BusSystem::CallKnitPlaced(false);
    BusSystem::CallButtonClickSound();
    // Three effects started within the same frame are each heard; a later one does not cut off or
    // replace an earlier one.
    EXPECT_EQ(audio->HeardEffects(), (std::vector<int>{0, 5, 1}));

    audio->ClearPlayed();
    // Disabling must silence the handlers on the bus, since the calls below still go out to
    // whoever listens.
    manager->SetEnabled(false);
    BusSystem::CallKnitPlaced(true);
    BusSystem::CallButtonClickSound();
    BusSystem::CallUnlockItemAudio();
    EXPECT_TRUE(audio->played().empty());
    manager->SetEnabled(true);
    BusSystem::CallUnlockItemAudio();
    // Exactly one entry also shows that enabling again did not register the handler twice, which
    // would play the effect double.
    EXPECT_EQ(audio->HeardEffects(), std::vector<int>{2});
}

TEST_F(AudioManagerTest, AManagerWithoutItsClipsOrSourceStaysSilentAndSaysSoOnce) {
    LogCapture log;
    // Leaves numbers 0 and 1. The wrong stitch needs 5 and the unlock needs 2, so both are
    // missing, while the button's 1 still plays.
    manager->effects.resize(2);  // effects 2..5 missing
    BusSystem::CallKnitPlaced(false);
    BusSystem::CallUnlockItemAudio();
    BusSystem::CallButtonClickSound();
    EXPECT_EQ(audio->HeardEffects(), std::vector<int>{1});
    // The second missing effect adds no line of its own; the one that is logged names the first
    // miss, number 5.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("effect 5"));
}

// The clips ------------------------------------------------------------------------------------------

float Peak(const AudioClip& clip) {
    // Finds the loudest sample as a share of full scale. Samples are widened to int before abs,
    // because the positive counterpart of -32768 does not fit in 16 bits.
    int most = 0;
    for (int16_t s : clip.samples) most = std::max(most, std::abs(static_cast<int>(s)));
    return most / 32767.0f;
}

TEST(SoundAssets, SixDistinctShortEffectsAtCdRateWithoutClipping) {
    const auto& effects = SoundAssets::Effects();
    ASSERT_EQ(effects.size(), static_cast<size_t>(SoundAssets::kEffectCount));
    for (size_t i = 0; i < effects.size(); ++i) {
        ASSERT_NE(effects[i], nullptr) << i;
        EXPECT_EQ(effects[i]->sampleRate, 44100) << i;
        EXPECT_GT(effects[i]->lengthSeconds(), 0.05f) << i;
        EXPECT_LT(effects[i]->lengthSeconds(), 2.0f) << i;
        EXPECT_GT(Peak(*effects[i]), 0.3f) << i;
        // The ceiling leaves headroom, as effects may sound on top of each other and of the music.
        EXPECT_LT(Peak(*effects[i]), 0.9f) << i;
        // Every clip fades out: its last samples are close to silence.
        EXPECT_LT(std::abs(effects[i]->samples.back()), 400) << i;
        // Compares each clip with those before it, so a pair is checked once: 15 comparisons for
        // six clips.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(effects[i]->samples, effects[j]->samples) << i << " " << j;
    }
    // The stitch sounds are short enough to follow each other at the fastest knitting pace.
    EXPECT_LE(effects[AudioManager::kStitchCorrect]->lengthSeconds(), 0.2f);
    EXPECT_LE(effects[AudioManager::kStitchWrong]->lengthSeconds(), 0.25f);
    // The elements are pointers, so equality here means the same clip object and not merely equal
    // samples.
    EXPECT_EQ(SoundAssets::Effects()[0], effects[0]) << "built once and shared";
}

TEST(SoundAssets, TheMusicLoopsWithoutASeam) {
    const AudioClipPtr music = SoundAssets::MusicLoop();
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR(music->lengthSeconds(), 19.2f, 0.01f);
    EXPECT_GT(Peak(*music), 0.3f);
    EXPECT_LT(Peak(*music), 0.5f) << "the loop stays under the effects";
    // Across the join the wave moves no more than it does between neighbouring samples inside.
    int largestStep = 0;
    for (size_t i = 1; i < music->samples.size(); ++i)
        largestStep = std::max(largestStep, std::abs(music->samples[i] - music->samples[i - 1]));
    // When the loop wraps, the last sample is followed by the first. A jump larger than the
    // biggest step inside the tune would be heard as a click.
    EXPECT_LE(std::abs(music->samples.front() - music->samples.back()), largestStep);
    // No silent stretch of a quarter second anywhere.
    const size_t window = static_cast<size_t>(music->sampleRate) / 4;
    // Goes through the tune in back-to-back windows, 11025 samples each at a rate of 44100. A
    // remainder shorter than a window is not looked at.
    for (size_t start = 0; start + window <= music->samples.size(); start += window) {
        int most = 0;
        for (size_t i = start; i < start + window; ++i)
            most = std::max(most, std::abs(int(music->samples[i])));
        // A level of 1000 is about 3 percent of full scale, so faint noise does not count as
        // sound.
        EXPECT_GT(most, 1000) << "silent at " << start / static_cast<double>(music->sampleRate) << " s";
    }
}

TEST_F(AudioTest, ADeferredClipIsMadeOnceAndOnlyWhenItsSamplesAreRead) {
    int made = 0;
    // The lambda holds a reference to the counter, which is declared before the clip and therefore
    // outlives it.
    const AudioClipPtr clip = AudioClip::Deferred("tune", [&made] {
        ++made;
        return std::vector<float>{0.0f, 1.0f, -2.0f};
    });
    Scene scene;
    auto* source = scene.CreateObject("music")->AddComponent<AudioSource>();
    source->clip = clip;
    source->loop = true;
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Setting the clip, looping and playing must all work without the samples, so a costly clip is
    // not built for a port that plays nothing.
    EXPECT_EQ(made, 0) << "the recording port never reads the samples";
    // Full scale maps to 32767, and -2.0 is limited to -1.0 first, giving -32767 instead of
    // wrapping round.
    EXPECT_EQ(clip->Ready(), (std::vector<int16_t>{0, 32767, -32767}));
    EXPECT_FLOAT_EQ(clip->lengthSeconds(), 3.0f / 44100.0f);
    // The second read has to return the samples kept from the first, so the counter stays at 1.
    clip->Ready();
    EXPECT_EQ(made, 1);
}

TEST_F(AudioTest, TheRecorderHandsOverVolumesAndWhatItsSourcesPlay) {
    Scene scene;
    auto* music = scene.CreateObject("music")->AddComponent<AudioSource>();
    auto* effects = scene.CreateObject("effects")->AddComponent<AudioSource>();
    const AudioClipPtr tune = Clip("tune");
    music->clip = tune;
    music->loop = true;
    music->SetVolume(0.25f);
    music->Play();
    effects->SetVolume(0.75f);
    effects->PlayOneShot(Clip("pop"), 1);
    audio->SetListenerVolume(0.5f);

    LocalAudio next;
    // Source ids stay the same across the hand-over, so existing sources can go on using theirs
    // with the new port.
    audio->HandOver(next);
    EXPECT_FLOAT_EQ(next.ListenerVolume(), 0.5f);
    // Source and listener volumes travel separately. Had they been multiplied, this would read
    // 0.125.
    EXPECT_FLOAT_EQ(next.SourceVolume(music->sourceId()), 0.25f);
    EXPECT_EQ(next.PlayingClip(music->sourceId()), tune);
    EXPECT_TRUE(next.IsLooping(music->sourceId()));
    EXPECT_FLOAT_EQ(next.SourceVolume(effects->sourceId()), 0.75f);
    // A one-shot does not count as the clip a source is playing, so only the volume of this source
    // is carried over.
    EXPECT_EQ(next.PlayingClip(effects->sourceId()), nullptr);
    EXPECT_TRUE(next.played().empty()) << "a one-shot already played is not played again";
}

// In the game scene ----------------------------------------------------------------------------------

class GameSoundTest : public knit_test::KnitFixture {
  protected:
    // The port must be in place before the base fixture sets up the scene, because the music
    // starts during that set-up and would otherwise play on another port.
    void SetUp() override {
        auto port = std::make_unique<LocalAudio>();
        audio = port.get();
        SetAudio(std::move(port));
        KnitFixture::SetUp();
    }
    // Runs in the reverse order of the set-up, so the scene is taken down while the port it played
    // on is still installed.
    void TearDown() override {
        KnitFixture::TearDown();
        SetAudio(nullptr);
    }
    LocalAudio* audio = nullptr;
};

TEST_F(GameSoundTest, TheSceneHasTheEffectsAndALoopingTune) {
    SceneObject* object = scene->Find("AudioManager");
    ASSERT_NE(object, nullptr);
    auto* manager = object->GetComponent<AudioManager>();
    ASSERT_NE(manager, nullptr);
    // Compares pointers: the scene has to use the shared clips, not copies with the same sound.
    EXPECT_EQ(manager->effects, SoundAssets::Effects());
    ASSERT_NE(manager->source, nullptr);
    SceneObject* music = scene->Find("MusicLoop");
    ASSERT_NE(music, nullptr);
    auto* loop = music->GetComponent<AudioSource>();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(audio->IsLooping(loop->sourceId()));
    EXPECT_EQ(audio->PlayingClip(loop->sourceId()), SoundAssets::MusicLoop());
}

TEST_F(GameSoundTest, KnittingRightAndWrongPlaysOneSoundPerStitch) {
    // Two rows: colour 1 then colour 2; knitted all with ball 0 (colour 1).
    KnitOwnItem({{1, 1, 1}, {2, 2, 2}});
    // Drops whatever was played while the level was being set up, so the record starts with the
    // first stitch.
    audio->ClearPlayed();
    Press("Ball0");
    // The condition ends the run at the sixth stitch; the five seconds are only a limit, so a
    // stall fails the test instead of hanging it.
    ASSERT_TRUE(RunUntil([&] { return placed.size() == 6; }, 5.0f));
    Release("Ball0");
    std::vector<int> expected;
    // Turns the fixture's own record of stitches into effect numbers, 0 for correct and 5 for
    // wrong. The fixed list below then pins the pattern itself, so the two sides cannot agree on a
    // wrong result.
    for (const auto& s : placed) expected.push_back(s.correct ? 0 : 5);
    EXPECT_EQ(expected, (std::vector<int>{0, 0, 0, 5, 5, 5}));
    EXPECT_EQ(audio->HeardEffects(), expected);
}

}  // namespace
