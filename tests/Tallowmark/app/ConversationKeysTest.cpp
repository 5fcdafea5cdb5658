// The conversation at the keyboard, with memos of every kind: the composer gives the keyboard back
// to the list on Escape and on a click beside it; End shows the oldest memo whole from the first
// press; Escape leaves the delete alert as its Cancel and each cover as its own way out; the
// composer shows every line of its text whole; the editors' Cancel and Done stand clear of the
// window's edges.

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextEdit>

#include "Tallowmark/app/ScreenConnections.hpp"
#include "Tallowmark/bubbles/PreviewLink.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/MemoKind.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/media/Workers.hpp"
#include "platform/ui/testing/TestKeys.hpp"
#include "support/MediaFixtures.hpp"
#include "tests/Tallowmark/app/ConversationFixture.hpp"

namespace {

namespace kind = tallowmark::kind;
using tallowmark::MemoItem;

// Text typed as the window system delivers it: to the widget with the keyboard focus.
void typeKeys(ui::TestHost& host, const std::string& text) {
    for (QChar c : QString::fromStdString(text)) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard";
        int key = c == '\n' ? Qt::Key_Return : 0;
        QString typed = c == '\n' ? QString("\r") : QString(c);
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, typed);
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::instance()->notify(target, &event);
        }
    }
    host.pump();
}

class ConversationKeysTest : public apptest::ConversationFixture {
  protected:
    static constexpr int kTextRow = 1;  // the text memo's place in the list, newest first
    MemoItem text, photo, todo, reminder, oldest;

    void SetUp() override {
        ConversationFixture::SetUp();
        tallowmark::connectScreens();
        std::vector<MemoItem> memos;
        photo = memo(kind::photos, "Beach", 2);
        photo.image = {photo.id.uuidString() + ".jpg"};
        todo = memo(kind::todoList, "Todo", 3);
        todo.todoList = {tallowmark::TodoItem{foundation::Uuid::make(), "", false, "Milk"}};
        reminder = memo(kind::reminder, "Water the plants");
        auto place = memo(kind::location, "Lunch by the river", 4);
        place.address = "Quai de la Tournelle, Paris";
        text = memo(kind::text, "Call the plumber", 1);
        memos = {reminder, text, photo, todo, place};
        // Two days of short notes, and a long letter at the very start that the list only
        // estimates until it comes near.
        for (int i = 0; i < 40; ++i)
            memos.push_back(
                memo(i % 2 ? kind::text : kind::file, "Note " + std::to_string(i), 10 + i * 60));
        std::string letter;
        for (int line = 0; line < 30; ++line)
            letter += "A line of the long letter written on the first day, number " +
                      std::to_string(line) + ".\n";
        oldest = memo(kind::text, letter, 5000);
        memos.push_back(oldest);
        store(memos);
        std::filesystem::create_directories(imagesFolder() / photo.id.uuidString());
        testsupport::makeSplitPicture(imagesFolder() / photo.id.uuidString() / photo.image[0], 40,
                                      40);
    }
    void TearDown() override {
        tallowmark::AddMemo::editors() = {};
        tallowmark::Main::rowEditor() = nullptr;
        tallowmark::setPreviewMaker(nullptr);
        ConversationFixture::TearDown();
    }

    bool composerEditing() const { return screen->composer() && screen->composer()->hasFocus(); }
    // A click in the composer, and a line typed there.
    void clickInComposer() {
        ASSERT_TRUE(host->tap(ui::byId("composer.editor")));
        ASSERT_TRUE(composerEditing());
    }
    // Whether the oldest memo's row is on screen, its bottom at the list's bottom.
    bool oldestShownWhole() const {
        auto row = host->frame(ui::byId("row." + oldest.id.uuidString()));
        auto list = host->frame(ui::byId("memo.list"));
        return row && list && std::abs(row->bottom() - list->bottom()) < 0.5;
    }
    bool newestShown() const { return host->exists(ui::byText("Call the plumber")); }
    QPointF rowPoint(const MemoItem& m) const {
        QRectF row = *host->frame(ui::byId("row." + m.id.uuidString()));
        return QPointF(300, row.bottom() - 20);
    }
    void swipeOpen(const MemoItem& m) {
        QPointF from = rowPoint(m);
        host->dragAt(from, from + QPointF(-120, 0));
        host->finishAnimations();
        host->pump();
    }
    bool shows(const std::string& id) {
        host->finishAnimations();
        host->pump();
        return host->exists(ui::byId(id));
    }
    QTextEdit* composerWidget() const {
        return qobject_cast<QTextEdit*>(QApplication::focusWidget());
    }
};

// Escape and a click beside the composer (on the title, a date header, the gap above a row) give
// the keyboard back to the list; until then the paging keys are the composer's.
TEST_F(ConversationKeysTest, TheComposerGivesTheKeyboardBackToTheList) {
    struct Case {
        const char* how;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"Escape", [this] { ui::pressKey(*host, Qt::Key_Escape); }},
        {"a click on the title",
         [this] { host->tapAt(host->frame(ui::byText("Memo"))->center()); }},
        {"a click on a date header",
         [this] {
             auto header = host->frame(ui::byTextContaining("2024/05/06"));
             ASSERT_TRUE(header);
             host->tapAt(header->center());
         }},
        {"a click above a row",
         [this] {
             QRectF row = *host->frame(ui::byId("row." + todo.id.uuidString()));
             host->tapAt(QPointF(row.right() - 10, row.top() + 4));
         }},
    };
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ui::pressKey(*host, Qt::Key_Home);
        clickInComposer();
        typeKeys(*host, "draft");
        ui::pressKey(*host, Qt::Key_End);
        ui::pressKey(*host, Qt::Key_PageDown);
        EXPECT_TRUE(newestShown()) << "the keys moved the caret, not the list";
        c.leave();
        EXPECT_FALSE(composerEditing());
        ui::pressKey(*host, Qt::Key_End);
        EXPECT_TRUE(oldestShownWhole()) << "End moved the list";
        EXPECT_TRUE(host->textOf(ui::byId("composer.editor"))->find("draft") != std::string::npos)
            << "the draft stays";
    }
}

// The first End after the start, and after the window changed width, ends at the oldest memo.
TEST_F(ConversationKeysTest, TheFirstEndShowsTheOldestMemoWhole) {
    show();
    ui::pressKey(*host, Qt::Key_End);
    EXPECT_TRUE(oldestShownWhole());
    for (double width : {320.0, 600.0}) {
        SCOPED_TRACE(width);
        ui::pressKey(*host, Qt::Key_Home);
        host->host().resize(QSizeF(width, 800));
        host->pump();
        ui::pressKey(*host, Qt::Key_End);
        EXPECT_TRUE(oldestShownWhole());
    }
}

// Escape answers the delete alert as its Cancel: the memo stays.
TEST_F(ConversationKeysTest, EscapeCancelsTheDeleteAlert) {
    show();
    swipeOpen(text);
    ASSERT_TRUE(host->tap(ui::byPicture("Left_Delete").nth(kTextRow)));
    ASSERT_TRUE(host->alertShown());
    ui::pressKey(*host, Qt::Key_Escape);
    EXPECT_FALSE(host->alertShown());
    EXPECT_FALSE(screen->isShowDeleteAlert());
    EXPECT_EQ(screen->memoList().items().size(), 46u);
}

// Each window-filling cover leaves on Escape as by its own Cancel, Close or Done, and changes
// nothing.
TEST_F(ConversationKeysTest, EscapeLeavesEveryCover) {
    struct Case {
        const char* cover;
        std::function<bool()> open;
        const char* shownId;
    };
    const Case cases[] = {
        {"settings", [this] { return host->tap(ui::byId("nav.settings")); }, "settings.close"},
        {"tag picker",
         [this] {
             swipeOpen(text);
             return host->tap(ui::byPicture("Left_Tag").nth(kTextRow));
         },
         "tag.close"},
        {"new to-do list", [this] { return host->tap(ui::byId("composer.More_Todo")); },
         "todo.cancel"},
        {"reminder editor", [this] { return host->tap(ui::byText("Water the plants")); },
         "remind.cancel"},
        {"photo previewer",
         [this] {
             media::waitForWorkersForTests();
             host->pump();
             return host->tap(ui::byId("photo.0"));
         },
         "preview.done"},
    };
    show();
    const auto before = screen->memoList().items();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        ASSERT_TRUE(c.open());
        ASSERT_TRUE(shows(c.shownId));
        ui::pressKey(*host, Qt::Key_Escape);
        EXPECT_FALSE(shows(c.shownId));
        EXPECT_TRUE(host->exists(ui::byId("composer.editor"))) << "back at the conversation";
    }
    EXPECT_EQ(screen->memoList().items(), before);
}

// From three lines on the composer grows by whole lines: none of what it shows is cut, up to the
// height where it stops growing and scrolls.
TEST_F(ConversationKeysTest, TheComposerShowsEveryLineWhole) {
    for (double width : {320.0, 390.0, 600.0}) {
        SCOPED_TRACE(width);
        host = std::make_unique<ui::TestHost>(QSizeF(width, 844));
        screen = &host->show<tallowmark::Main>();
        host->pump();
        clickInComposer();
        QTextEdit* editor = composerWidget();
        ASSERT_NE(editor, nullptr);
        for (int lines = 2; lines <= 6; ++lines) {
            typeKeys(*host, lines == 2 ? "one\ntwo" : "\nmore");
            EXPECT_EQ(editor->verticalScrollBar()->value(), 0) << lines << " lines";
            EXPECT_EQ(editor->verticalScrollBar()->maximum(), 0) << lines << " lines";
        }
        host.reset();
    }
}

// The to-do and reminder editors' Cancel and Done keep the inset the navigation bar's buttons
// have from the window's edges.
TEST_F(ConversationKeysTest, TheEditorsCancelAndDoneStandClearOfTheEdges) {
    for (double width : {320.0, 600.0}) {
        SCOPED_TRACE(width);
        host = std::make_unique<ui::TestHost>(QSizeF(width, 844));
        screen = &host->show<tallowmark::Main>();
        host->pump();
        auto settingsLeft = host->frame(ui::byId("nav.settings"))->left();
        auto editLeft = width - host->frame(ui::byId("nav.edit"))->right();
        struct Editor {
            ui::Query open;
            const char* cancel;
            const char* done;
        };
        for (const Editor& e :
             {Editor{ui::byId("composer.More_Todo"), "todo.cancel", "todo.done"},
              Editor{ui::byText("Water the plants"), "remind.cancel", "remind.done"}}) {
            SCOPED_TRACE(e.cancel);
            ASSERT_TRUE(host->tap(e.open));
            ASSERT_TRUE(shows(e.done));
            EXPECT_GE(host->frame(ui::byId(e.cancel))->left(), settingsLeft - 0.5);
            EXPECT_GE(width - host->frame(ui::byId(e.done))->right(), editLeft - 0.5);
            ASSERT_TRUE(host->tap(ui::byId(e.cancel)));
            ASSERT_FALSE(shows(e.done));
        }
        host.reset();
    }
}

}  // namespace
