/*
 * Tests the SQLite-backed reminder store inside a fresh data folder per test. Writes go through
 * put with a completion callback and land by the time flush returns, while loadAll reads the rows
 * back. Cases cover round-tripping every field, due changes and removals guarded by revision, rows
 * that can never fire, junk or damaged files set aside under a requests.sqlite3.unreadable- name,
 * a full disk at open, named pipes, and salvage after three kinds of damage. Diagnostics are read
 * from problems(), and stderr is captured around opens expected to complain.
 */
#include "platform/notify/RequestStore.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/BoundedChild.hpp"
#include "support/FreshData.hpp"
#include "support/FullDisk.hpp"
#include "support/StoreDamage.hpp"
#include "tests/platform/notify/NotifyTestSupport.hpp"

namespace {

using notify::RequestStore;
using notify::StoredRequest;

// Each test's store lives at requests.sqlite3 inside the fresh data home.
class RequestStoreTest : public testsupport::FreshData {
  protected:
    std::filesystem::path file() const { return dataHome / "requests.sqlite3"; }

    // A repeating row with a non-ASCII title, a subtitle, a zone name and a trigger that leaves
    // day and one later component empty, so a round trip exercises each kind of field.
    static StoredRequest row(std::string id, std::int64_t revision, double due) {
        return {notifytest::reminder(std::move(id), "Title ✓", {2024, 5, {}, 9, 30, {}, 3}, true,
                                     "note"),
                revision, due, "Europe/Berlin"};
    }

    // True when any entry in the data home carries the set-aside prefix the store uses for a file
    // it could not read.
    bool anythingSetAside() const {
        for (const auto& entry : std::filesystem::directory_iterator(dataHome)) {
            if (entry.path().filename().string().starts_with("requests.sqlite3.unreadable-"))
                return true;
        }
        return false;
    }

    // Substring search over every message, so tests match a phrase without depending on the full
    // wording.
    static bool saysSo(const std::vector<std::string>& problems, const std::string& part) {
        for (const auto& problem : problems) {
            if (problem.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    // answer starts as "none" so a callback that never runs fails the check just as an error
    // would; flush makes the write and its callback finish before the check.
    static void putAndWait(RequestStore& store, StoredRequest r) {
        std::string answer = "none";
        store.put(std::move(r), [&](const std::string& error) { answer = error; });
        store.flush();
        EXPECT_EQ(answer, "");
    }
};

TEST_F(RequestStoreTest, KeepsEveryFieldAndLeavesAbsentComponentsAbsent) {
    {
        RequestStore store(file());
        putAndWait(store, row("A", 3, 1715000000.5));
    }
    // The first store is closed by now, so the row must come back from disk rather than from
    // memory.
    RequestStore store(file());
    auto rows = store.loadAll();
    ASSERT_EQ(rows.size(), 1u);
    // Built with due 0 on purpose: only the request part is compared here, the due is checked
    // separately.
    EXPECT_EQ(rows[0].request, row("A", 3, 0).request);
    // An absent day must stay absent, not come back as zero.
    EXPECT_FALSE(rows[0].request.trigger.components.day);
    EXPECT_EQ(rows[0].revision, 3);
    EXPECT_EQ(rows[0].due, 1715000000.5);
    EXPECT_EQ(rows[0].zone, "Europe/Berlin");
}

TEST_F(RequestStoreTest, DeliveryChangesApplyOnlyToTheRevisionTheyWereMadeFor) {
    RequestStore store(file());
    putAndWait(store, row("A", 1, 100));
    putAndWait(store, row("B", 2, 200));
    putAndWait(store, row("A", 5, 300));  // replaced since
    // A now has revision 5, so this setDue and the removeIfRevision below, both tagged revision 1,
    // must leave it untouched, while B at revision 2 takes due 250.
    store.setDue("A", 1, 999);
    store.removeIfRevision("A", 1);
    store.setDue("B", 2, 250);
    store.flush();

    auto rows = store.loadAll();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows) {
        if (r.request.identifier == "A")
            EXPECT_EQ(r.due, 300);
        else
            EXPECT_EQ(r.due, 250);
    }
    // The matching revision removes B, and remove by identifier clears A whatever its revision.
    store.removeIfRevision("B", 2);
    store.remove({"A"});
    store.flush();
    EXPECT_TRUE(store.loadAll().empty());
}

TEST_F(RequestStoreTest, AnUnreadableFileIsSetAsideNotDeleted) {
    {
        // 8192 bytes of 'x' are not a SQLite file: the store must start empty, accept new writes,
        // and keep exactly one set-aside copy of the junk at its original size.
        std::ofstream junk(file(), std::ios::binary);
        junk << std::string(8192, 'x');
    }
    RequestStore store(file());
    EXPECT_TRUE(store.loadAll().empty());
    putAndWait(store, row("A", 1, 100));
    EXPECT_EQ(store.loadAll().size(), 1u);

    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataHome)) {
        if (entry.path().filename().string().starts_with("requests.sqlite3.unreadable-")) {
            ++kept;
            EXPECT_EQ(std::filesystem::file_size(entry.path()), 8192u);
        }
    }
    EXPECT_EQ(kept, 1);
}

TEST_F(RequestStoreTest, RowsThatCannotBeScheduledStayOnDiskUnused) {
    RequestStore store(file());
    auto bad = row("bad", 1, 100);
    // Month 2 with day 31 never occurs, so loadAll skips this row while it stays stored and is
    // reported in problems().
    bad.request.trigger.components = {{}, 2, 31, 9, 0, {}, {}};
    putAndWait(store, bad);
    putAndWait(store, row("good", 2, 100));
    auto rows = store.loadAll();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].request.identifier, "good");

    // Opens the file directly, past the store, to see what is actually on disk.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM requests WHERE identifier = 'bad'", -1, &count,
                       nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 1);
    sqlite3_finalize(count);
    sqlite3_close(db);
    EXPECT_TRUE(saysSo(store.problems(), "can never be delivered")) << store.problems().size();
}

// A full disk at start says nothing about the requests in the file: they stay where they are,
// a change meanwhile fails with the reason, and they are all there once space is free again.
TEST_F(RequestStoreTest, AFullDiskAtOpenLeavesThePendingRequestsInPlace) {
    {
        RequestStore store(file());
        putAndWait(store, row("A", 1, 100));
        putAndWait(store, row("B", 2, 200));
    }
    // The open under a full disk writes complaints to stderr; they are captured here and discarded
    // below.
    testing::internal::CaptureStderr();
    {
        testsupport::FullDisk full;
        RequestStore store(file());
        store.loadAll();
        EXPECT_FALSE(store.problems().empty());
        std::string answer;
        store.put(row("C", 3, 300), [&](const std::string& error) { answer = error; });
        store.flush();
        EXPECT_NE(answer.find("cannot be written"), std::string::npos) << answer;
    }
    testing::internal::GetCapturedStderr();
    // Once space is back nothing was set aside, and a fresh open sees both original rows with no
    // problems.
    EXPECT_FALSE(anythingSetAside());
    RequestStore store(file());
    EXPECT_EQ(store.loadAll().size(), 2u);
    EXPECT_TRUE(store.problems().empty());
}

// A damaged page behind the first is found at open: the store goes aside with what could still be
// read carried over, and the user is told how many reminders were kept.
TEST_F(RequestStoreTest, ADamagedStoreIsFoundAtOpenAndItsReadableRequestsKept) {
    // 400 rows with 200-byte titles grow the file well past the 16 pages of 4096 bytes asserted
    // below.
    constexpr int kRows = 400;
    {
        RequestStore store(file());
        for (int i = 0; i < kRows; ++i) {
            auto r = row("R" + std::to_string(i), i + 1, 100 + i);
            r.request.content.title = std::string(200, 'a' + i % 26);
            store.put(std::move(r), {});
        }
        store.flush();
    }
    auto size = std::filesystem::file_size(file());
    ASSERT_GT(size, 16u * 4096);
    {
        std::fstream damage(file(), std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites the second-to-last 4096-byte block with 0xff; e.g. a 20-block file gets block
        // 18 hit, at offset 73,728, well behind the first.
        damage.seekp(std::streamoff(size / 4096 - 2) * 4096);
        damage << std::string(4096, '\xff');
    }
    testing::internal::CaptureStderr();
    RequestStore store(file());
    auto rows = store.loadAll();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(anythingSetAside());
    ASSERT_FALSE(store.problems().empty());
    EXPECT_TRUE(saysSo(store.problems(), "damaged")) << store.problems().front();
    // The count named in the message must match the number of rows loadAll actually returned.
    EXPECT_TRUE(saysSo(store.problems(), std::to_string(rows.size()) + " reminders"))
        << store.problems().front();
    EXPECT_GT(rows.size(), 0u);
    EXPECT_LE(rows.size(), std::size_t(kRows));
}

// A named pipe in place of the store or its log is never opened (SQLite would wait on it for
// ever): the store says why, a new reminder is refused with the reason, and the pipe stays.
TEST_F(RequestStoreTest, APipeInPlaceOfTheStoreIsNeverOpened) {
#if defined(__SANITIZE_THREAD__)
    // The check runs in a forked child, and ThreadSanitizer counts the threads the parent had as
    // leaked there; the plain and AddressSanitizer builds run it.
    GTEST_SKIP() << "a forked child of a threaded program is not checked under ThreadSanitizer";
#endif
    // Runs once with a pipe at the store itself and once at its -wal file; the second case first
    // writes a real store so only the log is a pipe.
    for (const char* suffix : {"", "-wal"}) {
        SCOPED_TRACE(std::string("pipe at requests.sqlite3") + suffix);
        std::filesystem::remove_all(dataHome);
        std::filesystem::create_directories(dataHome);
        if (*suffix) {
            RequestStore store(file());
            putAndWait(store, row("A", 1, 100));
        }
        const std::string pipe = file().string() + suffix;
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        // The check runs in a bounded child with a limit of 20, so a hang on the pipe ends the
        // child, not the test run. Exit 2 means problems() lacks the reason, 3 means the put
        // answer does.
        auto end = testsupport::runBounded(
            [&] {
                testing::internal::CaptureStderr();
                RequestStore store(file());
                store.loadAll();
                std::string answer;
                store.put(row("B", 2, 200), [&](const std::string& error) { answer = error; });
                store.flush();
                auto problems = store.problems();
                testing::internal::GetCapturedStderr();
                if (!saysSo(problems, "named pipe"))
                    return 2;
                return answer.find("named pipe") != std::string::npos ? 0 : 3;
            },
            20);
        EXPECT_EQ(end.exitCode, 0) << end.describe();
        struct stat info {};
        // The pipe must still exist as a FIFO afterwards, so the store neither replaced nor
        // removed it.
        EXPECT_TRUE(::stat(pipe.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
        EXPECT_FALSE(anythingSetAside());
    }
}

// Every reminder SQLite can still decode comes back, past a damaged page, in a file cut short and
// under a zeroed header; each one that does not is named.
class RequestStoreSalvageTest : public RequestStoreTest,
                                public testing::WithParamInterface<testsupport::Damage> {};

TEST_P(RequestStoreSalvageTest, EveryReadableReminderIsKeptAndEveryLostOneNamed) {
    // 301 rows with long titles spread the data over many pages, so damage at the middle hits a
    // real share of them.
    constexpr int kRows = 301;
    auto title = [](int i) {
        return "Reminder " + std::to_string(i) + " " + std::string(120, '~');
    };
    {
        RequestStore store(file());
        for (int i = 0; i < kRows; ++i) {
            auto r = row("R" + std::to_string(i), i + 1, 100 + i);
            r.request.content.title = title(i);
            store.put(std::move(r), {});
        }
        store.flush();
    }
    testsupport::damageStore(file(), GetParam(), {0.5});
    // Expected survivors are the reminders whose full title still appears verbatim in the damaged
    // bytes.
    const std::string damaged = foundation::paths::readFile(file()).value_or("");
    std::set<std::string> readable;
    for (int i = 0; i < kRows; ++i) {
        if (damaged.find(title(i)) != std::string::npos)
            readable.insert("R" + std::to_string(i));
    }
    // At least 101 of 301 must remain readable, otherwise the damage is too wide to tell anything
    // about salvage.
    ASSERT_GT(readable.size(), std::size_t(kRows / 3));

    testing::internal::CaptureStderr();
    RequestStore store(file());
    auto rows = store.loadAll();
    testing::internal::GetCapturedStderr();
    std::set<std::string> back;
    for (const auto& r : rows) {
        EXPECT_TRUE(readable.count(r.request.identifier)) << r.request.identifier;
        EXPECT_EQ(r.request.content.title, title(std::stoi(r.request.identifier.substr(1))));
        back.insert(r.request.identifier);
    }
    // Allows at most 1% loss; e.g. with 200 readable, at least 198 must come back, since 198 * 100
    // = 19,800 ≥ 200 * 99.
    EXPECT_GE(back.size() * 100, readable.size() * 99)
        << back.size() << " of " << readable.size() << " readable reminders came back";
    ASSERT_FALSE(store.problems().empty());
    const std::string told = store.problems().front();
    EXPECT_NE(told.find(std::to_string(rows.size()) + " reminders could still be read"),
              std::string::npos)
        << told;
    if (GetParam() == testsupport::Damage::pagesOverwritten) {
        // The store's index still names those whose rows are gone.
        ASSERT_LT(back.size(), std::size_t(kRows));
        EXPECT_NE(told.find(std::to_string(kRows - back.size()) + " reminders could not be"),
                  std::string::npos)
            << told;
        for (int i = 0; i < kRows; ++i) {
            std::string id = "R" + std::to_string(i);
            // An identifier counts as named only as a whole line, so R1 is not matched inside R10
            // or R100.
            bool named =
                told.find("\n" + id + "\n") != std::string::npos || told.ends_with("\n" + id);
            EXPECT_EQ(named, !back.count(id)) << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, RequestStoreSalvageTest,
                         testing::Values(testsupport::Damage::pagesOverwritten,
                                         testsupport::Damage::cutInHalf,
                                         testsupport::Damage::headerZeroed),
                         [](const auto& info) {
                             // Spaces are removed because gtest parameter names may hold only
                             // letters, digits and underscores.
                             std::string name = testsupport::nameOf(info.param);
                             std::erase(name, ' ');
                             return name;
                         });

}  // namespace
