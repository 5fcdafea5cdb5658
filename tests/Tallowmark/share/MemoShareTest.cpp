/*
 * Checks shareItemFor, which turns one memo into at most one ShareItem by its kind code. Text
 * memos become dated text. Photo, video and location memos become a file in the memo's image
 * folder, voice memos one under documents/AudioFiles, and imported memos one under
 * documents/Files, each with the memo's text as caption. To-dos and reminders offer a .txt export
 * that writeTodoTextFile or writeReminderTextFile must write first. Stored names are cut to their
 * last component, and nothing is offered when that component is "..", empty, or a link leading out
 * of the folder.
 */
#include "Tallowmark/share/MemoShare.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include "ShareFixture.hpp"
#include "Tallowmark/share/TextExport.hpp"

namespace {

using app::ShareItem;
using sharetest::fs::path;
using tallowmark::MemoItem;
using tallowmark::shareItemFor;

// The dated header that opens every text a memo shares or exports in these tests.
const std::string kHeader = "--2024/05/06 Mon 12:00:00--\n";

class MemoShareTest : public sharetest::ShareFixture {};

TEST_F(MemoShareTest, EachKindOffersWhatItHolds) {
    struct Case {
        std::string what;
        MemoItem memo;
        std::optional<ShareItem> item;
    };
    MemoItem text = testsupport::memoOf("1", "Buy bread ☕");
    MemoItem photoMemo = photo("IMG_1.jpg", "jpeg");
    MemoItem voiceMemo = voice("2024-05-06 12-00-00.mp3", "mp3");
    MemoItem videoMemo = video("clip.mp4", "mp4");
    MemoItem mapMemo = location("map.png", "png");
    MemoItem fileMemo = imported(photoMemo.id.uuidString() + ".pdf", "pdf");
    // The voice item is offered by path even though no file was ever written, whereas
    // planBulkShare drops such a memo.
    MemoItem goneVoice = testsupport::memoOf("3", "gone");
    goneVoice.fileName = "/old/AudioFiles/never recorded.mp3";
    // The path names a real file under documents/Files, yet a stored "zip" memo offers nothing.
    MemoItem zipClaim =
        testsupport::memoOf("zip", (documents() / "Files" / fileMemo.fileName).string());
    MemoItem unknown = testsupport::memoOf("0", "unset kind");
    // An empty text memo and a photo memo without an image name offer nothing. To-dos and
    // reminders offer nothing until their export exists.
    const std::vector<Case> cases = {
        {"text as dated text", text, ShareItem::text(kHeader + "Buy bread ☕")},
        {"text without text", testsupport::memoOf("1", ""), std::nullopt},
        {"photo", photoMemo,
         ShareItem::file((imagesOf(photoMemo) / "IMG_1.jpg").string(), photoMemo.text)},
        {"photo without picture", testsupport::memoOf("2", "caption"), std::nullopt},
        {"voice by last component", voiceMemo,
         ShareItem::file((documents() / "AudioFiles" / "2024-05-06 12-00-00.mp3").string(),
                         voiceMemo.text)},
        {"voice whose file is gone", goneVoice,
         ShareItem::file((documents() / "AudioFiles" / "never recorded.mp3").string(), "gone")},
        {"video", videoMemo,
         ShareItem::file((imagesOf(videoMemo) / "clip.mp4").string(), videoMemo.text)},
        {"location's map picture", mapMemo,
         ShareItem::file((imagesOf(mapMemo) / "map.png").string(), mapMemo.text)},
        {"imported file", fileMemo,
         ShareItem::file((documents() / "Files" / fileMemo.fileName).string(), fileMemo.text)},
        {"to-do without its export", todo({{"milk", false}}), std::nullopt},
        {"reminder without its export", reminder(), std::nullopt},
        {"a stored memo claiming to be an archive", zipClaim, std::nullopt},
        {"unknown kind", unknown, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shareItemFor(c.memo), c.item) << c.what;
}

TEST_F(MemoShareTest, ToDoExportIsRewrittenWithTheCurrentTicks) {
    MemoItem memo = todo({{"milk", false}, {"eggs 🥚", true}});
    // The export lands in the memo's image folder as the identifier plus ".txt". It is written as
    // UTF-32 with a byte-order mark, which fromUtf32 checks and decodes.
    ASSERT_TRUE(tallowmark::writeTodoTextFile(memo));
    path exported = imagesOf(memo) / (memo.id.uuidString() + ".txt");
    EXPECT_EQ(shareItemFor(memo), ShareItem::file(exported.string(), memo.text));
    // The header comes first, then a blank line before the title and before each row. Each row
    // carries an unticked or ticked mark and its text, and the row title never appears.
    EXPECT_EQ(fromUtf32(readAll(exported)),
              kHeader + "\nTodo\n\n\u2610 milk\n\n\u2611\uFE0E eggs 🥚\n");

    memo.todoList[0].isCheck = true;
    // Writing again replaces the file, so it shows the current ticks.
    ASSERT_TRUE(tallowmark::writeTodoTextFile(memo));
    EXPECT_EQ(fromUtf32(readAll(exported)),
              kHeader + "\nTodo\n\n\u2611\uFE0E milk\n\n\u2611\uFE0E eggs 🥚\n");

    MemoItem empty = todo({});
    ASSERT_TRUE(tallowmark::writeTodoTextFile(empty));
    // An empty list ends right after the title.
    EXPECT_EQ(fromUtf32(readAll(imagesOf(empty) / (empty.id.uuidString() + ".txt"))),
              kHeader + "\nTodo\n");
}

TEST_F(MemoShareTest, ReminderExportHoldsHeaderTitleAndWhen) {
    MemoItem memo = reminder();
    ASSERT_TRUE(tallowmark::writeReminderTextFile(memo));
    path exported = imagesOf(memo) / (memo.id.uuidString() + ".txt");
    // Only the text and the address are exported; fileName is left out.
    EXPECT_EQ(fromUtf32(readAll(exported)), kHeader + "\nDentist\n\n2024/05/07 09:30 Never\n");
    EXPECT_EQ(shareItemFor(memo), ShareItem::file(exported.string(), memo.text));
}

TEST_F(MemoShareTest, HostileStoredNamesStayInsideTheirFolder) {
    path outside = write(dataHome / "secret.txt", "not yours");
    MemoItem linked = photo("innocent.jpg", "");
    sharetest::fs::remove(imagesOf(linked) / "innocent.jpg");
    // The photo's file is swapped for a link to secret.txt in dataHome.
    sharetest::fs::create_symlink(outside, imagesOf(linked) / "innocent.jpg");

    struct Case {
        std::string what;
        MemoItem memo;
        std::optional<ShareItem> item;
    };
    MemoItem climbing = testsupport::memoOf("2", "caption");
    climbing.image = {"../../../../secret.txt"};
    MemoItem absolute = testsupport::memoOf("5", "passwd");
    absolute.fileName = "/etc/passwd";
    MemoItem dots = testsupport::memoOf("4", "");
    dots.fileName = "..";
    MemoItem trailing = testsupport::memoOf("3", "x");
    trailing.fileName = "AudioFiles/";
    // The climbing image name keeps only "secret.txt" and is offered inside the memo's own folder,
    // though no such file exists there. "AudioFiles/" has an empty last component.
    const std::vector<Case> cases = {
        {"climbing out keeps the last component only", climbing,
         ShareItem::file((imagesOf(climbing) / "secret.txt").string(), "caption")},
        {"an absolute path keeps the last component only", absolute,
         ShareItem::file((documents() / "Files" / "passwd").string(), "passwd")},
        {"\"..\" offers nothing", dots, std::nullopt},
        {"a name ending in a slash offers nothing", trailing, std::nullopt},
        {"a link out of the folder offers nothing", linked, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shareItemFor(c.memo), c.item) << c.what;
}

TEST_F(MemoShareTest, NoMediaFolderMeansNothingWrittenOrOffered) {
    // "Images" is a file, so no memo folder can be made.
    write(documents() / "Images", "in the way");
    // The working folder is made current, so any file written by a relative path would appear
    // there and fail the final check.
    path working = dataHome / "working";
    sharetest::fs::create_directories(working);
    path before = sharetest::fs::current_path();
    sharetest::fs::current_path(working);
    MemoItem list = todo({{"milk", false}});
    EXPECT_FALSE(tallowmark::writeTodoTextFile(list));
    EXPECT_FALSE(tallowmark::writeReminderTextFile(reminder()));
    MemoItem picture = testsupport::memoOf("2", "caption");
    picture.image = {"a.jpg"};
    // With the image folder impossible to make, even a photo name is not offered.
    EXPECT_EQ(shareItemFor(picture), std::nullopt);
    EXPECT_EQ(shareItemFor(list), std::nullopt);
    // The old working folder is restored before the check, so later tests run where they expect.
    sharetest::fs::current_path(before);
    EXPECT_TRUE(sharetest::fs::is_empty(working)) << "nothing relative to the working folder";
}

}  // namespace
