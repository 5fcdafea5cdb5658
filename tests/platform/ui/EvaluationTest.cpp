// Which bodies a change evaluates: the views that read a changed state, the observers of an
// object, children whose inputs changed; nothing for an equal value. Counted through the test
// host.

#include <gtest/gtest.h>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

struct LabelInputs {
    std::string text;
    Action<void()> onTap;
    // The defaulted comparison covers both members. The test below re-evaluates Screen, which
    // builds a new onTap lambda each time, and still expects Label not to be evaluated.
    bool operator==(const LabelInputs&) const = default;
};

// A child with inputs and a state of its own.
class Label : public ViewWith<LabelInputs> {
  public:
    using ViewWith::ViewWith;
    Element body() override {
        // The body reads taps, so a tap invalidates only Label. The parent's action then runs
        // through the input.
        return Button(inputs().text + " " + std::to_string(*taps), [this] {
            taps = *taps + 1;
            if (inputs().onTap)
                inputs().onTap();
        });
    }
    // Lives in the child, so it survives new inputs: after one tap and a new text, the label reads
    // "y 1".
    State<int> taps{0};
};

class Sibling : public View {
  public:
    Element body() override { return Text("sibling"); }
};

class Screen : public View {
  public:
    Element body() override {
        // The title is read in Screen's own body. labelText only reaches Label as an input, and
        // Sibling takes none.
        return VStack({Text("title " + *title),
                       embed<Label>("label", {*labelText, [this] { ++tapsSeen; }}),
                       Element(child<Sibling>("sibling"))});
    }
    State<std::string> title{"a"};
    State<std::string> labelText{"x"};
    // A plain int, not a State, so the tap's action changes it without scheduling any evaluation.
    // This lets the tap test count exactly one body.
    int tapsSeen = 0;
};

TEST(Evaluation, AStateSetToItsValueEvaluatesNothing) {
    TestHost host;
    auto& screen = host.show<Screen>();
    host.resetCounts();
    // Both are set to the values they already hold.
    screen.title = "a";
    screen.labelText = "x";
    host.pump();
    EXPECT_EQ(host.bodyEvaluations(), 0u);
    // Beyond counting no bodies, this checks that no update is left pending.
    EXPECT_FALSE(host.host().needsUpdate());
}

TEST(Evaluation, AChildsOwnStateEvaluatesOnlyThatChild) {
    TestHost host;
    host.show<Screen>();
    host.resetCounts();
    ASSERT_TRUE(host.tap(byText("x 0")));
    EXPECT_TRUE(host.exists(byText("x 1")));
    EXPECT_EQ(host.bodyEvaluations<Label>(), 1u);
    // Counts all bodies together.
    EXPECT_EQ(host.bodyEvaluations(), 1u) << "neither the screen nor the sibling";
}

TEST(Evaluation, AParentChangeSkipsChildrenWhoseInputsAreEqual) {
    TestHost host;
    auto& screen = host.show<Screen>();
    host.resetCounts();
    screen.title = "b";
    host.pump();
    EXPECT_TRUE(host.exists(byText("title b")));
    EXPECT_EQ(host.bodyEvaluations<Screen>(), 1u);
    EXPECT_EQ(host.bodyEvaluations<Label>(), 0u);
    EXPECT_EQ(host.bodyEvaluations<Sibling>(), 0u);
    EXPECT_TRUE(host.exists(byText("x 0"))) << "the kept tree of the child is shown";
}

TEST(Evaluation, ChangedInputsEvaluateTheChildAndKeepItsState) {
    TestHost host;
    auto& screen = host.show<Screen>();
    ASSERT_TRUE(host.tap(byText("x 0")));
    host.resetCounts();
    screen.labelText = "y";
    host.pump();
    EXPECT_EQ(host.bodyEvaluations<Label>(), 1u);
    EXPECT_TRUE(host.exists(byText("y 1"))) << "new inputs, the same state";
    EXPECT_EQ(screen.tapsSeen, 1) << "the action given as an input ran";
}

// A state read in a body counts for the view that read it, wherever the state lives.
class Reader : public View {
  public:
    // Holds a reference, so the State must outlive the view. Here it is a local in the test body.
    explicit Reader(State<int>& shared) : shared_(shared) {}
    Element body() override { return Text("read " + std::to_string(*shared_)); }

  private:
    State<int>& shared_;
};

TEST(Evaluation, AStateReadElsewhereEvaluatesItsReaders) {
    TestHost host;
    State<int> shared{1};
    // The closure never dereferences shared; only Reader's body does, so the change is charged to
    // Reader alone.
    host.show([&] { return Element(host.host().root()->child<Reader>("reader", shared)); });
    host.resetCounts();
    shared = 2;
    host.pump();
    EXPECT_TRUE(host.exists(byText("read 2")));
    EXPECT_EQ(host.bodyEvaluations<Reader>(), 1u);
    EXPECT_EQ(host.bodyEvaluations<BodyView>(), 0u);
}

class Store : public foundation::Observable {
  public:
    void bump() {
        // Announced before the mutation, so the observer is marked before the value moves.
        publishWillChange();
        ++value;
    }
    int value = 0;
};

class Observer : public View {
  public:
    // Subscribes in the constructor, so the first body already follows the store.
    explicit Observer(Store& store) : store_(store) { observe(store); }
    Element body() override {
        return VStack(
            {Text("store " + std::to_string(store_.value)), Element(child<Sibling>("sibling"))});
    }

  private:
    Store& store_;
};

TEST(Evaluation, AnObservedChangeEvaluatesTheObserverOnce) {
    Store store;
    TestHost host;
    host.show<Observer>(store);
    host.resetCounts();
    store.bump();
    // Two changes before one pump coalesce into a single evaluation, and the text shows the final
    // value 2.
    store.bump();
    host.pump();
    EXPECT_TRUE(host.exists(byText("store 2")));
    EXPECT_EQ(host.bodyEvaluations<Observer>(), 1u);
    // A total of one: the Sibling child is not evaluated even though Observer's body was rebuilt.
    EXPECT_EQ(host.bodyEvaluations(), 1u);
}

// Each key carries the value seen wherever no environment() call above sets it.
inline const EnvironmentKey<bool> editing{false};
inline const EnvironmentKey<std::string> cellStatus{"closed"};

class StatusCell : public View {
  public:
    Element body() override {
        return EnvironmentReader(cellStatus, [this](const std::string& status) {
            // Reads the value again when tapped, not from the closure argument. The test expects
            // "swiped" once the change has been pumped.
            return Button("cell " + status, [this] { tappedWith = environment(cellStatus); });
        });
    }
    std::string tappedWith;
};

class Editor : public View {
  public:
    Element body() override {
        return VStack(
                   {Element(child<StatusCell>("cell")).environment(cellStatus, *status),
                    EnvironmentReader(
                        editing, [](const bool& on) { return Text(on ? "editing" : "reading"); })})
            .environment(editing, *isEditing);
    }
    State<bool> isEditing{false};
    State<std::string> status{"open"};
};

TEST(Evaluation, EnvironmentValuesReachTheSubtreeBelowThem) {
    TestHost host;
    auto& editor = host.show<Editor>();
    EXPECT_TRUE(host.exists(byText("reading")));
    EXPECT_TRUE(host.exists(byText("cell open")));
    EXPECT_FALSE(host.exists(byText("cell closed")));
    editor.isEditing = true;
    editor.status = "swiped";
    host.pump();
    EXPECT_TRUE(host.exists(byText("editing")));
    EXPECT_TRUE(host.exists(byText("cell swiped")));
    ASSERT_TRUE(host.tap(byText("cell swiped")));
    // findChild reaches the cell by the name given to child<StatusCell>, so its recorded value can
    // be read.
    EXPECT_EQ(host.host().root()->findChild<StatusCell>("cell")->tappedWith, "swiped");
}

TEST(Evaluation, AnUnsetEnvironmentValueIsTheKeysDefault) {
    TestHost host;
    host.show(
        [] { return EnvironmentReader(cellStatus, [](const std::string& s) { return Text(s); }); });
    // Nothing sets cellStatus above this reader, so it shows the key's default.
    EXPECT_TRUE(host.exists(byText("closed")));
}

}  // namespace
