// View state, observation, child view objects and value-change actions.

#include <gtest/gtest.h>

#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// A minimal observable: set announces the change through publishWillChange before it stores the
// new value.
class Store : public foundation::Observable {
  public:
    int value() const { return value_; }
    void set(int v) {
        publishWillChange();
        value_ = v;
    }

  private:
    int value_ = 0;
};

class Counter : public View {
  public:
    // Only a given store is observed; a Counter made with no store never reads one.
    explicit Counter(Store* store = nullptr) {
        if (store) {
            store_ = store;
            observe(*store);
        }
    }
    Element body() override {
        ++builds;
        // The label shows the count, plus the store's value when a store is attached, so the tests
        // can find each state by its text.
        std::string label = "Count " + std::to_string(*count);
        if (store_)
            label += " store " + std::to_string(store_->value());
        return VStack({Text(label), Button("Add", [this] { count = *count + 1; }),
                       Button("Add three",
                              [this] {
                                  count = *count + 1;
                                  count = *count + 1;
                                  count = *count + 1;
                              })})
            .onChange(*count, [this](const int& value) { changes.push_back(value); });
    }
    State<int> count{0};
    int builds = 0;
    std::vector<int> changes;
    Store* store_ = nullptr;
};

TEST(State, ChangesRebuildOnceOnTheNextTurn) {
    TestHost host;
    auto& counter = host.show<Counter>();
    int before = counter.builds;
    // Two writes before a pump must lead to one rebuild, showing the final value 6.
    counter.count = 5;
    counter.count = 6;
    EXPECT_EQ(counter.builds, before) << "nothing is rebuilt until the main loop turns";
    host.pump();
    EXPECT_EQ(counter.builds, before + 1);
    EXPECT_TRUE(host.exists(byText("Count 6")));
}

TEST(State, OnChangeRunsOncePerTurnWithTheFinalValue) {
    TestHost host;
    auto& counter = host.show<Counter>();
    // onChange does not run on the first build, only when the value changes later.
    EXPECT_TRUE(counter.changes.empty()) << "not run on first appearance";
    ASSERT_TRUE(host.tap(byText("Add three")));
    EXPECT_EQ(counter.changes, std::vector<int>{3});
    ASSERT_TRUE(host.tap(byText("Add")));
    EXPECT_EQ(counter.changes, (std::vector<int>{3, 4}));
    // Writing the value the count already has must not report a change.
    counter.count = 4;  // the same value again: no change
    host.pump();
    EXPECT_EQ(counter.changes.size(), 2u);
}

TEST(State, ObservedObjectChangeSchedulesOneRebuild) {
    Store store;
    TestHost host;
    auto& counter = host.show<Counter>(&store);
    int before = counter.builds;
    // Two notifications before a pump lead to a single rebuild that reads the store's latest
    // value, 2.
    store.set(1);
    store.set(2);
    host.pump();
    EXPECT_EQ(counter.builds, before + 1);
    EXPECT_TRUE(host.exists(byText("Count 0 store 2")));
}

class Row : public View {
  public:
    // alive counts the Row objects that exist, so the test can see rows being kept or dropped.
    explicit Row(std::string name) : name_(std::move(name)) { ++alive; }
    ~Row() override { --alive; }
    Element body() override {
        return Button(name_ + " taps " + std::to_string(*taps), [this] { taps = *taps + 1; });
    }
    State<int> taps{0};
    static inline int alive = 0;

  private:
    std::string name_;
};

class Rows : public View {
  public:
    Element body() override {
        std::vector<Element> rows;
        for (const auto& name : *names)
            rows.push_back(Element(child<Row>(name, name)).id(name));
        return VStack(rows);
    }
    State<std::vector<std::string>> names{std::vector<std::string>{"a", "b", "c"}};
};

TEST(State, ChildViewsKeepStateWhileShownAndGoWhenRemoved) {
    TestHost host;
    auto& rows = host.show<Rows>();
    EXPECT_EQ(Row::alive, 3);
    ASSERT_TRUE(host.tap(byText("b taps 0")));
    EXPECT_TRUE(host.exists(byText("b taps 1")));
    rows.names = std::vector<std::string>{"b", "c"};
    host.pump();
    // Removing "a" destroys its Row, leaving 2.
    EXPECT_EQ(Row::alive, 2) << "the row that left the tree is dropped";
    EXPECT_TRUE(host.exists(byText("b taps 1"))) << "a kept row keeps its state";
    rows.names = std::vector<std::string>{"a", "b", "c"};
    host.pump();
    // "a" comes back as a new Row with taps at 0.
    EXPECT_TRUE(host.exists(byText("a taps 0"))) << "a row that comes back starts afresh";
}

TEST(State, AppearAndDisappearFollowTheTree) {
    TestHost host;
    State<bool> shown{true};
    std::vector<std::string> events;
    host.show([&] {
        return VStack({when(*shown, [&] {
            return Text("x").onAppear([&] { events.push_back("appear"); }).onDisappear([&] {
                events.push_back("disappear");
            });
        })});
    });
    host.pump();
    EXPECT_EQ(events, std::vector<std::string>{"appear"});
    // A second update with nothing changed must not run onAppear again.
    host.host().update();  // another pass without changes
    EXPECT_EQ(events.size(), 1u);
    shown = false;
    host.pump();
    EXPECT_EQ(events, (std::vector<std::string>{"appear", "disappear"}));
}

}  // namespace

namespace {

TEST(State, ATouchWhoseRowLeavesDuringThePressDoesNothing) {
    TestHost host;
    auto& rows = host.show<Rows>();
    QPointF b = host.frame(byText("b taps 0"))->center();
    host.host().pointerDown(b);
    // "b" is removed while the pointer is down, so "c" moves up under the pressed point.
    rows.names = std::vector<std::string>{"a", "c"};  // b goes; c slides under the finger
    host.pump();
    host.host().pointerUp(b);
    host.pump();
    // Releasing over "c" must not tap it, and "a" is untouched too.
    EXPECT_TRUE(host.exists(byText("c taps 0")));
    EXPECT_TRUE(host.exists(byText("a taps 0")));
}

TEST(State, ATouchSurvivesARebuildThatKeepsItsRow) {
    TestHost host;
    auto& rows = host.show<Rows>();
    QPointF b = host.frame(byText("b taps 0"))->center();
    host.host().pointerDown(b);
    // A rebuild happens while the pointer is down; the row is kept, so the release still counts as
    // a tap on "b".
    invalidate();
    host.pump();
    host.host().pointerUp(b);
    host.pump();
    EXPECT_TRUE(host.exists(byText("b taps 1")));
    (void)rows;
}

}  // namespace

#include "platform/foundation/MainQueue.hpp"

namespace {

TEST(State, ChangesStillScheduleAfterQueuedWorkWasDiscarded) {
    TestHost host;
    auto& counter = host.show<Counter>();
    counter.count = 1;  // queues an update
    // Drops the update that the first write queued, so the test can check that later writes still
    // queue updates.
    foundation::MainQueue::discardAllForTests();
    host.host().update();
    counter.count = 2;
    // runPending returns how many items ran; at least one means the write of 2 queued a new
    // update.
    EXPECT_GE(foundation::MainQueue::runPending(), 1) << "a new update was queued";
    EXPECT_TRUE(host.exists(byText("Count 2")));
}

}  // namespace

namespace {

TEST(State, ReplacingTheRootRunsTheOldTreesDisappearActions) {
    struct Screen : View {
        explicit Screen(std::vector<std::string>& log) : log_(log) {}
        Element body() override {
            // The onDisappear action writes to the log that the test owns, so the entry can be
            // checked after the Screen is gone.
            return Text("old").onDisappear([this] { log_.push_back("gone " + name_); });
        }
        std::vector<std::string>& log_;
        std::string name_ = "old";
    };
    std::vector<std::string> log;
    TestHost host;
    host.show<Screen>(log);
    host.pump();
    // Showing a new root must run the old tree's disappear actions, giving exactly "gone old".
    host.show([] { return Text("new"); });
    host.pump();
    EXPECT_EQ(log, std::vector<std::string>{"gone old"});
    EXPECT_TRUE(host.exists(byText("new")));
}

}  // namespace
