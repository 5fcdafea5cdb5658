#include "platform/app/ShareSheet.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDBusConnection>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <fstream>
#include <sstream>

#include "platform/app/ShareActions.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/BrowserCatcher.hpp"
#include "support/FreshData.hpp"
#include "support/PrivateSessionBus.hpp"

namespace {

namespace fs = std::filesystem;
using app::ShareItem;

// A file manager of the test's own: it records what it was asked to show.
class TestFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
  public:
    // Collects every URI the sheet asks to show, across calls.
    QStringList shown;
  public slots:
    void ShowItems(const QStringList& uris, const QString& /*startupId*/) { shown += uris; }
};

class SheetHolder : public ui::View {
  public:
    std::vector<ShareItem> items;
    int doneTaps = 0;
    ui::Element body() override {
        // Rebuilt on each body pass from the current items, with a done handler that counts taps.
        return embed<app::ShareSheet>("sheet",
                                      app::ShareSheetInputs{items, [this] { ++doneTaps; }});
    }
    app::ShareSheet* sheet() { return findChild<app::ShareSheet>("sheet"); }
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ShareSheetTest : public testsupport::FreshData {
  protected:
    std::unique_ptr<ui::TestHost> host;
    SheetHolder* holder = nullptr;
    fs::path file;

    void SetUp() override {
        FreshData::SetUp();
        foundation::setLanguageForTests("en");
        // A space and a non-ASCII letter in the name exercise path and URL conversion on copy,
        // save and show.
        file = dataHome / "Bild ü.jpg";
        std::ofstream(file, std::ios::binary) << "picture bytes";
    }
    void TearDown() override {
        // The host and its widgets go before the data folder they may refer to is removed.
        host.reset();
        FreshData::TearDown();
    }
    // Replaces any earlier host and sheet, then sets the items and pumps so the new body is built
    // before the test looks.
    void show(std::vector<ShareItem> items) {
        host = std::make_unique<ui::TestHost>();
        holder = &host->show<SheetHolder>();
        holder->items = std::move(items);
        holder->setNeedsBody();
        host->pump();
    }
    std::string status() { return holder->sheet()->status(); }
};

TEST_F(ShareSheetTest, OffersWhatADesktopDoesWithEachKindOfItem) {
    struct Case {
        ShareItem item;
        std::vector<std::string> offered;
        std::vector<std::string> notOffered;
    };
    // A file can be saved, copied and shown in its folder but not opened. Text can be saved and
    // copied. A web address can only be copied or opened.
    const std::vector<Case> cases = {
        {ShareItem::file("/tmp/a.jpg"),
         {"share.save", "share.copy", "share.showInFolder"},
         {"share.open"}},
        {ShareItem::text("hello"),
         {"share.save", "share.copy"},
         {"share.showInFolder", "share.open"}},
        {ShareItem::webAddress("https://example.org/"),
         {"share.copy", "share.open"},
         {"share.save", "share.showInFolder"}},
    };
    for (const auto& c : cases) {
        show({c.item});
        for (const auto& id : c.offered)
            EXPECT_TRUE(host->exists(ui::byId(id))) << id << " for " << c.item.value;
        for (const auto& id : c.notOffered)
            EXPECT_FALSE(host->exists(ui::byId(id))) << id << " for " << c.item.value;
        EXPECT_FALSE(host->exists(ui::byId("share.nothing")));
    }
    // An empty list shows the nothing-to-share notice, and the done button still works.
    show({});
    EXPECT_TRUE(host->exists(ui::byId("share.nothing")));
    host->tap(ui::byId("share.done"));
    EXPECT_EQ(holder->doneTaps, 1);
}

TEST_F(ShareSheetTest, CopiesAFileAsAFileAndTextAsText) {
    show({ShareItem::file(file.string())});
    host->tap(ui::byId("share.copy"));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->urls().size(), 1);
    EXPECT_EQ(copied->urls().front().toLocalFile().toStdString(), file.string());
    EXPECT_EQ(status(), "Copied");

    show({ShareItem::text("--2024/05/06 Mon 12:00:00--\nhello")});
    host->tap(ui::byId("share.copy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "--2024/05/06 Mon 12:00:00--\nhello");
    // Text goes to the clipboard as plain text with no URL list, unlike a file.
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->urls().isEmpty());
}

TEST_F(ShareSheetTest, SavesACopyWhereTheSaveDialogSays) {
    show({ShareItem::file(file.string())});
    host->tap(ui::byId("share.save"));
    ASSERT_TRUE(host->exists(ui::byId("fileImporter")));
    fs::path destination = dataHome / "copy.jpg";
    // The destination already exists, so saving must replace it with the file's bytes.
    std::ofstream(destination) << "older content";
    ASSERT_TRUE(host->chooseFiles({destination.string()}));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return status() != "Saving…"; }));
    EXPECT_EQ(status(), "Saved");
    EXPECT_EQ(readAll(destination), "picture bytes");
    EXPECT_EQ(readAll(file), "picture bytes") << "the original stays";
    // No entry ending in ".part" may remain in the data folder after the save.
    for (const auto& entry : fs::directory_iterator(dataHome))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();

    show({ShareItem::text("line one\nline two")});
    host->tap(ui::byId("share.save"));
    fs::path textFile = dataHome / "note.txt";
    ASSERT_TRUE(host->chooseFiles({textFile.string()}));
    // No waiting here: the text is read back as soon as the choice returns, and the status already
    // reads "Saved".
    EXPECT_EQ(readAll(textFile), "line one\nline two");
    EXPECT_EQ(status(), "Saved");
}

// A memo's file is stored under an identifier; the sheet shows and offers the name the user gave.
TEST_F(ShareSheetTest, AFileIsShownAndOfferedUnderTheNameTheUserGaveIt) {
    fs::path stored = dataHome / "4b0c6a2e-9f1d-4c57-8a8e-1f2d3c4b5a69.m4a";
    std::ofstream(stored, std::ios::binary) << "sound";
    show({ShareItem::file(stored.string(), "Trip to Lyon")});
    // The shown name is the given name plus the stored file's extension.
    EXPECT_EQ(host->textOf(ui::byId("share.item")), "Trip to Lyon.m4a");
    host->tap(ui::byId("share.save"));
    QFileDialog* dialog = host->host().surface()->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Looks up the save dialog's name field by its object name to check what it offers.
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text().toStdString(), "Trip to Lyon.m4a");
    ASSERT_TRUE(host->chooseFiles({(dataHome / "Trip to Lyon.m4a").string()}));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return status() != "Saving…"; }));
    EXPECT_EQ(readAll(dataHome / "Trip to Lyon.m4a"), "sound");
}

TEST_F(ShareSheetTest, ASaveThatFailsSaysWhyAndCancellingSavesNothing) {
    // The source file does not exist, so the copy fails. The status then gives a reason and no
    // file appears at the destination.
    show({ShareItem::file((dataHome / "vanished.jpg").string())});
    host->tap(ui::byId("share.save"));
    fs::path destination = dataHome / "copy.jpg";
    ASSERT_TRUE(host->chooseFiles({destination.string()}));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return status() != "Saving…"; }));
    EXPECT_EQ(status().rfind("Could not save: ", 0), 0u) << status();
    EXPECT_FALSE(fs::exists(destination));

    show({ShareItem::text("kept to myself")});
    host->tap(ui::byId("share.save"));
    // An empty choice cancels the dialog and returns to the sheet, with no save and an empty
    // status.
    ASSERT_TRUE(host->chooseFiles({}));
    EXPECT_FALSE(host->exists(ui::byId("fileImporter")));
    EXPECT_TRUE(host->exists(ui::byId("share.copy"))) << "back to the sheet";
    EXPECT_EQ(status(), "");
}

TEST_F(ShareSheetTest, ShowsAFileInItsFolderThroughTheFileManager) {
    testsupport::PrivateSessionBus bus;
    ASSERT_TRUE(bus.running()) << bus.failure().toStdString();
    QDBusConnection serverBus = bus.connect();
    TestFileManager manager;
    ASSERT_TRUE(serverBus.registerObject("/org/freedesktop/FileManager1", &manager,
                                         QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverBus.registerService("org.freedesktop.FileManager1"));
    app::useFileManagerBusForTests(bus.connect());

    show({ShareItem::file(file.string())});
    host->tap(ui::byId("share.showInFolder"));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !manager.shown.isEmpty(); }));
    ASSERT_EQ(manager.shown.size(), 1);
    EXPECT_EQ(QUrl(manager.shown.front()).toLocalFile().toStdString(), file.string());
    // An empty status means success shows nothing.
    EXPECT_EQ(status(), "");

    show({ShareItem::file((dataHome / "vanished.jpg").string())});
    host->tap(ui::byId("share.showInFolder"));
    // Checked without pumping, so a missing file is reported as soon as the button is tapped.
    EXPECT_EQ(status(), "The file manager could not be asked");
    // Clears the override so later tests use the default bus.
    app::useFileManagerBusForTests(std::nullopt);
}

TEST_F(ShareSheetTest, ABusWithoutAFileManagerIsToldInTheSheet) {
    testsupport::PrivateSessionBus bus;
    ASSERT_TRUE(bus.running()) << bus.failure().toStdString();
    // The bus runs, but no file manager service is registered on it.
    app::useFileManagerBusForTests(bus.connect());
    show({ShareItem::file(file.string())});
    host->tap(ui::byId("share.showInFolder"));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !status().empty(); }));
    EXPECT_EQ(status(), "No file manager answered, so the file is not shown in its folder");
    app::useFileManagerBusForTests(std::nullopt);
}

TEST_F(ShareSheetTest, OpensOnlyWebAddressesInTheBrowser) {
    // Catches both schemes, so a refused file address would have shown up here if it had been
    // opened.
    testsupport::BrowserCatcher browser{"https", "file"};
    show({ShareItem::webAddress("https://example.org/app")});
    host->tap(ui::byId("share.open"));
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened.front(), "https://example.org/app");

    show({ShareItem::webAddress("file:///usr/bin/sh")});
    host->tap(ui::byId("share.open"));
    // The file address never reaches the browser, and the status says why.
    EXPECT_EQ(browser.opened.size(), 1u) << "nothing else is opened";
    EXPECT_EQ(status(), "Only web addresses are opened");
}

}  // namespace

#include "ShareSheetTest.moc"
