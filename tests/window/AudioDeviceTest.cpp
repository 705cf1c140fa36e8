// The OpenAL output opens where a device exists and otherwise lets the game run silent, saying so
// once. ctest runs this twice: with OpenAL's null device, and with no usable driver at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Log.h"
#include "ports/AudioPort.h"
#include "ports/openal/AudioDevice.h"
#include "ports/openal/OpenALAudio.h"

namespace {

TEST(AudioDeviceTest, OpensTheDeviceOrRunsSilentWithOneLogLine) {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    const bool nullDevice = drivers && std::string(drivers) == "null";
    LogCapture log;
    AudioDevice audio;
    const bool opened = audio.Open();
    if (nullDevice) {
        EXPECT_TRUE(opened);
        EXPECT_TRUE(audio.isOpen());
        EXPECT_TRUE(log.Lines().empty());
    } else if (!opened) {
        EXPECT_FALSE(audio.isOpen());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].text.find("silent"), std::string::npos);
    }
    // Closing twice, or a silent device, is harmless.
    audio.Close();
    audio.Close();
    EXPECT_FALSE(audio.isOpen());
}

// The music loop is a deferred clip: the speakers make its samples when they first play it and
// free them once OpenAL has its copy.
TEST(AudioDeviceTest, TheSpeakersPlayADeferredClip) {
    AudioDevice audio;
    if (!audio.Open()) GTEST_SKIP() << "no audio device";
    int made = 0;
    const AudioClipPtr tune = AudioClip::Deferred("tune", [&made] {
        ++made;
        return std::vector<float>(4410, 0.25f);
    });
    {
        OpenALAudio speakers;
        const int source = AudioPort::NextSourceId();
        speakers.Play(source, tune, true);
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(speakers.IsPlaying(source));
        EXPECT_TRUE(tune->samples.empty()) << "OpenAL holds its own copy";
        speakers.Play(source, tune, true);
        EXPECT_FLOAT_EQ(tune->lengthSeconds(), 0.1f);
        EXPECT_EQ(made, 1) << "played again from OpenAL's copy";
        speakers.ReleaseSource(source);
    }
    audio.Close();
}

}  // namespace
