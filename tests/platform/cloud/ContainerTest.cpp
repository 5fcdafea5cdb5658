/*
 * Checks that the default cloud container comes from TALLOWMARK_CLOUD_DIR. It is absent when the
 * variable is unset or empty, used as given when absolute, and resolved against the current
 * directory when relative.
 */
#include "platform/cloud/Container.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Container, ComesFromTheEnvironmentOrIsAbsent) {
    unsetenv("TALLOWMARK_CLOUD_DIR");
    EXPECT_FALSE(cloud::Container::defaultContainer());
    setenv("TALLOWMARK_CLOUD_DIR", "", 1);
    EXPECT_FALSE(cloud::Container::defaultContainer());
    setenv("TALLOWMARK_CLOUD_DIR", "/srv/sync/tallowmark", 1);
    EXPECT_EQ(cloud::Container::defaultContainer(), std::filesystem::path("/srv/sync/tallowmark"));
    setenv("TALLOWMARK_CLOUD_DIR", "relative/sync", 1);
    EXPECT_EQ(cloud::Container::defaultContainer(),
              std::filesystem::current_path() / "relative/sync");
    // The variable is cleared afterwards so it does not affect later tests.
    unsetenv("TALLOWMARK_CLOUD_DIR");
}

}  // namespace
