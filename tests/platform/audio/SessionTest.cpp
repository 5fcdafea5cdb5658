/*
 * Tests the shared audio session. A WAV set through the environment becomes its only input and
 * supplies the rate and channels. The category, the raw option bits and the activation are kept as
 * set, and setting the input gain fails with an error. Reported interruptions go out as notices
 * carrying a type and, when given, options.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioFixtures.hpp"
#include "platform/audio/AudioTestEnvironment.hpp"
#include "platform/audio/DeviceSession.hpp"
#include "platform/foundation/NotificationCenter.hpp"

using audio::Session;

namespace {
class SessionTest : public audiotest::AudioTest {};
}  // namespace

TEST_F(SessionTest, AFileInputIsTheOnlyInputAndGivesItsFormat) {
    auto wav = scratch / "stereo.wav";
    audiotest::writeToneWav(wav, 48000, 2, {{0.1, 440}});
    useInput(wav);
    auto& session = Session::shared();
    // The file path itself is the one input name, so only that exact string can be preferred.
    EXPECT_EQ(session.availableInputs(), std::vector<std::string>{wav.string()});
    EXPECT_TRUE(session.setPreferredInput(wav.string()));
    EXPECT_FALSE(session.setPreferredInput("a microphone that is not there"));
    EXPECT_EQ(session.sampleRate(), 48000);
    EXPECT_EQ(session.inputChannels(), 2);
    // A file input leaves no preferred hardware device.
    EXPECT_TRUE(audio::DeviceSession::shared().preferredDevice().isNull());

    // The rate follows the environment as it stands now: pointing the input at a missing file
    // makes it 0.
    useInput(scratch / "missing.wav");
    EXPECT_EQ(session.sampleRate(), 0);
}

TEST_F(SessionTest, KeepsCategoryOptionsAndActivation) {
    auto& session = Session::shared();
    // The option bits 0x69 are stored and returned unchanged.
    ASSERT_TRUE(session.setCategory(Session::Category::PlayAndRecord, 0x69));
    EXPECT_EQ(session.category(), Session::Category::PlayAndRecord);
    EXPECT_EQ(session.categoryOptions(), 0x69u);
    ASSERT_TRUE(session.setActive(true));
    EXPECT_TRUE(session.isActive());
    std::string error;
    // Setting the gain is refused here, and the error text must not be empty.
    EXPECT_FALSE(session.setInputGain(1.0f, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SessionTest, InterruptionNoticesCarryTypeAndOptions) {
    foundation::Observers observers;
    std::vector<std::pair<int, int>> seen;
    observers.observe(Session::kInterruptionNotice, [&](const foundation::Notification& n) {
        const int* options = n.info<int>("options");
        // A notice without options is recorded with -1, so absent and zero options can be told
        // apart.
        seen.emplace_back(*n.info<int>("type"), options ? *options : -1);
    });
    Session::shared().reportInterruption(true, false);
    Session::shared().reportInterruption(false, true);
    // An interruption that begins with no options arrives as type 1 without options; one that ends
    // with options arrives as type 0 with options 1.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, -1}, {0, 1}}));
}
