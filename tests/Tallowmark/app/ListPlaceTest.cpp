// Where the conversation stands while the user works in it, with a list of every kind a real
// collection holds (photos, videos, to-do lists, long texts, voice memos, locations): the row at
// the top stays at its depth across Edit and Done, the delete alert and its Cancel, and the
// saving of an edited memo; a deletion at the end of the list leaves the end in sight; a memo the
// user has just made is in view.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "Tallowmark/model/MemoKind.hpp"
#include "platform/media/Workers.hpp"
#include "platform/ui/testing/TestKeys.hpp"
#include "support/MediaFixtures.hpp"
#include "tests/Tallowmark/app/ConversationFixture.hpp"

namespace {

namespace fs = std::filesystem;
namespace kind = tallowmark::kind;
using tallowmark::MemoItem;

// The kinds of the mixed list, in the order they repeat.
const char* const kKindCycle[] = {kind::photos, kind::text,  kind::todoList, kind::text,
                                  kind::video,  kind::voice, kind::text,     kind::location};

// A text of `lines` lines, each long enough to wrap at the narrowest window.
std::string longText(int number, int lines) {
    std::string text = "Memo " + std::to_string(number);
    for (int line = 0; line < lines; ++line)
        text += "\nline " + std::to_string(line) + " of a memo that runs over the bubble's width";
    return text;
}

class ListPlaceTest : public apptest::ConversationFixture {
  protected:
    struct TopRow {
        std::string id;
        double depth = 0;
    };

    fs::path picture;

    void SetUp() override {
        ConversationFixture::SetUp();
        setenv("TZ", "UTC", 1);
        picture = testsupport::makeSplitPicture(dataHome / "picture.jpg", 120, 80);
    }

    // `count` memos a minute apart, newest first, cycling through the kinds above; the media
    // ones with their files in their folders.
    std::vector<MemoItem> mixedMemos(int count) {
        std::vector<MemoItem> memos;
        for (int i = 0; i < count; ++i) {
            const std::string type = kKindCycle[i % std::size(kKindCycle)];
            MemoItem m = memo(type, "Memo " + std::to_string(i), i);
            const std::string id = m.id.uuidString();
            if (type == kind::text) {
                m.text = longText(i, 6 + i % 7);
                m.fileName = m.text;
            } else if (type == kind::todoList) {
                m.backgroundColor = "#5856D6";
                for (int row = 0; row < 3 + i % 4; ++row)
                    m.todoList.push_back({foundation::Uuid::make(), "", row % 2 == 0,
                                          "Step " + std::to_string(row) +
                                              (row % 2 ? " with a longer line to wrap" : "")});
            } else if (type == kind::photos || type == kind::location || type == kind::video) {
                fs::path folder = imagesFolder() / id;
                fs::create_directories(folder);
                fs::copy_file(picture, folder / (id + ".jpg"));
                m.image = {id + ".jpg"};
                m.fileName = type == kind::video ? id + ".mov" : id + ".jpg";
                m.address = "00:03";
                if (type == kind::location) {
                    m.latitude = "48.85";
                    m.longitude = "2.35";
                }
            } else if (type == kind::voice) {
                m.fileName = (dataHome / (id + ".mp3")).string();
                m.address = "00:07";
            }
            memos.push_back(std::move(m));
        }
        return memos;
    }

    tallowmark::Main& showAt(double width) {
        host = std::make_unique<ui::TestHost>(QSizeF(width, ui::windowHeight));
        screen = &host->show<tallowmark::Main>();
        host->pump();
        return *screen;
    }

    QRectF listFrame() const { return *host->frame(ui::byId("memo.list")); }
    std::optional<QRectF> rowFrame(const MemoItem& m) const {
        return host->frame(ui::byId("row." + m.id.uuidString()));
    }
    std::optional<QRectF> bodyFrame(const MemoItem& m) const {
        return host->frame(ui::byId("row.body." + m.id.uuidString()));
    }

    TopRow topRow() {
        host->finishAnimations();
        host->pump();
        const double listTop = listFrame().top();
        for (const MemoItem& m : screen->memoList().itemsTemp) {
            auto frame = rowFrame(m);
            if (frame && frame->bottom() > listTop + 0.01)
                return TopRow{m.id.uuidString(), listTop - frame->top()};
        }
        return TopRow{};
    }

    // Wheels down until the row of the `nth` memo of `type` (from the top) stands `depth` points
    // above the list's top edge.
    const MemoItem& scrollIntoRowOf(const std::string& type, int nth, double depth) {
        const MemoItem* target = nullptr;
        for (const MemoItem& m : screen->memoList().itemsTemp)
            if (m.type == type && nth-- == 0) {
                target = &m;
                break;
            }
        EXPECT_NE(target, nullptr) << type;
        for (int step = 0; step < 200 && !rowFrame(*target); ++step) {
            host->wheel(ui::byId("memo.list"), 300);
            host->pump();
        }
        for (int settle = 0; settle < 3; ++settle) {
            auto frame = rowFrame(*target);
            if (!frame)
                break;
            host->wheel(ui::byId("memo.list"), frame->top() - listFrame().top() + depth);
            host->finishAnimations();
            host->pump();
        }
        return *target;
    }

    // Swipes the row of `m` open where its body shows and taps its delete button.
    void swipeAndDelete(const MemoItem& m) {
        auto body = bodyFrame(m);
        ASSERT_TRUE(body);
        const QRectF list = listFrame();
        const double top = std::max(body->top(), list.top());
        const double bottom = std::min(body->bottom(), list.bottom());
        ASSERT_GT(bottom - top, 20) << "too little of the row shows to swipe it";
        QPointF from(body->right() - 40, (top + bottom) / 2);
        host->dragAt(from, from + QPointF(-140, 0));
        host->finishAnimations();
        host->pump();
        // The buttons stand as high as the row: each is tapped in the part that shows.
        ui::Node* remove = nullptr;
        for (ui::Node* button : host->findAll(ui::byPicture("Left_Delete")))
            if (body->contains(button->frame().center()))
                remove = button;
        ASSERT_NE(remove, nullptr);
        host->tapAt(QPointF(remove->frame().center().x(), (top + bottom) / 2));
        ASSERT_TRUE(host->alertShown());
    }
};

// Photo, video, to-do and long text rows at the top, at the narrowest, the phone's and the widest
// window: Edit, Done, the delete alert of that very row, its Cancel and an edited text memo saved
// leave the row where it was.
TEST_F(ListPlaceTest, TheTopRowOfEveryKindStaysThroughEditTheDeleteAlertAndAnEdit) {
    struct Case {
        double width;
        const char* type;
        int nth;
        double depth;
    };
    const Case cases[] = {
        {390, kind::photos, 3, 120},   {390, kind::todoList, 3, 40}, {390, kind::video, 4, 150},
        {390, kind::text, 3, 90},      {320, kind::todoList, 5, 70}, {320, kind::photos, 6, 30},
        {600, kind::location, 4, 110}, {600, kind::text, 5, 60},
    };
    store(mixedMemos(60));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(int(c.width)));
        showAt(c.width);
        const MemoItem top = scrollIntoRowOf(c.type, c.nth, c.depth);
        const TopRow before = topRow();
        ASSERT_EQ(before.id, top.id.uuidString());
        ASSERT_NEAR(before.depth, c.depth, 1);
        auto expectUnmoved = [&](const char* after) {
            const TopRow now = topRow();
            EXPECT_EQ(now.id, before.id) << after;
            EXPECT_NEAR(now.depth, before.depth, 0.5) << after;
        };
        ASSERT_TRUE(host->tap(ui::byId("nav.edit")));
        expectUnmoved("Edit");
        ASSERT_TRUE(host->tap(ui::byId("nav.edit")));
        expectUnmoved("Done");

        swipeAndDelete(top);
        expectUnmoved("the delete alert");
        ASSERT_TRUE(host->tapAlertButton("Cancel"));
        expectUnmoved("Cancel");

        // A text memo on screen is edited in the composer and saved.
        const MemoItem* shownText = nullptr;
        QPointF onText;
        for (const MemoItem& m : screen->memoList().itemsTemp) {
            auto body = bodyFrame(m);
            if (m.type != kind::text || !body)
                continue;
            const double top = std::max(body->top() + 20, listFrame().top());  // past the time
            const double bottom = std::min(body->bottom(), listFrame().bottom());
            if (bottom - top > 40) {
                shownText = &m;
                onText = QPointF(body->left() + 80, (top + bottom) / 2);
                break;
            }
        }
        ASSERT_NE(shownText, nullptr);
        const MemoItem edited = *shownText;
        host->tapAt(onText);
        ASSERT_EQ(screen->composer()->textItem().id, edited.id);
        ASSERT_TRUE(host->type(ui::byId("composer.editor"), " edited"));
        ASSERT_TRUE(host->tap(ui::byId("composer.send")));
        host->pump();
        ASSERT_NE(screen->memoList().positionOf(edited), std::nullopt);
        EXPECT_NE(
            screen->memoList().items()[*screen->memoList().positionOf(edited)].text.find(" edited"),
            std::string::npos);
        expectUnmoved("an edited memo saved");
        host.reset();
        store(mixedMemos(60));
    }
}

// At the end of a long mixed list (End), the last row is swiped and deleted: the alert and Cancel
// leave the list where it is, and OK takes that row away with the list still at its end, the rows
// above it where they were or lower.
TEST_F(ListPlaceTest, DeletingTheLastRowKeepsTheEndOfTheListInSight) {
    for (double width : {390.0, 320.0}) {
        SCOPED_TRACE(width);
        store(mixedMemos(60));
        showAt(width);
        ui::pressKey(*host, Qt::Key_End);
        host->finishAnimations();
        host->pump();
        ui::pressKey(*host, Qt::Key_End);  // the end as measured once its rows were built
        const TopRow atEnd = topRow();
        const MemoItem last = screen->memoList().itemsTemp[59];
        const MemoItem before = screen->memoList().itemsTemp[59 - 1];
        ASSERT_TRUE(rowFrame(last));
        ASSERT_NEAR(bodyFrame(last)->bottom(), listFrame().bottom(), 1) << "End shows the end";

        swipeAndDelete(last);
        EXPECT_EQ(topRow().id, atEnd.id) << "the delete alert";
        EXPECT_NEAR(topRow().depth, atEnd.depth, 0.5) << "the delete alert";
        ASSERT_TRUE(host->tapAlertButton("Cancel"));
        EXPECT_EQ(topRow().id, atEnd.id) << "Cancel";
        EXPECT_NEAR(topRow().depth, atEnd.depth, 0.5) << "Cancel";

        const double beforeTop = rowFrame(before)->top();
        swipeAndDelete(last);
        ASSERT_TRUE(host->tapAlertButton("OK"));
        host->finishAnimations();
        host->pump();
        ASSERT_EQ(screen->memoList().itemsTemp.size(), 59u);
        auto now = bodyFrame(before);
        ASSERT_TRUE(now) << "the row above the deleted one is gone from the screen";
        EXPECT_NEAR(now->bottom(), listFrame().bottom(), 1) << "the list ends at its new last row";
        EXPECT_GE(rowFrame(before)->top(), beforeTop - 0.5);
        host.reset();
    }
}

// A text bubble is as high as its text drawn at the bubble's width: no blank space under a long
// text (beyond the bubble's 6 points), and nothing cut off, at every window width.
TEST_F(ListPlaceTest, ALongTextBubbleEndsWithItsText) {
    std::string paragraph;
    for (int word = 0; word < 400; ++word)
        paragraph += (word % 9 ? "word " : "sentences ") + std::to_string(word) + " ";
    const std::vector<std::string> texts = {paragraph, longText(1, 30)};
    for (double width : {320.0, 390.0, 600.0}) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::to_string(int(width)) + ": " + text.substr(0, 20));
            const MemoItem m = memo(kind::text, text);
            store({m});
            showAt(width);
            auto drawn = host->frame(ui::byText(text));
            auto body = bodyFrame(m);
            ASSERT_TRUE(drawn && body);
            EXPECT_LE(body->bottom() - drawn->bottom(), 6.5) << "blank space under the text";
            EXPECT_GE(body->bottom() - drawn->bottom(), -0.5) << "the text is cut off";
            host.reset();
        }
    }
}

// A file imported from the composer becomes the newest memo and is in view, whether the list was
// at its top or scrolled down into it.
TEST_F(ListPlaceTest, AnImportedFilesMemoIsInView) {
    const fs::path picked = dataHome / "notes.txt";
    std::ofstream(picked) << "some notes";
    for (double scrolled : {0.0, 2500.0}) {
        SCOPED_TRACE(scrolled);
        store(mixedMemos(30));
        showAt(390);
        if (scrolled > 0) {
            ASSERT_TRUE(host->wheel(ui::byId("memo.list"), scrolled));
            host->pump();
        }
        ASSERT_TRUE(host->tap(ui::byId("composer.More_File")));
        ASSERT_TRUE(host->tap(ui::byText("Choose Document")));
        ASSERT_TRUE(host->chooseFiles({picked.string()}));
        for (int round = 0; round < 3; ++round) {
            media::waitForWorkersForTests();
            host->pump();
        }
        ASSERT_EQ(screen->memoList().items().size(), 31u);
        const MemoItem added = screen->memoList().items().front();
        ASSERT_EQ(added.type, kind::file);
        host->finishAnimations();
        host->pump();
        auto body = bodyFrame(added);
        ASSERT_TRUE(body) << "the new memo's row is not even built";
        EXPECT_GE(body->top(), listFrame().top() - 0.5);
        EXPECT_LE(body->bottom(), listFrame().bottom() + 0.5);
        host.reset();
    }
}

}  // namespace
