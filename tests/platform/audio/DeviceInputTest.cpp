/*
 * Checks that with neither a WAV input nor a microphone, the shared session lists no inputs and
 * reports an empty format, and opening an input queue yields null with the error "no audio input
 * device".
 */
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>

#include "platform/audio/AudioTestEnvironment.hpp"
#include "platform/audio/InputQueue.hpp"
#include "platform/audio/Session.hpp"

namespace {
class DeviceInputTest : public audiotest::AudioTest {};
}  // namespace

TEST_F(DeviceInputTest, WithNeitherFileNorMicrophoneOpeningFailsCleanly) {
    // A real microphone would be listed as an input, so the test only runs where none exists.
    if (!QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "this machine has a microphone";
    EXPECT_TRUE(audio::Session::shared().availableInputs().empty());
    EXPECT_EQ(audio::Session::shared().inputFormat(), audio::Format{});
    std::string error;
    auto queue = audio::InputQueue::open(
        {48000, 1}, 96000, [](const audio::Buffer&) {}, &error);
    EXPECT_EQ(queue, nullptr);
    EXPECT_EQ(error, "no audio input device");
}
