/*
 * Checks values handed to Preferences to be stored later. While a HeldWriter is in place, a
 * waiting value already reads back on every thread, though a second store opened on the file still
 * sees the old value. A newer later value replaces an older one, and its producer runs once. A
 * direct set or removal wins over a waiting value. flush, closing the store, and flushAll for the
 * standard store under XDG_DATA_HOME each write what waits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "platform/foundation/Preferences.hpp"
#include "support/HeldWriter.hpp"
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
using foundation::Preferences;

namespace {

using testsupport::HeldWriter;

class PreferencesDeferredTest : public testsupport::ScratchFolder {
  protected:
    fs::path file;
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
    }

    // std::async with launch::async reads on another thread, and get waits for that result.
    std::optional<std::string> readElsewhere(Preferences& prefs, const std::string& key) {
        return std::async(std::launch::async, [&] { return prefs.data(key); }).get();
    }
};

TEST_F(PreferencesDeferredTest, WaitingValueIsReadFromEveryThreadBeforeItIsStored) {
    Preferences prefs(file);
    prefs.setData("k", "old");
    HeldWriter held(prefs);
    // Queued while the writer is held, so it is not yet in the file.
    prefs.setDataLater("k", std::string("new"));
    std::string large(300 * 1024, 'L');
    // A producer instead of a value, large enough to check that a waiting value is read back in
    // full.
    prefs.setDataLater("large", [large] { return large; });

    EXPECT_EQ(prefs.data("k"), "new");
    EXPECT_EQ(readElsewhere(prefs, "k"), "new");
    EXPECT_EQ(readElsewhere(prefs, "large"), large);
    // Set as data, the value is not returned as text.
    EXPECT_FALSE(prefs.string("k"));                // still data, not text
    EXPECT_EQ(Preferences(file).data("k"), "old");  // not yet stored

    // After release, flush leaves every waiting value stored, so a fresh store reads them.
    held.release();
    prefs.flush();
    Preferences reopened(file);
    EXPECT_EQ(reopened.data("k"), "new");
    EXPECT_EQ(reopened.data("large"), large);
    EXPECT_EQ(reopened.data("held"), "held");
}

TEST_F(PreferencesDeferredTest, LaterSetsReplaceWaitingOnes) {
    Preferences prefs(file);
    HeldWriter held(prefs);
    // Counts how often each producer runs.
    std::atomic<int> produced[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        prefs.setDataLater("k", [&produced, i] {
            ++produced[i];
            return "v" + std::to_string(i);
        });
    }
    EXPECT_EQ(prefs.data("k"), "v2");
    EXPECT_EQ(prefs.data("k"), "v2");
    held.release();
    prefs.flush();
    // Producers replaced before they ran are never called.
    EXPECT_EQ(produced[0], 0);
    EXPECT_EQ(produced[1], 0);
    EXPECT_EQ(produced[2], 1);  // once, though read twice and then written
    EXPECT_EQ(Preferences(file).data("k"), "v2");
}

TEST_F(PreferencesDeferredTest, DirectSetOrRemovalWinsOverAWaitingValue) {
    Preferences prefs(file);
    {
        HeldWriter held(prefs);
        prefs.setDataLater("set", std::string("later"));
        prefs.setDataLater("removed", std::string("later"));
        prefs.setString("set", "now");
        prefs.remove("removed");
        EXPECT_EQ(prefs.string("set"), "now");
        EXPECT_FALSE(prefs.data("removed"));
    }
    prefs.flush();
    Preferences reopened(file);
    EXPECT_EQ(reopened.string("set"), "now");
    EXPECT_FALSE(reopened.data("removed"));
}

TEST_F(PreferencesDeferredTest, ClosingTheStoreWritesWhatIsWaiting) {
    std::string large(1024 * 1024, 'z');
    {
        Preferences prefs(file);
        // Given directly rather than through a producer; leaving the scope closes the store, which
        // still writes it.
        prefs.setDataLater("88888-88888", large);
        prefs.setDataLater("small", [] { return std::string("s"); });
    }
    Preferences reopened(file);
    EXPECT_EQ(reopened.data("88888-88888"), large);
    EXPECT_EQ(reopened.data("small"), "s");
}

TEST_F(PreferencesDeferredTest, FlushAllWritesTheStandardStore) {
    const std::string original = std::getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    // Made again so the standard store picks up the changed XDG_DATA_HOME; it is reset once more
    // after restoring the variable.
    Preferences::resetStandardForTests();
    Preferences::standard().setDataLater("k", std::string("flushed"));
    Preferences::flushAll();
    EXPECT_EQ(Preferences(folder / "tallowmark" / "preferences.sqlite3").data("k"), "flushed");
    setenv("XDG_DATA_HOME", original.c_str(), 1);
    Preferences::resetStandardForTests();
}

}  // namespace
