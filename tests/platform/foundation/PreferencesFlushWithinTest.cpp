// A flush given a time limit, as the end of a session gives one: it returns once the limit has
// passed while a write is still under way, and says the changes are not durable.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/Preferences.hpp"
#include "support/HeldWriter.hpp"
#include "support/ScratchFolder.hpp"

namespace {

class PreferencesFlushWithinTest : public testsupport::ScratchFolder {};

TEST_F(PreferencesFlushWithinTest, ReturnsAtTheLimitWhileAWriteIsUnderWay) {
    foundation::Preferences store(folder / "preferences.sqlite3");
    {
        testsupport::HeldWriter held(store);
        store.setDataLater("waiting", std::string("behind the held write"));
        EXPECT_FALSE(store.flush(std::chrono::milliseconds(20)));
        EXPECT_GE(store.unsavedChanges(), 1u);
    }
    EXPECT_TRUE(store.flush(std::chrono::milliseconds(60000)));
    EXPECT_EQ(store.data("waiting"), "behind the held write");
}

}  // namespace
