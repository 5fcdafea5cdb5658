// Two machines syncing one cloud folder end up with the same memos and media.

#include <algorithm>
#include <set>

#include "Tallowmark/model/CloudFixture.hpp"

namespace {

using tallowmark::MemoItem;

// Helpers that make memos on one machine and check, by id and media bytes, that another machine
// holds them.
class CloudConverge : public testsupport::CloudMachines {
  protected:
    // Memos get one minute older each, so a start of 10 gives 10, 11 and 12 minutes ago.
    std::vector<MemoItem> madeOn(const std::string& machine,
                                 const std::vector<std::pair<std::string, std::string>>& kinds,
                                 double startMinutesAgo) {
        useMachine(machine);
        std::vector<MemoItem> memos;
        double minutesAgo = startMinutesAgo;
        for (const auto& [type, text] : kinds) {
            memos.push_back(memo(type, text, minutesAgo++));
            writeMedia(memos.back());
        }
        store(memos);
        return memos;
    }

    // A multiset, so a memo merged twice shows up as a repeated id and fails the comparison.
    static std::multiset<std::string> idsOf(const std::vector<MemoItem>& memos) {
        std::multiset<std::string> ids;
        for (const auto& item : memos)
            ids.insert(item.id.uuidString());
        return ids;
    }

    // Each media file must hold the bytes writeMedia put on the machine where the memo was made.
    void expectHoldsAll(const std::string& machine, const std::vector<MemoItem>& all) {
        useMachine(machine);
        EXPECT_EQ(idsOf(stored()), idsOf(all)) << "on machine " << machine;
        for (const auto& item : all) {
            for (const auto& relative : mediaOf(item))
                EXPECT_EQ(read(documents() / relative), "bytes of " + relative)
                    << relative << " on machine " << machine;
        }
    }
};

TEST_F(CloudConverge, MemosAndMediaMadeOnEitherMachineReachBothWithoutDuplicates) {
    // A starts at 10 minutes and B at 0, so no two creation times collide.
    auto onA = madeOn("A", {{"2", "cat photo"}, {"1", "hello from A"}, {"4", "a video"}}, 10);
    auto onB = madeOn("B", {{"3", "voice"}, {"5", "report"}, {"6", "park"}, {"1", "hi from B"}}, 0);
    std::vector<MemoItem> all = onA;
    all.insert(all.end(), onB.begin(), onB.end());

    // A uploads first, B merges A's memos and uploads its own, then A picks up B's.
    for (const char* machine : {"A", "B", "A"}) {
        useMachine(machine);
        runPass();
    }
    expectHoldsAll("A", all);
    expectHoldsAll("B", all);

    // Further passes change nothing.
    for (const char* machine : {"B", "A", "B"}) {
        useMachine(machine);
        runPass();
    }
    expectHoldsAll("A", all);
    expectHoldsAll("B", all);
    // The cloud's own collection must also hold each id exactly once.
    auto cloudCopy = tallowmark::decodeMemoItems(read(cloudDocuments() / "userinfo.info").value());
    ASSERT_TRUE(cloudCopy);
    EXPECT_EQ(idsOf(*cloudCopy), idsOf(all));
}

TEST_F(CloudConverge, AnInterruptedDownloadLeavesNoPartialFileAndTheNextPassCompletesIt) {
    auto onA = madeOn("A", {{"2", "big photo"}}, 0);
    auto relative = mediaOf(onA[0])[0];
    // Replaces the media with 100000 bytes so a copy cut off at 4096 is clearly partial.
    put(documents() / relative, std::string(100000, 'p'));
    runPass();
    ASSERT_EQ(read(cloudDocuments() / relative)->size(), 100000u);

    useMachine("B");
    // B's writes past 4096 bytes fail, so its download of the 100000-byte file breaks partway.
    cloud::failWritesAfterForTests(4096);
    runPass();
    auto folder = (documents() / relative).parent_path();
    EXPECT_FALSE(std::filesystem::exists(documents() / relative));
    // The folder may never have been made; if it was, it must be empty.
    if (std::filesystem::exists(folder)) {
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << "no temporary file may stay behind";
    }
    EXPECT_EQ(idsOf(stored()), idsOf(onA)) << "the merge does not depend on the file copies";

    // With the limit lifted, the next pass downloads the whole file.
    cloud::failWritesAfterForTests(std::nullopt);
    runPass();
    EXPECT_EQ(read(documents() / relative), std::string(100000, 'p'));
}

}  // namespace
