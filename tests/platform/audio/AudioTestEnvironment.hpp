#pragma once
// A fixture base for audio tests: a scratch folder, the manual clock, an empty main queue, and the
// WAV input and silent output chosen through the environment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/MainQueue.hpp"

namespace audiotest {

class AudioTest : public testing::Test {
  protected:
    void SetUp() override {
        scratch = std::filesystem::temp_directory_path() /
                  ("tallowmark-audio-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        foundation::Clock::useManual(1715000000);
        foundation::MainQueue::discardAllForTests();
        setenv("TALLOWMARK_AUDIO_OUTPUT", "null", 1);
    }

    void TearDown() override {
        unsetenv("TALLOWMARK_AUDIO_INPUT");
        foundation::MainQueue::discardAllForTests();
        foundation::Clock::useSystem();
        std::filesystem::remove_all(scratch);
    }

    void useInput(const std::filesystem::path& wav) {
        setenv("TALLOWMARK_AUDIO_INPUT", wav.c_str(), 1);
    }

    std::filesystem::path scratch;
};

}  // namespace audiotest
