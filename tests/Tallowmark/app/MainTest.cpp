/*
 * Tests of the conversation screen `Main`, driven through a `TestHost` while `ManualTime` holds
 * the clock still. Each test writes memos into `Preferences` under `Memo::kStorageKey` and then
 * calls `show()`, which builds a fresh host, so the store must come first. It then taps, types,
 * scrolls, posts notifications or advances the clock, and checks frames, list contents, counts and
 * what exists on screen. `MainCostTest` adds helpers to count body evaluations, row measurements
 * and text measurements for single changes.
 */
#include "Tallowmark/app/Main.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <cmath>
#include <string>
#include <vector>

#include "Tallowmark/app/WindowGroup.hpp"
#include "Tallowmark/bridges/LocationManager.hpp"
#include "Tallowmark/bridges/YYTextView.hpp"
#include "Tallowmark/bubbles/TextListCell.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/swipe/ScrollNotificationForScrollViewInject.hpp"
#include "platform/app/Application.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Navigation.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/ManualTime.hpp"
#include "support/MemoBuilder.hpp"

namespace {

using tallowmark::Main;
using tallowmark::Memo;
using tallowmark::MemoItem;

const ui::Query kEditor = ui::byId("composer.editor");
const ui::Query kSend = ui::byId("composer.send");

// The type is the memo's kind code as a string: "1" for text, "7" for a to-do list and so on, as
// the tests below use them.
MemoItem storedMemo(const std::string& type, const std::string& text, double unixTime) {
    return testsupport::memoOf(type, text, unixTime);
}

// `SetUp` clears the stored memos, so a test that never calls `store` starts with an empty
// conversation. `host` stays null until `show()` builds it.
class MainTest : public testsupport::ManualTime {
  protected:
    std::unique_ptr<ui::TestHost> host;

    void SetUp() override {
        ManualTime::SetUp();
        setenv("TZ", "UTC", 1);
        foundation::setLanguageForTests("en");
        foundation::Preferences::standard().remove(Memo::kStorageKey);
    }
    void TearDown() override {
        host.reset();
        ManualTime::TearDown();
    }
    void store(const std::vector<MemoItem>& memos) {
        foundation::Preferences::standard().setData(Memo::kStorageKey,
                                                    tallowmark::encodeMemoItems(memos));
    }
    // Bubbles taller than the window, so that even two memos leave room to scroll.
    static std::vector<MemoItem> tallMemos(int count) {
        std::vector<MemoItem> memos;
        for (int i = 0; i < count; ++i) {
            std::string text = "Tall " + std::to_string(i);
            // Forty extra lines per memo make each bubble taller than the window. Times 60 s apart
            // make index 0 the newest memo.
            for (int line = 0; line < 40; ++line)
                text += "\nline " + std::to_string(line);
            memos.push_back(storedMemo("1", text, kStartWallTime - 60 * i));
        }
        return memos;
    }
    // Replacing `host` first destroys any earlier host with its screen, so a second `show()` reads
    // the store again, as a restarted program would.
    Main& show() {
        host = std::make_unique<ui::TestHost>();
        Main& screen = host->show<Main>();
        host->pump();
        return screen;
    }
};

TEST_F(MainTest, SentMemoAppearsAtTheTopUnderItsDayHeader) {
    // A memo exactly one day (86400 s) older falls under a different day header. The expected
    // order top to bottom is: today's header, the new memo, the older header, the old memo.
    const double yesterday = kStartWallTime - 86400;
    store({storedMemo("1", "Older thought", yesterday)});
    Main& screen = show();
    ASSERT_TRUE(host->type(kEditor, "Fresh idea"));
    ASSERT_TRUE(host->tap(kSend));
    host->pump();

    ASSERT_EQ(screen.memoList().itemsTemp.size(), 2u);
    const MemoItem& newest = screen.memoList().itemsTemp[0];
    EXPECT_EQ(newest.text, "Fresh idea");
    auto newText = host->frame(ui::byText("Fresh idea"));
    auto oldText = host->frame(ui::byText("Older thought"));
    auto today = host->frame(ui::byText("2024/05/06 Mon"));
    auto dayBefore = host->frame(ui::byText("2024/05/05 Sun"));
    ASSERT_TRUE(newText && oldText && today && dayBefore);
    EXPECT_LT(today->bottom(), newText->top());
    EXPECT_LT(newText->bottom(), dayBefore->top());
    EXPECT_LT(dayBefore->bottom(), oldText->top());
    // With the clock held still and TZ=UTC, the sent memo's time line reads the start time,
    // 12:00:00.
    EXPECT_TRUE(host->exists(ui::byText("12:00:00")));
}

TEST_F(MainTest, SentMemoIsThereAfterTheProgramStartsAgain) {
    show();
    ASSERT_TRUE(host->type(kEditor, "Keep me"));
    ASSERT_TRUE(host->tap(kSend));
    host->pump();
    host.reset();  // the window closes with its screen and store
    // Nothing else keeps the memo between hosts, so finding it here shows that the send wrote it
    // to `Preferences`.
    Main& again = show();
    ASSERT_EQ(again.memoList().itemsTemp.size(), 1u);
    EXPECT_EQ(again.memoList().itemsTemp[0].text, "Keep me");
    EXPECT_TRUE(host->exists(ui::byText("Keep me")));
}

TEST_F(MainTest, LayoutMatchesTheScreenNumbers) {
    store({storedMemo("1", "Measure me", kStartWallTime - 60)});
    Main& screen = show();
    // The search field starts right under the status and navigation bars. The composer ends right
    // above the home indicator.
    const double top = ui::statusBarHeight + ui::navigationBarHeight;
    const double bottom = ui::windowHeight - ui::homeIndicatorHeight;

    auto search = host->frame(ui::byId("search.field"));
    ASSERT_TRUE(search.has_value());
    EXPECT_DOUBLE_EQ(search->height(), 60);
    EXPECT_DOUBLE_EQ(search->top(), top);

    auto composer = host->frame(ui::byId("composer"));
    ASSERT_TRUE(composer.has_value());
    // The composer is 40 + 50 + 20 = 110 points tall.
    EXPECT_DOUBLE_EQ(composer->height(), 40 + 50 + 20);
    EXPECT_DOUBLE_EQ(composer->bottom(), bottom);

    // The bar is the window less the trailing spacer (10) and the stack's spacing (8).
    auto editor = host->frame(kEditor);
    ASSERT_TRUE(editor.has_value());
    EXPECT_DOUBLE_EQ(editor->width(), std::abs(ui::windowWidth - 18 - 40));
    EXPECT_DOUBLE_EQ(editor->height(), 40);

    auto list = host->frame(ui::byId("memo.list"));
    ASSERT_TRUE(list.has_value());
    // The list starts 5 + 8 + 8 = 21 points below the search field and ends 8 above the composer,
    // each within half a point.
    EXPECT_NEAR(list->top(), search->bottom() + 5 + 8 + 8, 0.5);
    EXPECT_NEAR(list->bottom() + 8, composer->top(), 0.5);

    const MemoItem& memo = screen.memoList().itemsTemp[0];
    ASSERT_TRUE(host->exists(ui::byText("Measure me")));
    auto bubble = host->frame(ui::byId("YYTextView"));
    ASSERT_TRUE(bubble.has_value());
    // The height comes from `textBubbleHeight` measured at the window's width less 70. The
    // bubble's own width is the window less 8 + 30 + 5 + 16 = 59.
    EXPECT_DOUBLE_EQ(bubble->height(), Main::textBubbleHeight("Measure me", ui::windowWidth - 70));
    auto row = host->frame(ui::byId("row." + memo.id.uuidString()));
    ASSERT_TRUE(row.has_value());
    EXPECT_DOUBLE_EQ(row->width(), ui::windowWidth);
    // Marker column (8 + 30), 5 of padding, the bubble, 16 at the end.
    EXPECT_DOUBLE_EQ(bubble->left(), row->left() + 8 + 30 + 5);
    EXPECT_DOUBLE_EQ(bubble->width(), ui::windowWidth - 8 - 30 - 5 - 16);
    // The search field is the window's width less 13.
    EXPECT_DOUBLE_EQ(search->width(), ui::windowWidth - 5 - 8);
}

TEST_F(MainTest, TextBubbleHeightRules) {
    std::string longText(500, 'w');
    double measured = ui::textHeight(longText, ui::Font::custom("PingFang SC", 17), 320);
    // Empty and short texts both get the 30-point floor. Text that measures taller gets its
    // measured height plus 6.
    EXPECT_DOUBLE_EQ(Main::textBubbleHeight("", 320), 30);
    EXPECT_DOUBLE_EQ(Main::textBubbleHeight("hi", 320), 30);
    EXPECT_DOUBLE_EQ(Main::textBubbleHeight(longText, 320), measured + 6);
    tallowmark::TodoItem row;
    row.text = "eggs";
    EXPECT_DOUBLE_EQ(Main::todoListHeight({}, 320), 20);
    // A to-do list costs 20 points, plus 30 per row, plus 15 once it has rows: 20 + 90 + 15 = 125
    // for three rows.
    EXPECT_DOUBLE_EQ(Main::todoListHeight({row, row, row}, 320), 20 + 3 * 30 + 15);
}

TEST_F(MainTest, KindColoursFollowTheTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "Text_Color"},     {"2", "Image_Color"},    {"3", "Audio_Color"},
        {"4", "Audio_Color"},    {"5", "Image_Color"},    {"6", "Map_Color"},
        {"7", "TodoList-Color"}, {"8", "Reminder_Color"}, {"0", "Text_Color"},
        {"12", "Text_Color"}};
    for (const auto& [type, colour] : cases)
        EXPECT_EQ(Main::kindColor(type), colour) << type;
}

TEST_F(MainTest, KindsWithoutABubbleShowOnlyTheirTimeLine) {
    store({storedMemo("9", "A search kind", kStartWallTime - 10),
           storedMemo("0", "Unset kind", kStartWallTime - 20),
           storedMemo("1", "Plain text", kStartWallTime - 30)});
    show();
    // These are the time lines of the "9" and "0" memos, 10 and 20 s before 12:00:00. Their texts
    // never appear, while the "1" memo shows its text.
    EXPECT_TRUE(host->exists(ui::byText("11:59:50")));
    EXPECT_TRUE(host->exists(ui::byText("11:59:40")));
    EXPECT_FALSE(host->exists(ui::byText("A search kind")));
    EXPECT_FALSE(host->exists(ui::byText("Unset kind")));
    EXPECT_TRUE(host->exists(ui::byText("Plain text")));
}

TEST_F(MainTest, EmptyConversationShowsTheIllustrationAndKeepsTheComposer) {
    // With no memos the illustration replaces both the search field and the list, but the composer
    // stays, and the first memo sent takes the illustration away.
    show();
    EXPECT_TRUE(host->exists(ui::byPicture("illustrate_Blank")));
    EXPECT_FALSE(host->exists(ui::byId("search.field")));
    EXPECT_FALSE(host->exists(ui::byId("memo.list")));
    EXPECT_TRUE(host->exists(kEditor));
    ASSERT_TRUE(host->type(kEditor, "First"));
    ASSERT_TRUE(host->tap(kSend));
    host->pump();
    EXPECT_FALSE(host->exists(ui::byPicture("illustrate_Blank")));
    EXPECT_TRUE(host->exists(ui::byText("First")));
}

// Events the application delivers to the search bar's own widget, whenever one exists.
class SearchBarWatch : public QObject {
  public:
    // The filter is installed on the application, so it sees events for every object. The watch
    // must therefore be created before `show()` to catch a search bar built in the first frame.
    SearchBarWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~SearchBarWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool built = false;

  protected:
    // Returning false passes each event on unchanged. `built` latches once any event reaches an
    // object named "searchBar".
    bool eventFilter(QObject* watched, QEvent*) override {
        built = built || watched->objectName() == "searchBar";
        return false;
    }
};

// The list and the search field an empty collection does not show are not built for its first
// frame only to be taken down again; the first memo brings them.
TEST_F(MainTest, AnEmptyConversationBuildsNoSearchFieldUntilItHasAMemo) {
    SearchBarWatch watch;
    show();
    EXPECT_FALSE(watch.built);
    EXPECT_TRUE(host->exists(ui::byPicture("illustrate_Blank")));
    ASSERT_TRUE(host->type(kEditor, "First"));
    ASSERT_TRUE(host->tap(kSend));
    host->pump();
    EXPECT_TRUE(watch.built);
    EXPECT_TRUE(host->exists(ui::byId("search.field")));
}

TEST_F(MainTest, ComposerKeepsOneLocationProviderAcrossRedraws) {
    store({storedMemo("1", "Anything", kStartWallTime - 5)});
    // The count is taken before `show()`, so exactly one provider must be made across three edits
    // and a full `ui::invalidate()`. The composer object itself, and its provider, must be the
    // same after the redraws.
    auto before = tallowmark::LocationManager::madeCount();
    Main& screen = show();
    auto* composer = screen.composer();
    ASSERT_NE(composer, nullptr);
    auto provider = composer->locationManager();
    for (const char* text : {"a", "ab", "abc"}) {
        ASSERT_TRUE(host->clearText(kEditor));
        ASSERT_TRUE(host->type(kEditor, text));
        host->pump();
    }
    ui::invalidate();
    host->pump();
    EXPECT_EQ(tallowmark::LocationManager::madeCount(), before + 1);
    EXPECT_EQ(screen.composer(), composer);
    EXPECT_EQ(screen.composer()->locationManager(), provider);
    EXPECT_TRUE(provider->isUpdating());
}

TEST_F(MainTest, TappingATextBubbleLoadsItIntoTheComposer) {
    store({storedMemo("1", "Edit me", kStartWallTime - 5)});
    Main& screen = show();
    ASSERT_TRUE(host->tap(ui::byText("Edit me")));
    host->pump();
    ASSERT_NE(screen.composer(), nullptr);
    EXPECT_EQ(screen.composer()->textMemo(), "Edit me");
    // The composer holds both the text and the identity of the tapped memo, so a later send
    // replaces that memo.
    EXPECT_EQ(screen.composer()->textItem().id, screen.memoList().items()[0].id);
}

TEST_F(MainTest, RefreshNoticeScrollsToTheNewestOnlyWithThreeMemos) {
    std::vector<MemoItem> memos;
    for (int i = 0; i < 40; ++i) {
        memos.push_back(storedMemo("1", "Memo " + std::to_string(i), kStartWallTime - 60 * i));
    }
    store(memos);
    show();
    // A 3000-point wheel scroll down a list of 40 memos moves "Memo 0", the newest, off screen.
    ASSERT_TRUE(host->wheel(ui::byId("memo.list"), 3000));
    host->pump();
    EXPECT_FALSE(host->exists(ui::byText("Memo 0")));
    foundation::NotificationCenter::defaultCenter().post("AddTodoListFreshNotification");
    host->pump();
    EXPECT_FALSE(host->exists(ui::byText("Memo 0")));  // not before 0.1 s
    // The scroll waits 0.1 s, then animates. 0.35 s more of manual time lets the animation finish
    // before "Memo 0" is looked for.
    advance(0.1);
    host->pump();
    advance(0.35);  // the scroll there is animated
    host->pump();
    EXPECT_TRUE(host->exists(ui::byText("Memo 0")));
}

// What the user sees stays put: the row at the top of the list and how far it is scrolled into
// it, across Edit and Done (every row is drawn again), the delete alert of a row and the saving
// of an edited memo.
TEST_F(MainTest, TheListKeepsItsPlaceAcrossEditModeAndTheDeleteAlert) {
    std::vector<MemoItem> memos;
    // 0 to 4 extra lines per memo give the 400 rows five different heights. That makes a wrong
    // restored position show up as a different top row or depth.
    for (int i = 0; i < 400; ++i) {
        std::string text = "Memo " + std::to_string(i);
        for (int line = 0; line < i % 5; ++line)
            text += "\nmore";
        memos.push_back(storedMemo("1", text, kStartWallTime - 60 * i));
    }
    store(memos);
    Main& screen = show();
    // 6007 points scrolls partway into some row, so `depth` is not zero.
    ASSERT_TRUE(host->wheel(ui::byId("memo.list"), 6007));
    struct TopRow {
        std::string id;
        double depth = 0;
    };
    // Finds the first row whose bottom lies more than 0.01 below the list's top, that is, the top
    // row still visible. `depth` is how far the list's top cuts into it. Animations are finished
    // first so the positions read are the settled ones.
    auto topRow = [&] {
        host->finishAnimations();
        host->pump();
        double listTop = host->frame(ui::byId("memo.list"))->top();
        for (const MemoItem& memo : screen.memoList().itemsTemp) {
            auto frame = host->frame(ui::byId("row." + memo.id.uuidString()));
            if (frame && frame->bottom() > listTop + 0.01)
                return TopRow{memo.id.uuidString(), listTop - frame->top()};
        }
        return TopRow{};
    };
    const TopRow before = topRow();
    ASSERT_FALSE(before.id.empty());
    auto expectUnmoved = [&](const char* after) {
        TopRow now = topRow();
        EXPECT_EQ(now.id, before.id) << after;
        EXPECT_NEAR(now.depth, before.depth, 0.5) << after;
    };
    ASSERT_TRUE(host->tap(ui::byId("nav.edit")));
    expectUnmoved("Edit");
    ASSERT_TRUE(host->tap(ui::byId("nav.edit")));
    expectUnmoved("Done");

    // The row just below the top one is swiped open and its delete button tapped.
    const MemoItem* second = nullptr;
    // Looks up the row after the top one in display order. `i + 1 < size` keeps `i + 1` valid, and
    // the loop stops once `second` is found.
    for (std::size_t i = 0; i + 1 < screen.memoList().itemsTemp.size() && !second; ++i)
        if (screen.memoList().itemsTemp[i].id.uuidString() == before.id)
            second = &screen.memoList().itemsTemp[i + 1];
    ASSERT_NE(second, nullptr);
    QRectF row = *host->frame(ui::byId("row." + second->id.uuidString()));
    // The drag starts 20 points above the row's bottom at x = 300 and goes 100 points left, which
    // swipes that row open.
    QPointF from(300, row.bottom() - 20);
    host->dragAt(from, from + QPointF(-100, 0));
    host->finishAnimations();
    host->pump();
    ui::Node* remove = nullptr;
    // More than one `Left_Delete` picture can be found. The one whose centre lies inside the
    // swiped row's frame belongs to that row.
    for (ui::Node* button : host->findAll(ui::byPicture("Left_Delete")))
        if (row.contains(button->frame().center()))
            remove = button;
    ASSERT_NE(remove, nullptr);
    host->tapAt(remove->frame().center());
    ASSERT_TRUE(host->alertShown());
    expectUnmoved("the delete alert");
    ASSERT_TRUE(host->tapAlertButton("Cancel"));
    expectUnmoved("Cancel");

    // The same row's text is edited in the composer and saved.
    const MemoItem edited = *second;
    ASSERT_TRUE(host->tap(ui::byText(edited.text)));
    ASSERT_EQ(screen.composer()->textItem().id, edited.id);
    ASSERT_TRUE(host->type(ui::byId("composer.editor"), " edited"));
    ASSERT_TRUE(host->tap(ui::byId("composer.send")));
    // The saved memo is found by identity in `items()`. It must contain the appended text and
    // still be the same top row at the same depth.
    auto saved = std::find_if(screen.memoList().items().begin(), screen.memoList().items().end(),
                              [&](const MemoItem& memo) { return memo.id == edited.id; });
    ASSERT_NE(saved, screen.memoList().items().end());
    ASSERT_NE(saved->text.find(" edited"), std::string::npos) << saved->text;
    expectUnmoved("an edited memo saved");
}

TEST_F(MainTest, RecordEndAndRefreshNoticesScrollToTheNewestOnlyWithThreeMemos) {
    struct Case {
        const char* notice;
        int memos;
        bool scrolls;
    };
    // `RECORD_END` scrolls with 3 memos but not with 2. The refresh notice does not scroll with 2
    // either. `tallMemos` makes even 2 memos tall enough to scroll 3000 points.
    const Case cases[] = {{"RECORD_END", 3, true},
                          {"RECORD_END", 2, false},
                          {"AddTodoListFreshNotification", 2, false}};
    for (const auto& c : cases) {
        store(tallMemos(c.memos));
        Main& screen = show();
        ASSERT_TRUE(host->wheel(ui::byId("memo.list"), 3000));
        host->pump();
        const double scrolled = screen.listScroller().offset();
        ASSERT_GT(scrolled, 0) << c.notice << " " << c.memos;
        foundation::NotificationCenter::defaultCenter().post(c.notice);
        host->pump();
        // Exact comparisons are sound here: nothing may move until 0.1 s of manual time has
        // passed.
        EXPECT_EQ(screen.listScroller().offset(), scrolled) << "not before 0.1 s";
        advance(0.1);
        host->pump();
        // After 0.1 s the offset must have dropped toward the top exactly when the case expects a
        // scroll.
        EXPECT_EQ(screen.listScroller().offset() < scrolled, c.scrolls)
            << c.notice << " with " << c.memos << " memos";
        host.reset();
    }
}

TEST_F(MainTest, ReminderDeliveryScrollsToItsMemo) {
    std::vector<MemoItem> memos;
    for (int i = 0; i < 40; ++i)
        memos.push_back(storedMemo("1", "Memo " + std::to_string(i), kStartWallTime - 60 * i));
    store(memos);
    Main& screen = show();
    auto& center = foundation::NotificationCenter::defaultCenter();
    ASSERT_FALSE(host->exists(ui::byText("Memo 30")));

    // A notice with an identifier no memo has, and one with no user info at all, must both leave
    // the offset at 0 after the delay.
    center.post("RemindDidReceive", {}, foundation::UserInfo{{"remind_id", std::string("none")}});
    center.post("RemindDidReceive");
    advance(0.1);
    host->pump();
    EXPECT_EQ(screen.listScroller().offset(), 0) << "an unknown or missing id scrolls nowhere";

    // `items()[30]` is "Memo 30", which sits below the first screenful of rows.
    const std::string id = screen.memoList().items()[30].id.uuidString();
    center.post("RemindDidReceive", {}, foundation::UserInfo{{"remind_id", id}});
    host->pump();
    EXPECT_FALSE(host->exists(ui::byText("Memo 30"))) << "not before 0.1 s";
    advance(0.1);
    host->pump();
    // The scroll waits 0.1 s, then animates over up to 0.35 s, so "Memo 30" appears only after
    // both have passed.
    advance(0.35);  // the animated scroll
    host->pump();
    EXPECT_TRUE(host->exists(ui::byText("Memo 30")));
}

TEST_F(MainTest, ScrollingMeasuresEachTextOnce) {
    std::vector<MemoItem> memos;
    for (int i = 0; i < 60; ++i) {
        // Every odd row wraps onto a second line, so two measured heights come into play.
        memos.push_back(
            storedMemo("1",
                       "Row " + std::to_string(i) +
                           (i % 2 ? " that runs long enough to wrap in the bubble" : ""),
                       kStartWallTime - 300 * i));
    }
    store(memos);
    Main& screen = show();
    const ui::ScrollProxy& list = screen.listScroller();
    // The snapshot forces the rows now on screen to be drawn, not only laid out.
    auto scrollTo = [&](double offset) {
        list.setOffset(offset);
        host->pump();
        host->snapshot();
    };
    // The first pass down and back builds and measures every row once.
    for (double offset = 0; offset <= 2000; offset += 100)
        scrollTo(offset);
    EXPECT_FALSE(host->exists(ui::byText("Row 0")));
    for (double offset = 2000; offset >= 0; offset -= 100)
        scrollTo(offset);
    EXPECT_TRUE(host->exists(ui::byText("Row 0")));
    // After the 100-point passes have measured every row, the 40-point passes must find all
    // heights in the cache: zero new measurements and some cache hits.
    ui::resetTextMeasureStats();
    for (double offset = 0; offset <= 2000; offset += 40)
        scrollTo(offset);
    for (double offset = 2000; offset >= 0; offset -= 40)
        scrollTo(offset);
    EXPECT_EQ(ui::textMeasureStats().measured, 0u);
    EXPECT_GT(ui::textMeasureStats().cacheHits, 0u);
}

TEST_F(MainTest, SearchTextFiltersTheRowsAndCancelShowsAllAgain) {
    store({storedMemo("1", "Buy bread", kStartWallTime - 10),
           storedMemo("1", "Fix the bike", kStartWallTime - 20),
           storedMemo("1", "bread crumbs for the ducks", kStartWallTime - 30)});
    Main& screen = show();
    // "bread" matches two of the three memos. While the field has focus, the search panel hides
    // the list, so the matches are not yet visible as rows.
    ASSERT_TRUE(host->type(ui::byId("search.field"), "bread"));
    host->pump();
    EXPECT_EQ(screen.memoList().itemsTemp.size(), 2u);
    EXPECT_TRUE(screen.isSearching());
    // While the field is edited the search panel stands in the list's place.
    EXPECT_TRUE(host->exists(ui::byId("search.panel")));
    EXPECT_FALSE(host->exists(ui::byText("Buy bread")));
    // Return replaces the panel with the filtered list.
    ASSERT_TRUE(host->pressReturn(ui::byId("search.field")));
    EXPECT_TRUE(host->exists(ui::byText("Buy bread")));
    EXPECT_FALSE(host->exists(ui::byText("Fix the bike")));
    ASSERT_TRUE(host->focus(ui::byId("search.field")));
    EXPECT_TRUE(screen.isSearching());
    EXPECT_FALSE(screen.showBKImage());  // a search that finds nothing is not an empty collection
    // The text becomes "bread and jam", which nothing matches. `itemsTemp` is empty, yet
    // `showBKImage` stays false.
    ASSERT_TRUE(host->type(ui::byId("search.field"), " and jam"));
    host->pump();
    EXPECT_TRUE(screen.memoList().itemsTemp.empty());
    EXPECT_FALSE(screen.showBKImage());
    // Cancel ends the search and restores all three memos.
    ASSERT_TRUE(host->tapCancel(ui::byId("search.field")));
    host->pump();
    EXPECT_FALSE(screen.isSearching());
    EXPECT_EQ(screen.memoList().itemsTemp.size(), 3u);
    EXPECT_TRUE(host->exists(ui::byText("Fix the bike")));
}

TEST_F(MainTest, ChangedTodoRowReplacesItsMemoInPlace) {
    MemoItem todo = storedMemo("7", "Todo", kStartWallTime - 20);
    tallowmark::TodoItem row;
    row.text = "eggs";
    todo.todoList = {row};
    // The to-do memo sits in the middle, at index 1, by its time: -20 between -10 and -30.
    store({storedMemo("1", "Newer", kStartWallTime - 10), todo,
           storedMemo("1", "Older", kStartWallTime - 30)});
    Main& screen = show();
    auto& center = foundation::NotificationCenter::defaultCenter();
    MemoItem changed = screen.memoList().items()[1];
    changed.todoList[0].isCheck = true;
    // A notice carrying a changed memo replaces the stored memo with the same identity at that
    // same index, without adding or moving anything.
    center.post("CheckFreshNotification", {}, foundation::UserInfo{{"memoItem", changed}});
    host->pump();
    ASSERT_EQ(screen.memoList().items().size(), 3u);
    EXPECT_EQ(screen.memoList().items()[1].id, changed.id);
    EXPECT_TRUE(screen.memoList().items()[1].todoList[0].isCheck);
    // A memo that is not stored, or no memo at all, changes nothing.
    MemoItem stranger = storedMemo("7", "Todo", kStartWallTime);
    // `stranger` is a fresh memo that is not in the store, and the last post carries no user info.
    // Neither may add, remove or reorder memos.
    center.post("CheckFreshNotification", {}, foundation::UserInfo{{"memoItem", stranger}});
    center.post("CheckFreshNotification");
    host->pump();
    EXPECT_EQ(screen.memoList().items().size(), 3u);
    EXPECT_EQ(screen.memoList().items()[0].text, "Newer");
}

// What a change costs: which views' bodies are evaluated and which rows measured.
// The search panel and the edit bar stand in the composer's place for a while; what was typed,
// the to-do mode and the memo being edited are there again when the composer comes back.
TEST_F(MainTest, TheComposersDraftOutlastsTheSearchPanelAndTheEditBar) {
    store({storedMemo("1", "Buy bread", kStartWallTime - 10),
           storedMemo("1", "Fix the bike", kStartWallTime - 20)});
    Main& screen = show();
    ASSERT_TRUE(host->type(kEditor, "Half a thought"));
    // Typing into the search field takes the composer off screen, so the draft must survive the
    // composer being hidden.
    ASSERT_TRUE(host->type(ui::byId("search.field"), "bike"));
    host->pump();
    ASSERT_FALSE(host->exists(kEditor));
    ASSERT_TRUE(host->tapCancel(ui::byId("search.field")));
    host->pump();
    EXPECT_EQ(host->textOf(kEditor), "Half a thought");

    ASSERT_TRUE(host->tap(ui::byText("Buy bread")));
    host->pump();
    // Edit shows the edit bar in the composer's place. Done brings back the composer with the memo
    // loaded by the earlier tap.
    ASSERT_TRUE(host->tap(ui::byId("nav.edit")));
    ASSERT_FALSE(host->exists(kEditor));
    ASSERT_TRUE(host->tap(ui::byId("nav.edit")));
    host->pump();
    EXPECT_EQ(host->textOf(kEditor), "Buy bread");
    ASSERT_TRUE(host->type(kEditor, " and jam"));
    ASSERT_TRUE(host->tap(kSend));
    host->pump();
    // Two memos remain, so the send replaced "Buy bread" rather than adding a new memo.
    ASSERT_EQ(screen.memoList().items().size(), 2u) << "the edit replaced its memo";
    EXPECT_EQ(screen.memoList().items()[0].text, "Buy bread and jam");
}

// Every line of a to-do bubble is readable at the narrowest window, and the bubble stays inside
// its row, above the next day's header.
TEST_F(MainTest, ToDoRowsShowEveryLineAndTheBubbleFitsItsRow) {
    MemoItem list = storedMemo("7", "Todo", kStartWallTime - 10);
    const std::vector<std::string> texts = {
        "Call the plumber about the tap that drips in the kitchen",
        "Take the winter coats to the cleaners before Friday",
        "Book the car in for its service and ask about the brakes",
        "Write to the landlord about the window in the back room",
        "Buy stamps, envelopes and a card for grandmother",
        "Return the library books and pay the small fine owed",
        "Find the warranty for the washing machine in the drawer",
        "Ask the neighbours to water the plants while we are away"};
    for (const std::string& text : texts)
        list.todoList.push_back(tallowmark::TodoItem{.id = foundation::Uuid::make(), .text = text});
    MemoItem yesterday = storedMemo("1", "Yesterday's note", kStartWallTime - 86400);
    store({list, yesterday});
    // A 320-point window is the narrowest one, where the lines wrap the most.
    host = std::make_unique<ui::TestHost>(QSizeF(320, 844));
    host->show<Main>();
    host->pump();

    const ui::Font font = ui::Font::custom("PingFang SC", 17);
    double lastBottom = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The to-do memo is the newest, so the first eight text views are its lines in order. Each
        // must be at least as tall as its text measures at its own width, allowing half a point.
        auto shown = host->frame(ui::byId("YYTextView").nth(int(i)));
        ASSERT_TRUE(shown) << i;
        EXPECT_GE(shown->height() + 0.5, ui::textHeight(texts[i], font, shown->width()))
            << "row " << i << " is cut off";
        lastBottom = std::max(lastBottom, shown->bottom());
    }
    // The bottom of the lowest line must not pass the top of the header over yesterday's memo.
    auto header = host->frame(ui::byId("day." + yesterday.id.uuidString()));
    ASSERT_TRUE(header);
    EXPECT_LE(lastBottom, header->top());
}

// Stored or synced data may hold two memos under one identifier: each shows once, in its own
// row, and answers its own tap.
TEST_F(MainTest, MemosSharingAnIdentifierEachShowInARowOfTheirOwn) {
    MemoItem first = storedMemo("1", "First twin", kStartWallTime - 10);
    MemoItem second = storedMemo("1", "Second twin", kStartWallTime - 20);
    // The second memo takes the first one's identifier, so two stored memos share one identity.
    second.id = first.id;
    store({first, second, storedMemo("1", "Third", kStartWallTime - 30)});
    Main& screen = show();
    for (const char* text : {"First twin", "Second twin", "Third"}) {
        // Each text must appear exactly once. Rows keyed only by identifier could show one memo
        // twice and drop the other.
        EXPECT_EQ(host->findAll(ui::byText(text)).size(), 1u) << text;
    }
    // Each tap must load the tapped memo's own text, not its twin's.
    ASSERT_TRUE(host->tap(ui::byText("Second twin")));
    host->pump();
    EXPECT_EQ(screen.composer()->textMemo(), "Second twin");
    ASSERT_TRUE(host->tap(ui::byText("First twin")));
    host->pump();
    EXPECT_EQ(screen.composer()->textMemo(), "First twin");
}

class MainCostTest : public MainTest {
  protected:
    // `count` text memos, 60 s apart going back from the start time, "Memo 0" the newest.
    Main& showMany(int count) {
        std::vector<MemoItem> memos;
        for (int i = 0; i < count; ++i)
            memos.push_back(storedMemo("1", "Memo " + std::to_string(i), kStartWallTime - 60 * i));
        store(memos);
        return show();
    }
};

TEST_F(MainCostTest, TypingACharacterEvaluatesTheComposerOnceAndNothingElse) {
    showMany(40);
    // Counts are reset only after the first character, because adding the send button changes more
    // than the composer.
    ASSERT_TRUE(host->type(kEditor, "a"));  // the first character brings the send button
    host->resetCounts();
    ASSERT_TRUE(host->type(kEditor, "b"));
    EXPECT_EQ(host->textOf(kEditor), "ab");
    EXPECT_EQ(host->bodyEvaluations<tallowmark::AddMemo>(), 1u);
    EXPECT_EQ(host->bodyEvaluations(), 1u);
    // The second character re-evaluates only the composer's body, once, and measures no rows.
    EXPECT_EQ(host->rowMeasurements(), 0u);
}

TEST_F(MainCostTest, ScrollingEvaluatesOnlyTheRowsComingOnScreen) {
    showMany(200);
    host->resetCounts();
    // A 2000-point scroll down 200 memos brings new rows on screen without re-evaluating `Main` or
    // the composer.
    ASSERT_TRUE(host->wheel(ui::byId("memo.list"), 2000));
    EXPECT_FALSE(host->exists(ui::byText("Memo 0")));
    auto cells = host->bodyEvaluations<tallowmark::TextListCell>();
    EXPECT_GT(cells, 5u);
    EXPECT_EQ(host->bodyEvaluations<Main>(), 0u);
    EXPECT_EQ(host->bodyEvaluations<tallowmark::AddMemo>(), 0u);
    // Each new row evaluates exactly four bodies: its scroll watcher, swipe row, cell and text
    // view. The three checks below confirm the per-type counts.
    EXPECT_EQ(host->bodyEvaluations(), 4 * cells)
        << "each new row: its scroll watcher, swipe row, cell and the cell's text view, once";
    EXPECT_EQ(host->bodyEvaluations<tallowmark::YYTextView>(), cells);
    EXPECT_EQ(host->bodyEvaluations<tallowmark::SwipeCellModifier>(), cells);
    EXPECT_EQ(host->bodyEvaluations<tallowmark::ScrollNotificationForScrollViewInject>(), cells);
}

TEST_F(MainCostTest, ReplacingOneMemoMeasuresOnlyItsRow) {
    Main& screen = showMany(40);
    host->resetCounts();
    MemoItem changed = screen.memoList().items()[2];
    changed.text = "Memo 2, now long enough to wrap onto a second line of its bubble";
    // Replacing memo 2 with text long enough to wrap re-measures only that row and re-evaluates
    // one cell and `Main` once.
    screen.memoList().replaceItem(2, changed);
    host->pump();
    EXPECT_TRUE(host->exists(ui::byText(changed.text)));
    EXPECT_EQ(host->rowMeasurements(), 1u);
    EXPECT_EQ(host->bodyEvaluations<tallowmark::TextListCell>(), 1u);
    EXPECT_EQ(host->bodyEvaluations<Main>(), 1u);
    auto below = host->frame(ui::byText("Memo 3"));
    auto bubble = host->frame(ui::byText(changed.text));
    ASSERT_TRUE(below && bubble);
    // The taller bubble pushes "Memo 3" down, so the other rows moved without being measured
    // again.
    EXPECT_GT(below->top(), bubble->bottom()) << "the rows below moved down for the taller one";
}

TEST_F(MainTest, WindowContentInstallsTheQuickActions) {
    // The shared application's shortcut items outlive a host, so they are reset before the test
    // and again after it, keeping other tests from seeing them.
    app::Application::shared().resetForTests();
    host = std::make_unique<ui::TestHost>();
    host->show<tallowmark::WindowGroup>();
    host->pump();
    const auto& items = app::Application::shared().shortcutItems();
    // Showing the window group installs four quick actions, "location" first and "record" last,
    // alongside the conversation.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].type, "location");
    EXPECT_EQ(items[3].type, "record");
    EXPECT_TRUE(host->exists(ui::byText("Memo")));
    app::Application::shared().resetForTests();
}

}  // namespace
