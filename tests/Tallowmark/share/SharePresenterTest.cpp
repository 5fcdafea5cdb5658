/*
 * Runs SharePresenter in a TestHost, through a Screen view that owns it as the child named
 * "sharing" over a Memo store. shareMemo opens a share sheet for one memo. shareSelection packs
 * the chosen memos into a zip archive on a worker and shows progress with a cancel button while
 * isPacking holds. It then offers the archive or shows an alert. pump runs the main queue that
 * delivers the worker's outcome, and outside zip readers read the archives back to check their
 * entries.
 */
#include "Tallowmark/share/SharePresenter.hpp"

#include <gtest/gtest.h>
#include <utime.h>

#include "ShareFixture.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/FullDisk.hpp"
#include "support/ZipInspection.hpp"

namespace {

using sharetest::fs::path;
using tallowmark::MemoItem;
using tallowmark::SharePresenter;
namespace fs = std::filesystem;

class Screen : public ui::View {
  public:
    explicit Screen(tallowmark::Memo& store) : store_(store) {}
    // The child is made under the name "sharing", and presenter finds it by that same name.
    ui::Element body() override { return ui::Element(child<SharePresenter>("sharing", store_)); }
    SharePresenter& presenter() { return *findChild<SharePresenter>("sharing"); }

  private:
    // Held by reference, so the store must outlive the view.
    tallowmark::Memo& store_;
};

class SharePresenterTest : public sharetest::ShareFixture {
  protected:
    std::unique_ptr<tallowmark::Memo> store;
    std::unique_ptr<ui::TestHost> host;
    Screen* screen = nullptr;

    void SetUp() override {
        ShareFixture::SetUp();
        // English, so the alert title can be compared with English text.
        foundation::setLanguageForTests("en");
        store = std::make_unique<tallowmark::Memo>(tallowmark::FolderItem{});
        host = std::make_unique<ui::TestHost>();
        screen = &host->show<Screen>(*store);
    }
    // The host goes first because its Screen refers to the store.
    void TearDown() override {
        host.reset();
        store.reset();
        ShareFixture::TearDown();
    }
    SharePresenter& presenter() { return screen->presenter(); }
    // Lets the worker finish and delivers its outcome.
    void finishPacking() {
        // Waits only when a job exists; pump then delivers any outcome the worker posted.
        if (auto* job = presenter().archiveJob())
            job->waitForWorker();
        host->pump();
    }
    std::vector<std::string> exportFolder() const {
        std::vector<std::string> names;
        path zip = documents() / "Images" / "zip";
        if (fs::exists(zip))
            for (const auto& entry : fs::directory_iterator(zip))
                names.push_back(entry.path().filename().string());
        // Sorted so the listing does not depend on directory order.
        std::sort(names.begin(), names.end());
        return names;
    }
    static void stamp(const path& file, std::time_t when) {
        // Sets both access and modification time to when, and the archive entries carry the
        // modification time.
        utimbuf times{when, when};
        utime(file.c_str(), &times);
    }
    static std::string localStamp(std::time_t when) {
        std::tm local{};
        // Entry times are compared in local time, so the expected text is formatted the same way.
        localtime_r(&when, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return text;
    }
};

TEST_F(SharePresenterTest, ARowShareOpensTheSheetWithWhatTheMemoOffers) {
    MemoItem list = todo({{"milk", false}});
    presenter().shareMemo(list);
    host->pump();
    path exported = imagesOf(list) / (list.id.uuidString() + ".txt");
    EXPECT_TRUE(fs::exists(exported)) << "written before the sheet looks for it";
    EXPECT_TRUE(host->exists(ui::byText(list.text + ".txt"))) << "under the memo's name";
    EXPECT_TRUE(host->exists(ui::byId("share.showInFolder")));

    host->tap(ui::byId("share.done"));
    // Done closes the sheet and clears the subject.
    EXPECT_FALSE(presenter().shareSubject());
    presenter().shareMemo(testsupport::memoOf("1", "hello"));
    host->pump();
    // A text memo is shared as the header followed directly by its text, with no trailing newline.
    EXPECT_TRUE(host->exists(ui::byText("--2024/05/06 Mon 12:00:00--\nhello")));

    host->tap(ui::byId("share.done"));
    presenter().shareMemo(testsupport::memoOf("1", ""));
    host->pump();
    // An empty text memo opens the sheet's nothing-to-share state.
    EXPECT_TRUE(host->exists(ui::byId("share.nothing")));
}

TEST_F(SharePresenterTest, ABulkShareIsOneArchiveThatOtherToolsRead) {
    const std::time_t when = 1677906368;
    // Both photos keep the name a.jpg in different memo folders, so the archive must rename one of
    // them.
    MemoItem one = photo("a.jpg", "first picture");
    MemoItem two = photo("a.jpg", "second picture, longer");
    MemoItem named = imported("Überblick 日本.pdf", "pdf bytes");
    MemoItem note = testsupport::memoOf("1", "remember ☕");
    MemoItem gone = testsupport::memoOf("3", "gone");
    gone.fileName = "/x/gone.mp3";
    stamp(imagesOf(one) / "a.jpg", when);
    stamp(imagesOf(two) / "a.jpg", when + 60);
    stamp(documents() / "Files" / "Überblick 日本.pdf", when + 120);
    // The storage order differs from the selection order, and the entries follow the selection.
    store->setItems({note, gone, named, two, one});
    presenter().shareSelection({one.id.uuidString(), note.id.uuidString(), two.id.uuidString(),
                                gone.id.uuidString(), named.id.uuidString()});
    // Laid out without running the main queue, where a fast worker's outcome may already wait.
    host->host().update();
    EXPECT_TRUE(presenter().isPacking());
    EXPECT_TRUE(host->exists(ui::byId("archive.progress")));
    finishPacking();
    EXPECT_FALSE(presenter().isPacking());
    EXPECT_FALSE(host->exists(ui::byId("archive.progress")));

    ASSERT_TRUE(presenter().shareSubject());
    const auto& items = presenter().shareSubject()->items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, app::ShareItem::Kind::file);
    path archive = items[0].value;
    EXPECT_EQ(archive.parent_path(), documents() / "Images" / "zip");
    EXPECT_EQ(archive.extension(), ".zip");
    EXPECT_TRUE(host->exists(ui::byText(archive.filename().string())));

    auto tested = testsupport::unzipTest(archive);
    EXPECT_EQ(tested.exitCode, 0) << tested.output;
    std::string error;
    auto entries = testsupport::pythonZipEntries(archive, &error);
    ASSERT_EQ(entries.size(), 4u) << error;
    // Sizes are the content lengths: "first picture" is 13 bytes, "second picture, longer" 22 and
    // "pdf bytes" 9. The second a.jpg becomes "a 2.jpg", and the gone voice memo adds no entry.
    EXPECT_EQ(entries[0], (testsupport::ZipEntryFacts{"a.jpg", 13, localStamp(when), true, 0644}));
    EXPECT_EQ(entries[1],
              (testsupport::ZipEntryFacts{"a 2.jpg", 22, localStamp(when + 60), true, 0644}));
    EXPECT_EQ(entries[2], (testsupport::ZipEntryFacts{"Überblick 日本.pdf", 9,
                                                      localStamp(when + 120), true, 0644}));
    // The text memo goes last, into one combined .txt in the same UTF-32 form as single exports:
    // the header, a blank line, then the text.
    EXPECT_EQ(path(entries[3].name).extension(), ".txt");
    EXPECT_EQ(fromUtf32(testsupport::pythonZipRead(archive, entries[3].name)),
              "--2024/05/06 Mon 12:00:00--\n\nremember ☕\n");
    EXPECT_EQ(testsupport::pythonZipRead(archive, "a 2.jpg"), "second picture, longer");
    EXPECT_EQ(exportFolder().size(), 2u) << "the archive and its combined text, nothing else";
}

TEST_F(SharePresenterTest, TwoBulkSharesMakeTwoArchivesAndTheSecondIsOffered) {
    MemoItem note = testsupport::memoOf("1", "only text");
    store->setItems({note});
    presenter().shareSelection({note.id.uuidString()});
    finishPacking();
    std::string first = presenter().shareSubject()->items[0].value;
    host->tap(ui::byId("share.done"));
    presenter().shareSelection({note.id.uuidString()});
    finishPacking();
    std::string second = presenter().shareSubject()->items[0].value;
    // Each share makes a new archive name. The first archive and its text stay, giving four files.
    EXPECT_NE(first, second);
    EXPECT_EQ(exportFolder().size(), 4u);
    auto entries = testsupport::pythonZipEntries(second);
    ASSERT_EQ(entries.size(), 1u) << "text memos only: the combined text alone";
}

TEST_F(SharePresenterTest, CancelLeavesNoArchiveAndNoSheet) {
    // A 4 MiB picture (4 << 20 bytes).
    MemoItem picture = photo("big.jpg", std::string(4 << 20, 'p'));
    store->setItems({picture});
    presenter().shareSelection({picture.id.uuidString()});
    host->host().update();  // the outcome of a fast worker waits on the main queue
    // ASSERT because there is nothing to test without the cancel button; the tap comes before any
    // outcome is delivered.
    ASSERT_TRUE(host->tap(ui::byId("archive.cancel")));
    finishPacking();
    EXPECT_FALSE(presenter().isPacking());
    EXPECT_FALSE(presenter().shareSubject());
    EXPECT_FALSE(host->alertShown()) << "cancelling is not a failure";
    // Nothing is left in the zip folder, not even the combined text.
    EXPECT_TRUE(exportFolder().empty());
}

TEST_F(SharePresenterTest, AFailedArchiveIsReportedAndLeavesNothingHalfWritten) {
    MemoItem picture = photo("big.jpg", std::string(1 << 20, 'p'));
    store->setItems({picture});
    {
        // The worker is awaited while the full disk is in place, so its writes fail; the outcome
        // is delivered only after the scope ends.
        testsupport::FullDisk disk;
        presenter().shareSelection({picture.id.uuidString()});
        if (auto* job = presenter().archiveJob())
            job->waitForWorker();
    }
    host->pump();
    EXPECT_FALSE(presenter().isPacking());
    EXPECT_FALSE(presenter().shareSubject());
    EXPECT_TRUE(host->alertShown());
    EXPECT_EQ(host->alertTitle(), "Could not make the archive");
    // The failure leaves no partial archive or text behind.
    EXPECT_TRUE(exportFolder().empty());
}

}  // namespace
