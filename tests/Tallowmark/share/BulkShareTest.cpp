/*
 * Checks planBulkShare. It takes the stored memos and a list of selected identifier strings, and
 * returns the media files to share and the text pieces to combine. ShareFixture writes each memo's
 * media where the planner looks, so which files exist decides what gets packed.
 */
#include "Tallowmark/share/BulkShare.hpp"

#include <gtest/gtest.h>

#include "ShareFixture.hpp"

namespace {

using sharetest::fs::path;
using tallowmark::BulkSharePlan;
using tallowmark::MemoItem;
using tallowmark::planBulkShare;

class BulkShareTest : public sharetest::ShareFixture {};

TEST_F(BulkShareTest, PacksExistingMediaAndTextsInSelectionOrder) {
    MemoItem first = testsupport::memoOf("1", "first");
    MemoItem empty = testsupport::memoOf("1", "");
    MemoItem picture = photo("a.jpg", "jpeg");
    MemoItem recording = voice("r.mp3", "mp3");
    MemoItem goneRecording = testsupport::memoOf("3", "gone");
    goneRecording.fileName = "/x/AudioFiles/gone.mp3";
    MemoItem list = todo({{"milk", true}});
    MemoItem when = reminder();
    MemoItem file = imported("f.pdf", "pdf");
    std::vector<MemoItem> items = {file,      when,    list,  goneRecording,
                                   recording, picture, empty, first};
    // The selection order differs from the storage order. It also holds an unmatched string and an
    // empty one, and neither adds anything.
    std::vector<std::string> selection = {when.id.uuidString(),          picture.id.uuidString(),
                                          "not an identifier",           first.id.uuidString(),
                                          goneRecording.id.uuidString(), empty.id.uuidString(),
                                          recording.id.uuidString(),     list.id.uuidString(),
                                          file.id.uuidString(),          ""};
    BulkSharePlan plan = planBulkShare(items, selection);
    // Files keep selection order: picture, recording, file. The recording is found under
    // documents/AudioFiles by its last name component, though its stored path points elsewhere.
    // goneRecording has no file, so it drops out.
    EXPECT_EQ(plan.files,
              (std::vector<path>{imagesOf(picture) / "a.jpg", documents() / "AudioFiles" / "r.mp3",
                                 documents() / "Files" / "f.pdf"}));
    const std::string header = "--2024/05/06 Mon 12:00:00--\n";
    // Each memo with text adds the dated header and then its lines. The reminder adds its title
    // and when-text, first adds its text, and the to-do adds its title and one marked row. The
    // memo with empty text adds nothing, not even a header.
    EXPECT_EQ(plan.pieces,
              (std::vector<std::string>{header, "Dentist\n", "2024/05/07 09:30 Never\n", header,
                                        "first\n", header, "Todo\n", "\u2611\uFE0E milk\n"}));
}

TEST_F(BulkShareTest, APartOfAnIdentifierPicksTheFirstMemoContainingIt) {
    MemoItem newer = testsupport::memoOf("1", "newer");
    MemoItem older = testsupport::memoOf("1", "older");
    // Four characters from inside the older memo's identifier. The newer identifier may hold them
    // by chance, so the expectation follows whichever memo comes first.
    std::string shared = older.id.uuidString().substr(9, 4);
    BulkSharePlan plan = planBulkShare({newer, older}, {shared});
    // Two pieces: the header and the picked memo's text.
    ASSERT_EQ(plan.pieces.size(), 2u);
    bool newerHasIt = newer.id.uuidString().find(shared) != std::string::npos;
    EXPECT_EQ(plan.pieces[1], newerHasIt ? "newer\n" : "older\n");
    EXPECT_TRUE(planBulkShare({newer, older}, {"zzzz"}).pieces.empty());
}

TEST_F(BulkShareTest, HostileNamesAndLinksAreLeftOut) {
    path outside = write(dataHome / "secret.txt", "not yours");
    MemoItem linked = photo("innocent.jpg", "");
    sharetest::fs::remove(imagesOf(linked) / "innocent.jpg");
    sharetest::fs::create_symlink(outside, imagesOf(linked) / "innocent.jpg");
    MemoItem climbing = testsupport::memoOf("5", "x");
    // Even cut to its last component, documents/Files holds no secret.txt, so nothing is found.
    climbing.fileName = "../../secret.txt";
    MemoItem folderName = testsupport::memoOf("4", "");
    folderName.fileName = "..";
    // A stored memo of kind "zip" that names a real file in dataHome is not shared either.
    MemoItem zipClaim = testsupport::memoOf("zip", outside.string());
    std::vector<MemoItem> items = {linked, climbing, folderName, zipClaim};
    std::vector<std::string> selection;
    for (const auto& memo : items)
        selection.push_back(memo.id.uuidString());
    BulkSharePlan plan = planBulkShare(items, selection);
    // None of these four memos contributes a file or a text piece.
    EXPECT_TRUE(plan.files.empty());
    EXPECT_TRUE(plan.pieces.empty());
}

}  // namespace
