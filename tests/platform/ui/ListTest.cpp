// The lazy list inside a scroll view: rows built only on screen, kept by identifier, scrolled to
// by identifier, offset reported.

#include <gtest/gtest.h>

#include <set>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/testing/TestKeys.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// Counts constructions and destructions in static counters that every test shares, so each test
// that reads them resets both first.
class RowView : public View {
  public:
    explicit RowView(std::string id) : id_(std::move(id)) { ++made; }
    ~RowView() override { ++dropped; }
    Element body() override {
        // Rows fill the width and are 50 points tall; the tests convert offsets to row counts with
        // that pitch.
        return Text(id_).frame(FrameLimits{.maxWidth = infinity}).frame(std::nullopt, 50);
    }
    static inline int made = 0;
    static inline int dropped = 0;

  private:
    std::string id_;
};

// Holds ids memo-0 up to memo-(count-1) and records which rows were built and appeared, every
// offset reported, and the latest scroll proxy.
class LongList : public View {
  public:
    explicit LongList(int count) {
        for (int i = 0; i < count; ++i)
            ids.push_back("memo-" + std::to_string(i));
    }
    Element body() override {
        return ScrollReader([this](const ScrollProxy& p) {
            // The proxy is copied on every evaluation, so the tests can steer the scroll view
            // after show returns.
            proxy = p;
            // Every change of the scroll offset is appended to offsets; the tests read the last
            // entry.
            return ScrollView(
                       LazyVStack(
                           {.spacing = 0}, ids, [](const std::string& id) { return id; },
                           [this](const std::string& id) {
                               // A set, so the tests can compare its size with the number of
                               // RowView objects made.
                               built.insert(id);
                               return Element(child<RowView>(id, id)).onAppear([this, id] {
                                   appeared.push_back(id);
                               });
                           }),
                       ScrollOptions{.onOffsetChange = [this](double y) { offsets.push_back(y); }})
                .accessibilityIdentifier("list");
        });
    }
    std::vector<std::string> ids;
    std::set<std::string> built;
    std::vector<std::string> appeared;
    std::vector<double> offsets;
    ScrollProxy proxy;
};

TEST(LazyList, BuildsOnlyTheRowsOnScreen) {
    // Assigned as a chain, so both counters start at zero.
    RowView::made = RowView::dropped = 0;
    TestHost host;
    auto& list = host.show<LongList>(10000);
    host.pump();
    // 763 points of list / 50 per row, plus a little overscan.
    EXPECT_GE(list.built.size(), 16u);
    EXPECT_LE(list.built.size(), 22u);
    EXPECT_TRUE(host.exists(byText("memo-0")));
    EXPECT_FALSE(host.exists(byText("memo-40")));
    // Each built row made exactly one RowView and fired onAppear exactly once.
    EXPECT_EQ(RowView::made, int(list.built.size()));
    EXPECT_EQ(list.appeared.size(), list.built.size());
}

TEST(LazyList, ScrollingBuildsNewRowsAndDropsTheOldOnes) {
    RowView::made = RowView::dropped = 0;
    TestHost host;
    auto& list = host.show<LongList>(500);
    host.pump();
    // 5000 / 50 = 100 rows.
    host.wheel(byId("list"), 5000);  // 100 rows down
    EXPECT_TRUE(host.exists(byText("memo-100")));
    EXPECT_FALSE(host.exists(byText("memo-0")));
    EXPECT_GT(RowView::dropped, 10) << "rows that left the screen are dropped";
    // made - dropped is the number of rows still alive; it stays within the same bound as the
    // first screen.
    EXPECT_LE(RowView::made - RowView::dropped, 22);
    ASSERT_FALSE(list.offsets.empty());
    EXPECT_NEAR(list.offsets.back(), 5000, 0.5);
}

TEST(LazyList, ScrollToIdentifierBringsTheRowToTheAnchor) {
    TestHost host;
    auto& list = host.show<LongList>(10000);
    host.pump();
    // The call passes true as its third argument; finishAnimations then brings it to its end state
    // before the frames are read.
    list.proxy.scrollTo("memo-5000", UnitPoint::top, true);
    host.pump();
    host.finishAnimations();
    auto row = host.frame(byText("memo-5000"));
    ASSERT_TRUE(row);
    auto viewport = *host.frame(byId("list"));
    EXPECT_NEAR(row->center().y(), viewport.top() + 25, 0.5);  // the 50-point row at the top
    // Row 5000 at the top means 5000 × 50 points scrolled.
    EXPECT_NEAR(list.proxy.offset(), 5000 * 50, 0.5);
    // With the default arguments, the offset is back at 0 after one pump and no finishAnimations.
    list.proxy.scrollTo("memo-0");
    host.pump();
    EXPECT_NEAR(list.proxy.offset(), 0, 0.5);
}

// Rows are found by identifier after the list changed, even when an earlier look-up indexed the
// rows as they were.
TEST(LazyList, ScrollToFindsRowsOfTheCurrentBuild) {
    TestHost host;
    auto& list = host.show<LongList>(1000);
    host.pump();
    list.proxy.scrollTo("memo-500", UnitPoint::top, true);
    host.pump();
    ASSERT_NEAR(list.proxy.offset(), 500 * 50, 0.5);
    // memo-500 is removed and "added" is inserted at index 10; invalidate then forces the rebuild
    // that the look-up must follow.
    list.ids.erase(list.ids.begin() + 500);
    list.ids.insert(list.ids.begin() + 10, "added");
    invalidate();
    host.pump();
    list.proxy.scrollTo("added", UnitPoint::top, true);
    host.pump();
    // "added" is now row 10, so 10 × 50.
    EXPECT_NEAR(list.proxy.offset(), 10 * 50, 0.5);
    list.proxy.scrollTo("memo-900", UnitPoint::top, true);
    host.pump();
    EXPECT_NEAR(list.proxy.offset(), 900 * 50, 0.5) << "one row removed above, one added";
    // memo-500 no longer exists, so the offset must not move.
    double before = list.proxy.offset();
    list.proxy.scrollTo("memo-500", UnitPoint::top, true);
    host.pump();
    EXPECT_NEAR(list.proxy.offset(), before, 0.5) << "a removed row is not scrolled to";
}

TEST(LazyList, OffsetSurvivesRebuilds) {
    TestHost host;
    auto& list = host.show<LongList>(300);
    host.pump();
    // 1000 points is 20 rows, so after the rebuild memo-20 is still the row at the top.
    host.wheel(byId("list"), 1000);
    invalidate();
    host.pump();
    EXPECT_NEAR(list.proxy.offset(), 1000, 0.5);
    EXPECT_TRUE(host.exists(byText("memo-20")));
}

// A long list is paged on a desktop: its indicator drags (the content follows the knob), and
// Page Up/Down, Home and End move it while no field edits.
TEST(LazyList, TheIndicatorDragsAndTheKeysPage) {
    TestHost host;
    auto& list = host.show<LongList>(10000);
    host.pump();
    QRectF frame = *host.frame(byId("list"));
    // A point 4 points in from the right edge and 10 below the top, where the knob sits while the
    // offset is 0.
    QPointF knob(frame.right() - 4, frame.top() + 10);
    // Dragging past the bottom takes the knob, and the content, to the end.
    host.dragAt(knob, QPointF(knob.x(), frame.bottom() + 50));
    EXPECT_TRUE(host.exists(byText("memo-9999"))) << "dragged to the end";
    // Dragging from near the bottom to the middle should leave the offset near half of the 10000 ×
    // 50 points of content.
    host.dragAt(QPointF(knob.x(), frame.bottom() - 10), QPointF(knob.x(), frame.center().y()));
    double halfway = list.proxy.offset();
    EXPECT_GT(halfway, 10000 * 50 * 0.4);
    EXPECT_LT(halfway, 10000 * 50 * 0.6);

    ui::pressKey(host, Qt::Key_Home);
    EXPECT_NEAR(list.proxy.offset(), 0, 0.5);
    ui::pressKey(host, Qt::Key_PageDown);
    // One page is the viewport height minus 40 points.
    EXPECT_NEAR(list.proxy.offset(), frame.height() - 40, 0.5) << "a page keeps a line in sight";
    ui::pressKey(host, Qt::Key_PageDown);
    // Down then up cancel each other out.
    ui::pressKey(host, Qt::Key_PageUp);
    EXPECT_NEAR(list.proxy.offset(), frame.height() - 40, 0.5);
    ui::pressKey(host, Qt::Key_End);
    EXPECT_TRUE(host.exists(byText("memo-9999")));
}

TEST(LazyList, PagingKeysLeaveAnEditingFieldAlone) {
    TestHost host;
    State<std::string> text{"one\ntwo"};
    State<bool> focused{false};
    std::vector<std::string> ids;
    for (int i = 0; i < 200; ++i)
        ids.push_back("memo-" + std::to_string(i));
    ScrollProxy proxy;
    host.show([&] {
        return VStack(
            {TextEditor({.text = text.binding(), .focused = focused.binding()})
                 .frame(std::nullopt, 80)
                 .accessibilityIdentifier("editor"),
             ScrollReader([&](const ScrollProxy& p) {
                 proxy = p;
                 return ScrollView(LazyVStack(
                     {.spacing = 0}, ids, [](const std::string& id) { return id; },
                     [](const std::string& id) { return Text(id).frame(std::nullopt, 50); }));
             })});
    });
    // While the editor has focus, the paging keys below go to it and not to the list.
    ASSERT_TRUE(host.focus(byId("editor")));
    ui::pressKey(host, Qt::Key_PageDown);
    ui::pressKey(host, Qt::Key_End);
    EXPECT_NEAR(proxy.offset(), 0, 0.5) << "the keys belong to the field";
    EXPECT_TRUE(*focused);
    endEditing();
    host.pump();
    // Once editing has ended, the same key scrolls the list. 200 rows × 50 is 10000 points, well
    // past 1000.
    ui::pressKey(host, Qt::Key_End);
    EXPECT_GT(proxy.offset(), 1000);
}

TEST(LazyList, InsertingAboveKeepsRowsBuiltByIdentifier) {
    RowView::made = RowView::dropped = 0;
    TestHost host;
    State<int> generation{0};
    std::vector<std::string> ids;
    for (int i = 0; i < 10; ++i)
        ids.push_back("m" + std::to_string(i));
    class Holder : public View {
      public:
        Holder(std::vector<std::string>* ids, State<int>* generation)
            : ids_(ids), gen_(generation) {}
        Element body() override {
            (void)gen_->get();
            return ScrollView(LazyVStack(
                {}, *ids_, [](const std::string& s) { return s; },
                [this](const std::string& s) { return Element(child<RowView>(s, s)); }));
        }
        std::vector<std::string>* ids_;
        State<int>* gen_;
    };
    host.show<Holder>(&ids, &generation);
    host.pump();
    // The baseline after the first screen, compared against after the insertion.
    int made = RowView::made;
    ids.insert(ids.begin(), "new");
    generation = 1;
    host.pump();
    EXPECT_EQ(RowView::made, made + 1) << "only the new row is made; the others keep their objects";
    EXPECT_TRUE(host.exists(byText("new")));
}

}  // namespace

namespace {

TEST(LazyList, RowsFindTheirScrollViewAndReadItsOffset) {
    TestHost host;
    std::vector<std::string> ids;
    for (int i = 0; i < 100; ++i)
        ids.push_back("r" + std::to_string(i));
    std::vector<ScrollProxy> found;
    host.show([&] {
        return ScrollView(LazyVStack(
                              {}, ids, [](const std::string& s) { return s; },
                              [&](const std::string& s) {
                                  // Only r1 gets the callback, so each entry in found comes from
                                  // that one row.
                                  Element row = Text(s).frame(std::nullopt, 40);
                                  if (s == "r1")
                                      row = row.onScrollViewFound(
                                          [&](const ScrollProxy& p) { found.push_back(p); });
                                  return row;
                              }))
            .accessibilityIdentifier("list");
    });
    host.pump();
    // Exactly one call after the first layout.
    ASSERT_EQ(found.size(), 1u) << "once per appearance";
    host.wheel(byId("list"), 30);
    // Scrolling does not call again. The proxy stored from the first call still reports the live
    // offset of 30.
    EXPECT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].offset(), 30, 0.5);
}

}  // namespace

namespace {

TEST(LazyList, ScrollingBackMeasuresNoTextAgain) {
    TestHost host;
    std::vector<std::string> texts;
    // Each text is long enough to wrap, so every row measures its text at some width.
    for (int i = 0; i < 400; ++i)
        texts.push_back("Memo " + std::to_string(i) +
                        " with enough words to wrap over a line or two");
    host.show([&] {
        return ScrollView(LazyVStack(
                              {}, texts, [](const std::string& s) { return s; },
                              [](const std::string& s) { return Text(s).padding(); }))
            .accessibilityIdentifier("list");
    });
    host.pump();
    // Counted from here, so only the work done while scrolling is seen.
    resetTextMeasureStats();
    // 20 steps of 100 is 2000 points, about 40 rows of text plus padding.
    for (int step = 0; step < 20; ++step)
        host.wheel(byId("list"), 100);
    auto down = textMeasureStats();
    EXPECT_GT(down.measured, 0u) << "new rows are measured as they come on screen";
    // The bound allows 3 measurements for each of 60 rows.
    EXPECT_LE(down.measured, 3u * 60) << "about one row per 50 points, a few widths each";
    resetTextMeasureStats();
    // The same 2000 points back up, over rows that were already measured.
    for (int step = 0; step < 20; ++step)
        host.wheel(byId("list"), -100);
    EXPECT_EQ(textMeasureStats().measured, 0u) << "rows seen before come from the cache";
    EXPECT_GT(textMeasureStats().cacheHits, 0u);
}

}  // namespace

namespace {

TEST(LazyList, WheelOverAGapOrARowWithABackgroundScrolls) {
    TestHost host;
    std::vector<std::string> ids;
    for (int i = 0; i < 100; ++i)
        ids.push_back("g" + std::to_string(i));
    host.show([&] {
        return ScrollView(LazyVStack(
                              {.spacing = 16}, ids, [](const std::string& s) { return s; },
                              [](const std::string& s) { return Text(s).frame(std::nullopt, 40); }))
            .background(Fill(Color::gray()))
            .accessibilityIdentifier("list");
    });
    QRectF list = *host.frame(byId("list"));
    // Rows are 40 tall with 16 between them, so g0 covers 0..40 and g1 starts at 56; 40 + 8 lies
    // in the middle of that gap.
    QPointF gap(list.center().x(), list.top() + 40 + 8);  // between the first two rows
    double before = host.frame(byText("g1"))->top();
    // The wheel is sent at a point rather than at the element, so it lands over the gap and not
    // over a row.
    host.host().wheel(gap, 100);
    host.pump();
    host.host().wheel(gap, 100);
    host.pump();
    // Before scrolling, g5's top is g1's top plus 4 × 56. The two wheels of 100 move it up by 200.
    EXPECT_NEAR(host.frame(byText("g5"))->top(), before + 4 * 56 - 200, 0.5);
}

}  // namespace

namespace {

struct CellInputs {
    std::string text;
    // The defaulted comparison compares only text.
    bool operator==(const CellInputs&) const = default;
};

class Cell : public ViewWith<CellInputs> {
  public:
    using ViewWith::ViewWith;
    Element body() override {
        // A marked cell adds " *", which is how the same-turn test sees that the cell's own state
        // change landed.
        return Text(inputs().text + (*marked ? " *" : "")).frame(std::nullopt, 50);
    }
    // State held by the cell itself, separate from the inputs it receives.
    State<bool> marked{false};
};

// Rows with revisions: texts[i] is row i's content, revisions[i] changes with it.
class RevisedList : public View {
  public:
    explicit RevisedList(int count) {
        for (int i = 0; i < count; ++i) {
            ids.push_back("r" + std::to_string(i));
            texts.push_back("text " + std::to_string(i));
            revisions.push_back(0);
        }
    }
    Element body() override {
        // Changing title changes only this header, so the tests can re-evaluate the owner without
        // touching any row.
        return VStack({Text("title " + *title), ScrollReader([this](const ScrollProxy& p) {
                           proxy = p;
                           // This form of the stack takes a count, an id per index, a revision per
                           // index and a row builder; rowsBuilt counts calls to the builder.
                           return ScrollView(LazyVStack(
                                                 {.spacing = 0}, ids.size(),
                                                 [this](std::size_t i) { return ids[i]; },
                                                 [this](std::size_t i) { return revisions[i]; },
                                                 [this](std::size_t i) {
                                                     ++rowsBuilt;
                                                     return embed<Cell>(ids[i], {texts[i]});
                                                 }))
                               .accessibilityIdentifier("list");
                       })});
    }
    // The revision bump is what makes row i differ from what the stack kept; setNeedsBody then
    // requests a new evaluation of the owner.
    void replace(std::size_t i, std::string text) {
        texts[i] = std::move(text);
        ++revisions[i];
        setNeedsBody();
    }
    std::vector<std::string> ids, texts;
    std::vector<std::uint64_t> revisions;
    State<std::string> title{"a"};
    ScrollProxy proxy;
    int rowsBuilt = 0;
};

TEST(LazyListRows, AnEvaluationOfTheOwnerKeepsBuiltRowsAndTheirHeights) {
    TestHost host;
    auto& list = host.show<RevisedList>(1000);
    host.pump();
    // Counts start after the first screen is built, so only the work of the change below is seen.
    host.resetCounts();
    int built = list.rowsBuilt;
    list.title = "b";
    host.pump();
    EXPECT_TRUE(host.exists(byText("title b")));
    EXPECT_EQ(list.rowsBuilt, built) << "rows of unchanged revisions are not built again";
    // Exactly one owner evaluation, no Cell evaluations and no row measurements: the built rows
    // are reused as they are.
    EXPECT_EQ(host.bodyEvaluations<RevisedList>(), 1u);
    EXPECT_EQ(host.bodyEvaluations<Cell>(), 0u);
    EXPECT_EQ(host.rowMeasurements(), 0u);
    EXPECT_TRUE(host.exists(byText("text 3")));
}

TEST(LazyListRows, ReplacingOneRowBuildsAndMeasuresOnlyThatRow) {
    TestHost host;
    auto& list = host.show<RevisedList>(1000);
    host.pump();
    host.resetCounts();
    list.replace(2, "changed");
    host.pump();
    EXPECT_TRUE(host.exists(byText("changed")));
    EXPECT_FALSE(host.exists(byText("text 2")));
    EXPECT_EQ(host.bodyEvaluations<Cell>(), 1u);
    // One Cell body and one measurement, for row 2 only.
    EXPECT_EQ(host.rowMeasurements(), 1u);
}

TEST(LazyListRows, ScrollingEvaluatesOnlyTheRowsComingOnScreen) {
    TestHost host;
    auto& list = host.show<RevisedList>(1000);
    host.pump();
    host.resetCounts();
    host.wheel(byId("list"), 500);  // ten rows of 50 points
    EXPECT_TRUE(host.exists(byText("text 20")));
    EXPECT_EQ(host.bodyEvaluations<RevisedList>(), 0u);
    // 500 points bring about ten new rows on screen, so between 9 and 11 Cell bodies.
    EXPECT_GE(host.bodyEvaluations<Cell>(), 9u);
    EXPECT_LE(host.bodyEvaluations<Cell>(), 11u);
    // Every body evaluated while scrolling is a Cell.
    EXPECT_EQ(host.bodyEvaluations(), host.bodyEvaluations<Cell>());
    (void)list;
}

TEST(LazyListRows, RowsJustOffTheScreenStayWarm) {
    TestHost host;
    host.show<RevisedList>(1000);
    host.pump();
    host.wheel(byId("list"), 300);
    host.resetCounts();
    host.wheel(byId("list"), -300);
    host.wheel(byId("list"), 300);
    // 300 points away and back again re-uses the kept rows without evaluating or measuring them.
    EXPECT_EQ(host.bodyEvaluations(), 0u) << "rows scrolled off by less than a screen are kept";
    EXPECT_EQ(host.rowMeasurements(), 0u);
}

TEST(LazyListRows, RowsFarOffAreBuiltAgainTheSameWay) {
    TestHost host;
    host.show<RevisedList>(1000);
    host.pump();
    auto before = host.frame(byText("text 1"));
    // 5000 points is 100 rows, far enough that row 1 is no longer built.
    host.wheel(byId("list"), 5000);
    EXPECT_FALSE(host.exists(byText("text 1")));
    host.resetCounts();
    host.wheel(byId("list"), -5000);
    // Rebuilt rows get back exactly the frame they had before.
    EXPECT_EQ(host.frame(byText("text 1")), before);
    EXPECT_EQ(host.rowMeasurements(), 0u) << "heights are kept for rows not built";
    EXPECT_GT(host.bodyEvaluations<Cell>(), 0u);
}

}  // namespace

namespace {

// The owner is evaluated first and lets go of the stack holding the row; the row's own change in
// the same turn still lands in the row that is shown.
TEST(LazyListRows, AnOwnerAndOneOfItsRowsChangingInOneTurn) {
    TestHost host;
    auto& list = host.show<RevisedList>(100);
    host.pump();
    list.title = "c";
    // The title and a row's own state both change before the same pump.
    list.findChild<Cell>("r1")->marked = true;
    host.pump();
    EXPECT_TRUE(host.exists(byText("title c")));
    EXPECT_TRUE(host.exists(byText("text 1 *")));
    // The neighbouring row keeps its text and gains no mark.
    EXPECT_TRUE(host.exists(byText("text 2")));
}

// Rows of several heights whose every revision changes at once (as a mode that redraws every
// row does): the row at the top of the list stays there, at the same depth.
class ModalList : public View {
  public:
    explicit ModalList(int count) {
        for (int i = 0; i < count; ++i)
            ids.push_back("row-" + std::to_string(i));
    }
    Element body() override {
        return ScrollReader([this](const ScrollProxy& p) {
            proxy = p;
            return ScrollView(LazyVStack(
                                  {.spacing = 0}, ids.size(),
                                  [this](std::size_t i) { return ids[i]; },
                                  [this](std::size_t) { return std::uint64_t(*mode + 1); },
                                  [this](std::size_t i) {
                                      // For example, row 10 in mode 1 is 30 + 3 × 25 + 12 = 117
                                      // points tall.
                                      double height = 30 + double(i % 7) * 25 + *mode * 12;
                                      return Text(ids[i])
                                          .frame(FrameLimits{.maxWidth = infinity})
                                          .frame(std::nullopt, height)
                                          .accessibilityIdentifier(ids[i]);
                                  }))
                .accessibilityIdentifier("list");
        });
    }
    std::vector<std::string> ids;
    State<int> mode{0};
    ScrollProxy proxy;
};

struct TopRow {
    std::string id;
    double depth;  // how far the row's top is above the list's top
};

// Returns the first row in id order that has a frame and whose bottom lies below the list's top,
// which is the row showing at the top of the view.
TopRow topRow(const TestHost& host, const std::vector<std::string>& ids) {
    double listTop = host.frame(byId("list"))->top();
    for (const auto& id : ids)
        if (auto frame = host.frame(byId(id)); frame && frame->bottom() > listTop + 0.01)
            return {id, listTop - frame->top()};
    // Value-initialised, giving an empty id and a depth of 0 when no row qualifies.
    return {};
}

TEST(LazyList, TheTopRowStaysAcrossRebuildsThatChangeRowHeights) {
    // Both a short and a long list are checked.
    for (int count : {300, 10000}) {
        SCOPED_TRACE(count);
        TestHost host;
        auto& list = host.show<ModalList>(count);
        host.pump();
        for (int notch = 0; notch < 3; ++notch)
            host.wheel(byId("list"), 2000 + 7);
        TopRow before = topRow(host, list.ids);
        ASSERT_FALSE(before.id.empty());
        ASSERT_GT(before.depth, 0.5) << "the view's top is inside the row";
        // Each change of mode changes every row's height by 12 points, yet the same row must stay
        // at the same depth.
        for (int mode : {1, 0, 1}) {
            list.mode = mode;
            host.pump();
            TopRow after = topRow(host, list.ids);
            EXPECT_EQ(after.id, before.id);
            EXPECT_NEAR(after.depth, before.depth, 0.5);
        }
        // Only a scroll moves it.
        host.wheel(byId("list"), 100);
        EXPECT_NE(topRow(host, list.ids).depth, before.depth);
    }
}

}  // namespace

namespace {

// Rows whose ids the owner keeps in one list and changes with its rows; the stack borrows them.
class BorrowedList : public View {
  public:
    explicit BorrowedList(int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back("b" + std::to_string(i));
        // All ids are put into the shared list in one call.
        ids->assign(std::move(names));
    }
    Element body() override {
        return VStack({Text("title " + *title), ScrollReader([this](const ScrollProxy& p) {
                           proxy = p;
                           return ScrollView(LazyVStack(
                               {.spacing = 0}, ids,
                               [this](std::size_t i) {
                                   ++revisionsAsked;
                                   // Every index inside the list gets revision 1, so rows differ
                                   // only by id; revisionsAsked counts how often the stack asks.
                                   return std::uint64_t(i < ids->size() ? 1 : 0);
                               },
                               [this](std::size_t i) {
                                   ++rowsBuilt;
                                   // Each id is both the row's key and the text it shows.
                                   return embed<Cell>((*ids)[i], {(*ids)[i]});
                               }));
                       })});
    }
    // Changes the shared list in place, then requests a new body evaluation.
    void insertFirst(std::string id) {
        ids->insert(0, std::move(id));
        setNeedsBody();
    }
    void removeAt(std::size_t index) {
        ids->erase(index);
        setNeedsBody();
    }
    std::shared_ptr<RowIds> ids = std::make_shared<RowIds>();
    State<std::string> title{"a"};
    ScrollProxy proxy;
    int rowsBuilt = 0;
    int revisionsAsked = 0;
};

TEST(LazyListBorrowedIds, AnEvaluationOfTheOwnerLooksOnlyAtTheRowsItKept) {
    TestHost host;
    auto& list = host.show<BorrowedList>(10000);
    host.pump();
    host.resetCounts();
    list.revisionsAsked = 0;
    int built = list.rowsBuilt;
    list.title = "b";
    host.pump();
    EXPECT_TRUE(host.exists(byText("title b")));
    EXPECT_EQ(list.rowsBuilt, built);
    EXPECT_EQ(host.rowMeasurements(), 0u);
    // With ten thousand rows, fewer than 200 questions means only the kept rows were checked.
    EXPECT_LT(list.revisionsAsked, 200) << "not one question per row of the ten thousand";
    EXPECT_TRUE(host.exists(byText("b3")));
}

TEST(LazyListBorrowedIds, RowsFollowTheListAsItChanges) {
    TestHost host;
    auto& list = host.show<BorrowedList>(1000);
    host.pump();
    host.resetCounts();
    list.insertFirst("new");
    host.pump();
    EXPECT_TRUE(host.exists(byText("new")));
    EXPECT_EQ(host.rowMeasurements(), 1u) << "the others keep their heights by id";
    // After the insertion, index 1 holds b0.
    list.removeAt(1);
    host.pump();
    EXPECT_FALSE(host.exists(byText("b0")));
    EXPECT_TRUE(host.exists(byText("b1")));
    list.proxy.scrollTo("b900", UnitPoint::top);
    host.pump();
    EXPECT_TRUE(host.exists(byText("b900")));
    // Scrolling to b900 has moved the first row off the screen.
    EXPECT_FALSE(host.exists(byText("new")));
}

}  // namespace
