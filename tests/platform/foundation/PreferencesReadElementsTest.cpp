// Reading an array value kept one row per element in batches: every element is handed over once,
// in batches that together give back the array data() reads, whether the reading thread or
// worker threads take them; a value not kept so, or with changes not yet stored, is left to
// data(); a refused batch or a throwing reader ends the reading and leaves the store usable.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/ElementBatch.hpp"
#include "platform/foundation/Preferences.hpp"
#include "support/HeldWriter.hpp"
#include "support/ScratchFolder.hpp"

namespace fs = std::filesystem;
using foundation::ElementBatch;
using foundation::Preferences;

namespace {

// A copy of one batch's position and element text, kept so the batches can be checked after the
// reading ends.
struct Taken {
    std::size_t first;
    std::size_t count;
    std::string elements;
};

class RecordingReader : public foundation::ElementsReader {
  public:
    // A first element that no batch has, so the default reader refuses nothing; joined() also
    // compares with it when sized was never called.
    static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

    explicit RecordingReader(std::size_t workers, std::size_t refuseFirst = kNever)
        : workers_(workers), refuseFirst_(refuseFirst) {}

    // Stays empty until sized is called, so a test can tell whether a reading began at all.
    std::optional<std::size_t> told;
    std::vector<Taken> taken;
    bool unterminated = false;

    std::size_t sized(std::size_t count) override {
        told = count;
        return workers_;
    }

    bool take(ElementBatch& batch) override {
        // With workers, take may run on several threads at once, so the mutex guards taken and
        // unterminated.
        std::lock_guard lock(mutex_);
        // Each batch's bytes must end in a NUL byte; an empty buffer or any other last byte sets
        // the flag.
        unterminated = unterminated || batch.bytes.empty() || batch.bytes.back() != '\0';
        taken.push_back({batch.first, batch.count, std::string(batch.elements(), batch.length())});
        // Returning false for the batch starting at refuseFirst_ ends the reading; a value of 0
        // refuses the very first batch.
        return batch.first != refuseFirst_;
    }

    // The batches in order of their first element, checked to follow one another without gap.
    std::string joined() {
        // Batches taken by workers may arrive in any order, so they are sorted by their first
        // element before being checked.
        std::sort(taken.begin(), taken.end(),
                  [](const Taken& a, const Taken& b) { return a.first < b.first; });
        std::string out = "[";
        std::size_t next = 0;
        for (const Taken& batch : taken) {
            // Each batch must start where the previous one ended. With counts of 5 and 7, the
            // firsts must be 0 and 5 and next reaches 12, which must equal the count sized was
            // told.
            EXPECT_EQ(batch.first, next);
            EXPECT_GT(batch.count, 0u);
            next += batch.count;
            // Commas are added only between batches, so for the result to equal the array, each
            // batch's text must already separate its own elements.
            if (out.size() > 1)
                out.push_back(',');
            out += batch.elements;
        }
        EXPECT_EQ(told.value_or(kNever), next);
        return out + "]";
    }

  private:
    std::mutex mutex_;
    std::size_t workers_;
    std::size_t refuseFirst_;
};

// Elements holding what an array's syntax is made of, long enough for several batches.
std::string arrayOfTrickyElements(std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out.push_back(',');
        // Each element holds a comma, brackets and an escaped quote inside a string, which a split
        // on syntax characters would take for element boundaries. The 300 repeated letters make
        // 3000 elements span several batches.
        out += "{\"n\":" + std::to_string(i) + ",\"s\":\"a, b] [c\\\"" +
               std::string(300, static_cast<char>('a' + i % 26)) + "\"}";
    }
    return out + "]";
}

class PreferencesReadElementsTest : public testsupport::ScratchFolder {
  protected:
    fs::path file;
    void SetUp() override {
        ScratchFolder::SetUp();
        file = folder / "preferences.sqlite3";
    }

    static void storeAsRows(Preferences& prefs, const std::string& key, const std::string& array) {
        prefs.setData(key, array);
        prefs.keepAsElementsLater(key);
        // An ASSERT failing here ends only this helper; the calling test goes on.
        ASSERT_TRUE(prefs.flush());
    }
};

TEST_F(PreferencesReadElementsTest, EveryElementIsHandedOverOnceInBatchesThatJoinToTheArray) {
    const std::string many = arrayOfTrickyElements(3000);
    // Every combination of 0, 1 and 3 workers with an empty array, a single element and 3000
    // elements, each on the same file; storeAsRows overwrites "list" each time.
    for (std::size_t workers : {0u, 1u, 3u}) {
        for (const std::string& array : {std::string("[]"), arrayOfTrickyElements(1), many}) {
            SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(array.size()) +
                         " bytes");
            Preferences prefs(file);
            storeAsRows(prefs, "list", array);
            RecordingReader reader(workers);
            ASSERT_TRUE(prefs.readElements("list", reader));
            EXPECT_FALSE(reader.unterminated);
            if (array == many) {
                EXPECT_GT(reader.taken.size(), 2u);
            }
            EXPECT_EQ(reader.joined(), array);
            EXPECT_EQ(prefs.data("list"), array);
        }
    }
}

TEST_F(PreferencesReadElementsTest, ValuesNotKeptAsRowsOrWithChangesNotYetStoredAreLeftToData) {
    Preferences prefs(file);
    prefs.setData("whole", "[1,2]");
    prefs.setString("text", "[1,2]");
    storeAsRows(prefs, "rows", "[1,2]");
    // Data kept whole, a string and a missing key are all declined before sized is called.
    for (const char* key : {"whole", "text", "absent"}) {
        SCOPED_TRACE(key);
        RecordingReader reader(0);
        EXPECT_FALSE(prefs.readElements(key, reader));
        EXPECT_FALSE(reader.told);
    }
    {
        // The held writer keeps the insert from being stored, so the rows lag behind what data()
        // already shows, and readElements declines.
        testsupport::HeldWriter held(prefs);
        prefs.insertElementLater("rows", 1, "3");
        RecordingReader reader(0);
        EXPECT_FALSE(prefs.readElements("rows", reader));
        EXPECT_FALSE(reader.told);
        EXPECT_EQ(prefs.data("rows"), "[1,3,2]");
        held.release();
        ASSERT_TRUE(prefs.flush());
    }
    RecordingReader reader(0);
    ASSERT_TRUE(prefs.readElements("rows", reader));
    EXPECT_EQ(reader.joined(), "[1,3,2]");
}

TEST_F(PreferencesReadElementsTest, ARefusedBatchEndsTheReadingAndTheStoreReadsOn) {
    const std::string array = arrayOfTrickyElements(3000);
    Preferences prefs(file);
    storeAsRows(prefs, "list", array);
    for (std::size_t workers : {0u, 2u}) {
        SCOPED_TRACE(workers);
        RecordingReader refusing(workers, 0);
        // Only with no workers is the count of batches checked, because workers may have taken
        // further batches before the refusal stops them.
        EXPECT_FALSE(prefs.readElements("list", refusing));
        if (workers == 0) {
            EXPECT_EQ(refusing.taken.size(), 1u);  // nothing read past the refusal
            EXPECT_EQ(prefs.data("list"), array);
        }
        RecordingReader reader(workers);
        ASSERT_TRUE(prefs.readElements("list", reader));
        EXPECT_EQ(reader.joined(), array);
    }
}

class ThrowingReader : public foundation::ElementsReader {
  public:
    explicit ThrowingReader(std::size_t workers) : workers_(workers) {}
    std::size_t sized(std::size_t) override { return workers_; }
    bool take(ElementBatch& batch) override {
        // The first batch is accepted and any later one throws, so the exception comes
        // mid-reading; 3000 elements give more than one batch.
        if (batch.first > 0)
            throw std::runtime_error("no room");
        return true;
    }

  private:
    std::size_t workers_;
};

TEST_F(PreferencesReadElementsTest, WhatATakeThrowsReachesTheCallerAndTheStoreReadsOn) {
    const std::string array = arrayOfTrickyElements(3000);
    Preferences prefs(file);
    storeAsRows(prefs, "list", array);
    for (std::size_t workers : {0u, 2u}) {
        SCOPED_TRACE(workers);
        ThrowingReader throwing(workers);
        EXPECT_THROW(prefs.readElements("list", throwing), std::runtime_error);
        EXPECT_EQ(prefs.data("list"), array);
        // Inserting and then removing element 0 checks that changes to the rows still store after
        // the throw and give back the same array.
        prefs.insertElementLater("list", 0, "0");
        ASSERT_TRUE(prefs.flush());
        prefs.removeElementLater("list", 0);
        ASSERT_TRUE(prefs.flush());
        EXPECT_EQ(prefs.data("list"), array);
    }
}

}  // namespace
