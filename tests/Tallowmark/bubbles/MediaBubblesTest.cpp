/*
 * Drives the photo, video, location and file bubbles on a 390-wide test host and checks what they
 * draw, what a tap does, and how they react to the ImageFreshNotification. CellHost shows one cell
 * at a fixed height, and ColumnHost builds a memo's whole bubble column. The fixture replaces the
 * preview maker with one that records each PreviewRequest, so a tap that previews shows up both in
 * previews and as a "previewing" text. Media work runs on background workers, so showCell pumps
 * and then settles before a test reads a cell. Pictures and videos are written into the folder
 * AudioHelper gives for the memo's id.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Tallowmark/app/BubbleChoice.hpp"
#include "Tallowmark/audio/AudioHelper.hpp"
#include "Tallowmark/bubbles/FileListCell.hpp"
#include "Tallowmark/bubbles/ImageListCell.hpp"
#include "Tallowmark/bubbles/MapDirections.hpp"
#include "Tallowmark/bubbles/PreviewLink.hpp"
#include "Tallowmark/bubbles/VideoListCell.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "platform/app/Application.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/media/ThumbnailCache.hpp"
#include "platform/media/Workers.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/FreshData.hpp"
#include "support/MediaFixtures.hpp"
#include "support/PrivateSessionBus.hpp"

namespace {

namespace fs = std::filesystem;
using tallowmark::AudioHelper;
using tallowmark::MemoItem;

// Reads the whole file as bytes, so a test can show a file was left byte for byte as it was.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Shows one bubble at the height the conversation gives it.
template <typename Cell>
class CellHost : public ui::View {
  public:
    CellHost(typename Cell::Inputs inputs, double height)
        : inputs(std::move(inputs)), height(height) {}
    // The cell is named "cell" so cell() can find it again once the host has built it. The frame
    // fixes only the height and leaves the width to the host.
    ui::Element body() override { return embed<Cell>("cell", inputs).frame(std::nullopt, height); }
    Cell& cell() { return *findChild<Cell>("cell"); }
    typename Cell::Inputs inputs;
    double height;
};

// The bubble column of one memo, as a conversation row builds it.
class ColumnHost : public ui::View {
  public:
    ColumnHost(MemoItem memo, tallowmark::BubbleActions actions)
        : memo(std::move(memo)), actions(std::move(actions)) {}
    // The column is laid out for 390, the same width as the host.
    ui::Element body() override { return tallowmark::bubbleColumn(*this, memo, 390, actions); }
    MemoItem memo;
    tallowmark::BubbleActions actions;
};

class MediaBubblesTest : public testsupport::FreshData {
  protected:
    std::unique_ptr<ui::TestHost> host;
    std::vector<tallowmark::PreviewRequest> previews;

    void SetUp() override {
        FreshData::SetUp();
        // The thumbnail cache is shared, so it is emptied to keep one test's decoded pictures out
        // of the next.
        media::ThumbnailCache::shared().clear();
        host = std::make_unique<ui::TestHost>(QSizeF(390, 200), ui::EdgeInsets{});
        tallowmark::setPreviewMaker([this](const tallowmark::PreviewRequest& request) {
            previews.push_back(request);
            return ui::Text("previewing " + fs::path(request.url).filename().string());
        });
    }
    void TearDown() override {
        // Removed before the host goes, so this maker, which captures the fixture, is not left
        // installed for later tests.
        tallowmark::setPreviewMaker({});
        host.reset();
        FreshData::TearDown();
    }
    void settle() {
        // Repeated so that work queued during an earlier round also finishes before the test reads
        // the cell.
        for (int i = 0; i < 3; ++i) {
            media::waitForWorkersForTests();
            host->pump();
        }
    }
    static MemoItem memoOfKind(const std::string& type, const std::string& text) {
        MemoItem memo;
        memo.type = type;
        memo.text = text;
        memo.tag = {""};
        return memo;
    }
    static fs::path folderOf(const MemoItem& memo) {
        // The memo's own folder, looked up by its id; each picture or video a test writes goes
        // here.
        return AudioHelper::shared().imagePath(memo.id.uuidString());
    }
    template <typename Cell>
    Cell& showCell(typename Cell::Inputs inputs, double height) {
        // show builds the view; the extra pump lays it out before settle waits for the decodes it
        // started.
        auto& root = host->show<CellHost<Cell>>(std::move(inputs), height);
        host->pump();
        settle();
        return root.cell();
    }
};

bool isRed(QColor c) {
    // Loose thresholds, so the pixels of a scaled, decoded picture still count as red or blue.
    return c.red() > 160 && c.blue() < 100 && c.green() < 100;
}
bool isBlue(QColor c) {
    return c.blue() > 160 && c.red() < 100 && c.green() < 100;
}

TEST_F(MediaBubblesTest, APhotoShowsRightWayUpWithItsCaption) {
    MemoItem memo = memoOfKind("2", "Beach");
    const std::string id = memo.id.uuidString();
    memo.image = {id + ".jpg"};
    // Stored on its side (left red, right blue) with the orientation that turns it upright.
    testsupport::makeSplitPicture(folderOf(memo) / (id + ".jpg"), 400, 200, 6);
    auto& cell = showCell<tallowmark::ImageListCell>({memo, false, {}}, 200);
    ASSERT_EQ(cell.images().size(), 1u);
    // The picture is stored 400 × 200 on its side and becomes 200 × 400 once its orientation is
    // applied.
    EXPECT_EQ(cell.images()[0].size(), QSize(200, 400));
    EXPECT_TRUE(host->exists(ui::byText("Beach")));
    auto frame = host->frame(ui::byId("photo.0"));
    ASSERT_TRUE(frame);
    EXPECT_DOUBLE_EQ(frame->width(), 200);
    EXPECT_DOUBLE_EQ(frame->left(), 0);  // the bubble's pictures start at its leading edge
    QImage shot = host->snapshot();
    // Filled into the square: red above, blue below.
    EXPECT_TRUE(isRed(shot.pixelColor(int(frame->center().x()), int(frame->top() + 20))));
    EXPECT_TRUE(isBlue(shot.pixelColor(int(frame->center().x()), int(frame->bottom() - 40))));
}

TEST_F(MediaBubblesTest, TappingAPhotoPreviewsItsFileAndInEditModeSelectsInstead) {
    MemoItem memo = memoOfKind("2", "Two");
    const std::string id = memo.id.uuidString();
    memo.image = {"a.jpg", "b.jpg"};
    testsupport::makeSplitPicture(folderOf(memo) / "a.jpg", 20, 20);
    testsupport::makeSplitPicture(folderOf(memo) / "b.jpg", 20, 20);
    auto& cell = showCell<tallowmark::ImageListCell>({memo, false, {}}, 200);
    auto first = host->frame(ui::byId("photo.0"));
    auto second = host->frame(ui::byId("photo.1"));
    ASSERT_TRUE(first && second);
    EXPECT_DOUBLE_EQ(first->left(), second->right() + 1);  // the first stands at the right
    // Tapping the second picture previews b.jpg. The request carries b.jpg's full path in the memo
    // folder, the memo's text as title, and the memo itself.
    ASSERT_TRUE(host->tap(ui::byId("photo.1")));
    EXPECT_TRUE(cell.isShowFullView());
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews.back().url, (folderOf(memo) / "b.jpg").string());
    EXPECT_EQ(previews.back().title, "Two");
    EXPECT_EQ(previews.back().inMemo.id, memo.id);
    EXPECT_TRUE(host->exists(ui::byText("previewing b.jpg")));

    // A fresh host, so the edit-mode cell is built from scratch with no full view left open.
    host.reset();
    host = std::make_unique<ui::TestHost>(QSizeF(390, 200), ui::EdgeInsets{});
    previews.clear();
    std::vector<foundation::Notification> selections;
    foundation::Observers observers;
    // Editing is the second Inputs field. In edit mode a tap posts this notification with the memo
    // instead of previewing.
    observers.observe("EditCheckhNotificationNameForCell",
                      [&](const foundation::Notification& n) { selections.push_back(n); });
    auto& editing = showCell<tallowmark::ImageListCell>({memo, true, {}}, 200);
    ASSERT_TRUE(host->tap(ui::byId("photo.0")));
    EXPECT_FALSE(editing.isShowFullView());
    EXPECT_TRUE(previews.empty());
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].info<MemoItem>("memo")->id, memo.id);
}

TEST_F(MediaBubblesTest, HostileNamesTouchNothingOutsideTheMemoFolder) {
    MemoItem memo = memoOfKind("2", "Hostile");
    const fs::path folder = folderOf(memo);
    const fs::path outside = dataHome / "outside.jpg";
    testsupport::makeSplitPicture(outside, 20, 20);
    const auto before = readAll(outside);
    fs::create_symlink(outside, folder / "link.jpg");
    // Empty, dot and dot-dot names, a relative name climbing out of the folder, an absolute path,
    // and a symlink that resolves outside it: each is expected to load no picture.
    memo.image = {"", ".", "..", "../../outside.jpg", outside.string(), "link.jpg"};
    auto& cell = showCell<tallowmark::ImageListCell>({memo, false, {}}, 200);
    ASSERT_EQ(cell.images().size(), memo.image.size());  // every cell keeps its place
    for (const QImage& picture : cell.images())
        EXPECT_TRUE(picture.isNull());
    for (std::size_t i = 0; i < memo.image.size(); ++i) {
        // Each tap must leave the full view shut; the name streamed after the check labels a
        // failure.
        ASSERT_TRUE(host->tap(ui::byId("photo." + std::to_string(i))));
        EXPECT_FALSE(cell.isShowFullView()) << memo.image[i];
    }
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(fs::is_directory(folder));

    // A video memo whose names are hostile is neither measured nor written.
    tallowmark::Memo store(tallowmark::FolderItem{});
    MemoItem video = memoOfKind("4", "Clip");
    // The name goes through ".." even though it names the memo's id again. The checks below show
    // it is still refused: the duration stays and the folder stays empty.
    video.fileName = "../" + video.id.uuidString() + "/x.mov";
    video.image = {""};
    video.address = "0:00:09";
    ASSERT_TRUE(store.addMemo(video));
    host.reset();
    host = std::make_unique<ui::TestHost>(QSizeF(390, 200), ui::EdgeInsets{});
    showCell<tallowmark::VideoListCell>({video, &store, false}, 200);
    foundation::NotificationCenter::defaultCenter().post("ImageFreshNotification", {},
                                                         foundation::UserInfo{{"memoItem", video}});
    settle();
    EXPECT_EQ(store.items().front().address, "0:00:09");
    EXPECT_TRUE(fs::is_directory(folderOf(video)));
    EXPECT_TRUE(fs::is_empty(folderOf(video)));
    // The outside picture still holds the bytes it had before any bubble was shown.
    EXPECT_EQ(readAll(outside), before);
}

TEST_F(MediaBubblesTest, AFreshNoticeReloadsOnlyTheBubblesOfItsMemo) {
    MemoItem memo = memoOfKind("2", "Marked");
    memo.image = {"p.png"};
    testsupport::makeSplitPicture(folderOf(memo) / "p.png", 40, 20);
    auto& cell = showCell<tallowmark::ImageListCell>({memo, false, {}}, 200);
    ASSERT_EQ(cell.images()[0].size(), QSize(40, 20));
    testsupport::makeSplitPicture(folderOf(memo) / "p.png", 30, 30);  // saved markup
    auto& centre = foundation::NotificationCenter::defaultCenter();
    // A default memo has a different id, so this notice leaves the cell's picture as it was.
    centre.post("ImageFreshNotification", {}, foundation::UserInfo{{"memoItem", MemoItem()}});
    settle();
    EXPECT_EQ(cell.images()[0].size(), QSize(40, 20));
    centre.post("ImageFreshNotification", {}, foundation::UserInfo{{"memoItem", memo}});
    // Until the new picture is decoded the bubble goes on showing the one it had.
    EXPECT_EQ(cell.images()[0].size(), QSize(40, 20));
    // After one pump the cell still holds a picture, never an empty one, while the new decode
    // runs.
    host->pump();
    EXPECT_FALSE(cell.images()[0].isNull());
    settle();
    EXPECT_EQ(cell.images()[0].size(), QSize(30, 30));
}

class VideoBubbleTest : public MediaBubblesTest {
  protected:
    std::unique_ptr<tallowmark::Memo> store;
    MemoItem memo;
    fs::path video, thumb;

    void SetUp() override {
        MediaBubblesTest::SetUp();
        // An empty folder item. The memo is added to this store so the trim test can check what
        // the store keeps.
        store = std::make_unique<tallowmark::Memo>(tallowmark::FolderItem{});
        memo = memoOfKind("4", "Trip");
        const std::string id = memo.id.uuidString();
        memo.fileName = id + ".mov";
        memo.image = {id + ".jpg"};
        memo.address = "0:00:03";
        memo.tag = {"Tag_Star"};
        // A 3-second, 160 × 120 red clip, matching the "0:00:03" duration stored above.
        video = testsupport::makeVideo(folderOf(memo) / memo.fileName, 3, 160, 120, "red");
        thumb = folderOf(memo) / (id + ".jpg");
        testsupport::makeSplitPicture(thumb, 160, 120);
        ASSERT_TRUE(store->addMemo(memo));
    }
    void TearDown() override {
        // The host goes first, because its cell was given store.get() and must not outlive the
        // store.
        host.reset();
        store.reset();
        MediaBubblesTest::TearDown();
    }
    void postFresh() {
        // Tells every shown cell that this memo's media changed, then lets the resulting work
        // finish.
        foundation::NotificationCenter::defaultCenter().post(
            "ImageFreshNotification", {}, foundation::UserInfo{{"memoItem", memo}});
        settle();
    }
};

TEST_F(VideoBubbleTest, ShowsItsThumbnailCaptionAndDurationAndOpensThePreview) {
    auto& cell = showCell<tallowmark::VideoListCell>({memo, store.get(), false}, 200);
    EXPECT_EQ(cell.imageV().size(), QSize(160, 120));
    EXPECT_TRUE(host->exists(ui::byText("Trip")));
    EXPECT_TRUE(host->exists(ui::byText("0:00:03")));
    // The play badge is drawn over the thumbnail.
    EXPECT_TRUE(host->exists(ui::byPicture("Recording_Play")));
    ASSERT_TRUE(host->tap(ui::byId("video")));
    EXPECT_TRUE(cell.isShowVideoPlay());
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews.back().url, video.string());
    EXPECT_EQ(previews.back().inMemo.id, memo.id);
}

TEST_F(VideoBubbleTest, ATrimStoresOnlyTheNewDurationAndRenewsTheThumbnail) {
    showCell<tallowmark::VideoListCell>({memo, store.get(), false}, 200);
    fs::remove(video);
    // A 1-second, 80 × 60 blue clip replaces the 3-second red one.
    testsupport::makeVideo(video, 1, 80, 60, "blue");  // the trimmed file
    postFresh();
    host->pump();
    ASSERT_EQ(store->items().size(), 1u);
    const MemoItem& stored = store->items().front();
    // Only the duration follows the new file; every other field is checked against the one added
    // in SetUp.
    EXPECT_EQ(stored.address, "0:00:01");
    EXPECT_EQ(stored.text, "Trip");
    EXPECT_EQ(stored.tag, std::vector<std::string>{"Tag_Star"});
    EXPECT_EQ(stored.image, memo.image);
    EXPECT_EQ(stored.fileName, memo.fileName);
    EXPECT_EQ(stored.createDate, memo.createDate);
    QImage renewed(QString::fromStdString(thumb.string()));
    ASSERT_EQ(renewed.size(), QSize(80, 60));
    // The renewed thumbnail's centre pixel is blue, so it was taken from the new clip.
    EXPECT_GT(renewed.pixelColor(40, 30).blue(), 150);
}

TEST_F(VideoBubbleTest, AnUnreadableVideoKeepsTheDurationAndTheThumbnail) {
    showCell<tallowmark::VideoListCell>({memo, store.get(), false}, 200);
    const std::string thumbnailBefore = readAll(thumb);
    // Overwritten with text, so the file can no longer be read as a video.
    std::ofstream(video, std::ios::trunc) << "not a video any more";
    postFresh();
    EXPECT_EQ(store->items().front().address, "0:00:03");
    EXPECT_EQ(readAll(thumb), thumbnailBefore);
}

TEST_F(VideoBubbleTest, OtherMemosAndEditModeLeaveItAlone) {
    std::vector<foundation::Notification> selections;
    foundation::Observers observers;
    observers.observe("EditCheckhNotificationNameForCell",
                      [&](const foundation::Notification& n) { selections.push_back(n); });
    auto& cell = showCell<tallowmark::VideoListCell>({memo, store.get(), true}, 200);
    fs::remove(video);
    testsupport::makeVideo(video, 1);
    // The file has changed, but the notice names another memo, so the duration is not measured
    // again.
    foundation::NotificationCenter::defaultCenter().post(
        "ImageFreshNotification", {}, foundation::UserInfo{{"memoItem", MemoItem()}});
    settle();
    EXPECT_EQ(store->items().front().address, "0:00:03");
    ASSERT_TRUE(host->tap(ui::byId("video")));
    // In edit mode the tap posts one selection and does not play.
    EXPECT_FALSE(cell.isShowVideoPlay());
    EXPECT_EQ(selections.size(), 1u);
}

TEST_F(MediaBubblesTest, EachMediaKindGetsItsBubbleAtItsHeight) {
    struct Case {
        const char* type;
        const char* id;
        double height;
    };
    // Types 2 and 6 both show their picture as photo.0, type 4 shows a video and type 5 a file
    // tile. The file tile is 128 high and the others 200.
    for (const Case& c : {Case{"2", "photo.0", 200}, Case{"6", "photo.0", 200},
                          Case{"4", "video", 200}, Case{"5", "file", 128}}) {
        MemoItem memo = memoOfKind(c.type, "Kind");
        // Every case gets both a picture name and a file name, so each kind finds the field it
        // reads.
        memo.image = {"x.jpg"};
        memo.fileName = "x.bin";
        host.reset();
        // The host is taller than 200, so no bubble is cut short by it.
        host = std::make_unique<ui::TestHost>(QSizeF(390, 400), ui::EdgeInsets{});
        host->show<ColumnHost>(memo, tallowmark::BubbleActions{});
        settle();
        auto frame = host->frame(ui::byId(c.id));
        ASSERT_TRUE(frame) << c.type;
        EXPECT_DOUBLE_EQ(frame->height(), c.height) << c.type;
    }
}

TEST_F(MediaBubblesTest, ALocationPictureAsksForDirectionsAndNeverPreviews) {
    MemoItem memo = memoOfKind("6", "Harbour café");
    memo.image = {"map.jpg"};
    testsupport::makeSplitPicture(folderOf(memo) / "map.jpg", 40, 40);
    std::vector<MemoItem> asked;
    auto& cell = showCell<tallowmark::ImageListCell>(
        {memo, false, [&](const MemoItem& tapped) { asked.push_back(tapped); }}, 200);
    EXPECT_TRUE(host->exists(ui::byText("Harbour café")));
    ASSERT_TRUE(host->tap(ui::byId("photo.0")));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].id, memo.id);
    EXPECT_FALSE(cell.isShowFullView());
    EXPECT_TRUE(previews.empty());
}

// The desktop's opener may start and still open nothing (an xdg-open with no browser to hand the
// address to ends with status 3): the tap then says so in the window once the opener has answered.
TEST_F(MediaBubblesTest, ALocationTapTellsWhenTheDesktopsOpenerFoundNoBrowser) {
    // A shell script takes the opener's place. It writes the address it was given to asked and
    // ends with status 3.
    const fs::path opener = dataHome / "xdg-open";
    const fs::path asked = dataHome / "asked";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << asked.string() << "'\nexit 3\n";
    // owner_all lets the script be run.
    fs::permissions(opener, fs::perms::owner_all);
    app::Application::setOpenerProgram(opener.string());
    MemoItem memo = memoOfKind("6", "Harbour");
    memo.latitude = "48.85837";
    memo.longitude = "2.294481";
    memo.image = {"map.jpg"};
    testsupport::makeSplitPicture(folderOf(memo) / "map.jpg", 40, 40);
    // The real openMapDirections is the tap action, so the address is built from the memo's
    // coordinates.
    showCell<tallowmark::ImageListCell>({memo, false, &tallowmark::openMapDirections}, 200);
    ASSERT_TRUE(host->tap(ui::byId("photo.0")));
    // The notice appears only after the opener has exited, so the test pumps until it shows.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !ui::shownNotice(host->host()).empty(); }));
    EXPECT_EQ(ui::shownNotice(host->host()),
              "The map could not be opened: no web browser is set up on this desktop");
    EXPECT_EQ(readAll(asked), "https://www.openstreetmap.org/directions?to=48.85837,2.294481\n");
    // Restores the default opener for later tests.
    app::Application::setOpenerProgram(std::nullopt);
}

// A larger unit is taken only when the count is above 1024 of the unit below. So 1024 stays
// "1024.00 bytes", while 1025 becomes 1025 / 1024 ≈ 1.0009, shown as "1.00 KB". INT64_MAX is 2^63
// − 1 bytes, just under 8 × 2^60, which rounds to "8.00 EB".
TEST(FileSizeText, StepsBy1024WithTwoDecimals) {
    struct Case {
        std::uintmax_t bytes;
        const char* text;
    };
    const Case cases[] = {{0, "0.00 bytes"},
                          {1024, "1024.00 bytes"},
                          {1025, "1.00 KB"},
                          {1024 * 1024, "1024.00 KB"},
                          {1024 * 1024 + 1, "1.00 MB"},
                          {std::uintmax_t(3) << 30, "3.00 GB"},
                          {std::uintmax_t(INT64_MAX), "8.00 EB"}};
    for (const Case& c : cases)
        EXPECT_EQ(tallowmark::FileListCell::sizeText(c.bytes), c.text) << c.bytes;
}

TEST_F(MediaBubblesTest, AFileShowsItsNameAndSizeAndOpensOnlyWhenItExists) {
    MemoItem memo = memoOfKind("5", "report.pdf");
    memo.fileName = memo.id.uuidString() + ".pdf";
    // A file memo keeps its file in the shared file folder, not in the memo's picture folder.
    const fs::path stored = fs::path(AudioHelper::shared().filePath()) / memo.fileName;
    // 1025 bytes, which sizeText shows as 1.00 KB.
    std::ofstream(stored) << std::string(1025, 'x');
    auto& cell = showCell<tallowmark::FileListCell>({memo}, 128);
    EXPECT_TRUE(host->exists(ui::byText("report.pdf\n1.00 KB")));
    auto frame = host->frame(ui::byId("file"));
    ASSERT_TRUE(frame);
    EXPECT_DOUBLE_EQ(frame->width(), 128);
    ASSERT_TRUE(host->tap(ui::byId("file")));
    EXPECT_TRUE(cell.isFullView());
    ASSERT_FALSE(previews.empty());
    EXPECT_EQ(previews.back().url, stored.string());
    EXPECT_NE(previews.back().inMemo.id, memo.id);  // a default memo: no bubble matches it

    for (const std::string& name :
         {memo.id.uuidString() + ".missing", std::string("../x.pdf"), std::string("")}) {
        host.reset();
        host = std::make_unique<ui::TestHost>(QSizeF(390, 200), ui::EdgeInsets{});
        MemoItem other = memo;
        other.fileName = name;
        auto& missing = showCell<tallowmark::FileListCell>({other}, 128);
        EXPECT_TRUE(host->exists(ui::byText("report.pdf\n0.00 bytes"))) << name;
        ASSERT_TRUE(host->tap(ui::byId("file")));
        EXPECT_FALSE(missing.isFullView()) << name;
    }
}

}  // namespace
