#pragma once
// A fixture base giving each test its own empty data folder (and so its own preferences store and
// documents folder), the manual clock, and UTC with an English locale for date texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/DateFormat.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/ManualTime.hpp"

namespace testsupport {

class FreshData : public ManualTime {
  protected:
    std::filesystem::path dataHome;

    void SetUp() override {
        ManualTime::SetUp();
        originalHome_ = std::getenv("XDG_DATA_HOME");
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dataHome = std::filesystem::path(originalHome_) /
                   (std::string(test->test_suite_name()) + "." + test->name());
        std::filesystem::remove_all(dataHome);
        std::filesystem::create_directories(dataHome);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        foundation::Preferences::resetStandardForTests();
        foundation::useTimeZoneForTests("UTC");
        foundation::useLocaleForTests("en_US");
    }

    void TearDown() override {
        setenv("XDG_DATA_HOME", originalHome_.c_str(), 1);
        foundation::Preferences::resetStandardForTests();
        std::error_code ignored;
        std::filesystem::remove_all(dataHome, ignored);
        ManualTime::TearDown();
    }

  private:
    std::string originalHome_;
};

}  // namespace testsupport
