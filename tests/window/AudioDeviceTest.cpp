// The OpenAL output opens where a device exists and otherwise lets the game run silent, saying so
// once. ctest runs this twice: with OpenAL's null device, and with no usable driver at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Log.h"
#include "platform/desktop/AudioDevice.h"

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

}  // namespace
