/*
 * Tests YY_SearchBar, a search bar bridged onto Qt widgets and set up by chained modifiers that
 * each return a changed copy. Small views host the bar in different setups: SearchBarScreen
 * records every write and action, FocusedSearchBar ties focus to a state, ConfiguredSearchBar
 * applies options chosen by the test, and TokenSearchBar binds or drops a token list. The control
 * tests reach the QLineEdit, QPushButton and token QLabels under the host surface to check what
 * reached them.
 */
#include "Tallowmark/bridges/YY_SearchBar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/host/Host.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/ManualTime.hpp"

namespace {

using tallowmark::YY_SearchBar;

class SearchBarScreen : public ui::View {
  public:
    ui::State<std::string> text{""};
    ui::State<bool> editing{false};
    std::vector<std::string> written;
    std::vector<std::string> events;
    ui::Element body() override {
        // Wrapping the state in a recording binding shows which writes come from the bar itself,
        // as opposed to code setting the state directly.
        ui::Binding<std::string> recording([this] { return *text; },
                                           [this](std::string v) {
                                               written.push_back(v);
                                               text.set(v);
                                           });
        return YY_SearchBar::titled(
                   "Search", recording, editing.binding(),
                   [this] { events.push_back(*editing ? "commit while editing" : "commit"); })
            .showsCancelButton(*editing)
            .onCancel([this] { events.push_back(*editing ? "cancel while editing" : "cancel"); })
            .returnKeyType(YY_SearchBar::ReturnKey::search)
            .element()
            .frame(std::nullopt, 60)
            .accessibilityIdentifier("search");
    }
};

class YY_SearchBarTest : public testsupport::ManualTime {
  protected:
    // Host height matches the 60-point frame given to every bar below.
    ui::TestHost host{QSizeF(390, 60), {}};
};

TEST_F(YY_SearchBarTest, TypingWritesTheBindingAtEveryChange) {
    auto& screen = host.show<SearchBarScreen>();
    ASSERT_TRUE(host.type(ui::byId("search"), "ab"));
    // One write per keystroke: typing "ab" writes "a" then "ab".
    EXPECT_EQ(screen.written, (std::vector<std::string>{"a", "ab"}));
    EXPECT_TRUE(*screen.editing);
}

TEST_F(YY_SearchBarTest, CancelAndSearchEndEditingBeforeTheirActions) {
    auto& screen = host.show<SearchBarScreen>();
    ASSERT_TRUE(host.type(ui::byId("search"), "x"));
    // Return first, then more typing, so Cancel is also tried while editing.
    ASSERT_TRUE(host.pressReturn(ui::byId("search")));
    ASSERT_TRUE(host.type(ui::byId("search"), "y"));
    ASSERT_TRUE(host.tapCancel(ui::byId("search")));
    // Neither event carries "while editing", so both Return and Cancel turned editing off first.
    EXPECT_EQ(screen.events, (std::vector<std::string>{"commit", "cancel"}));
    EXPECT_FALSE(*screen.editing);
}

TEST_F(YY_SearchBarTest, TextSetByCodeIsShownWithoutCountingAsAnEdit) {
    auto& screen = host.show<SearchBarScreen>();
    screen.text.set("from code");
    host.pump();
    EXPECT_EQ(host.textOf(ui::byId("search")), "from code");
    // A code change to the state updates the field but must not echo back through the setter.
    EXPECT_TRUE(screen.written.empty());
}

class FocusedSearchBar : public ui::View {
  public:
    ui::State<std::string> text{""};
    ui::State<bool> focused{false};
    ui::Element body() override {
        return YY_SearchBar(
                   text.binding(), [](bool) {}, [] {})
            .focused(focused.binding())
            .element()
            .frame(std::nullopt, 60)
            .accessibilityIdentifier("search");
    }
};

TEST_F(YY_SearchBarTest, FocusBindingFollowsAndMovesTheKeyboard) {
    auto& screen = host.show<FocusedSearchBar>();
    EXPECT_FALSE(host.hasFocus(ui::byId("search")));
    screen.focused.set(true);
    host.pump();
    EXPECT_TRUE(host.hasFocus(ui::byId("search")));
    // The keyboard hidden elsewhere reaches the binding; so does a focus the user gives.
    ui::endEditing();
    host.pump();
    EXPECT_FALSE(*screen.focused);
    ASSERT_TRUE(host.focus(ui::byId("search")));
    host.pump();
    EXPECT_TRUE(*screen.focused);
}

// A bar configured by the test; `generation` forces a new evaluation after a change.
class ConfiguredSearchBar : public ui::View {
  public:
    // Empty means showsCancelButton is never called, which lets a test check that the button is
    // left as it was.
    std::optional<bool> showsCancel;
    bool searchKey = false;
    bool returnNeedsText = false;
    YY_SearchBar::Style style = YY_SearchBar::Style::minimal;
    ui::State<std::string> text{""};
    ui::State<int> generation{0};
    int commits = 0;

    ui::Element body() override {
        (void)*generation;
        auto bar = YY_SearchBar(
                       text.binding(), [](bool) {}, [this] { ++commits; })
                       .searchBarStyle(style);
        if (showsCancel)
            bar = bar.showsCancelButton(*showsCancel);
        if (searchKey)
            bar = bar.returnKeyType(YY_SearchBar::ReturnKey::search);
        if (returnNeedsText)
            bar = bar.enablesReturnKeyAutomatically(true);
        return bar.element().frame(std::nullopt, 60).accessibilityIdentifier("search");
    }
    void refresh() { generation.set(*generation + 1); }
};

class YY_SearchBarControlTest : public YY_SearchBarTest {
  protected:
    template <typename W>
    W* control() {
        // Finds the first widget of type W under the host surface, or null if the bar has not
        // built one.
        return host.host().surface()->findChild<W*>();
    }
    bool cancelShown() {
        auto* cancel = control<QPushButton>();
        // A hidden button and a missing one both count as not shown.
        return cancel && cancel->isVisibleTo(host.host().surface());
    }
};

TEST_F(YY_SearchBarControlTest, ReturnKeyTypeReachesTheKeyboard) {
    for (bool searchKey : {true, false}) {
        // Each pass uses a fresh host so the setting from the previous pass cannot carry over.
        ui::TestHost fresh{QSizeF(390, 60), {}};
        auto& bar = fresh.show<ConfiguredSearchBar>();
        bar.searchKey = searchKey;
        bar.refresh();
        fresh.pump();
        auto* line = fresh.host().surface()->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        // Qt's input method query reports the key the keyboard should show: EnterKeySearch for the
        // search return key, EnterKeyDefault otherwise.
        EXPECT_EQ(line->inputMethodQuery(Qt::ImEnterKeyType).toInt(),
                  searchKey ? Qt::EnterKeySearch : Qt::EnterKeyDefault);
    }
}

TEST_F(YY_SearchBarControlTest, ReturnKeyEnabledAutomaticallyDoesNothingWhileEmpty) {
    struct Case {
        bool returnNeedsText;
        int commitsWhenEmpty;
    };
    // When the return key needs text, Return on an empty field commits nothing (0) and keeps
    // focus; otherwise it commits once and focus is lost. After typing "a", Return commits in both
    // cases.
    for (const Case& c : {Case{true, 0}, Case{false, 1}}) {
        ui::TestHost fresh{QSizeF(390, 60), {}};
        auto& bar = fresh.show<ConfiguredSearchBar>();
        bar.returnNeedsText = c.returnNeedsText;
        bar.refresh();
        fresh.pump();
        ASSERT_TRUE(fresh.focus(ui::byId("search")));
        fresh.pressReturn(ui::byId("search"));
        EXPECT_EQ(bar.commits, c.commitsWhenEmpty) << c.returnNeedsText;
        EXPECT_EQ(fresh.hasFocus(ui::byId("search")), c.returnNeedsText)
            << "a disabled return key leaves the keyboard up";
        ASSERT_TRUE(fresh.type(ui::byId("search"), "a"));
        ASSERT_TRUE(fresh.pressReturn(ui::byId("search")));
        EXPECT_EQ(bar.commits, c.commitsWhenEmpty + 1);
    }
}

TEST_F(YY_SearchBarControlTest, ProminentStyleDrawsABarBehindTheField) {
    auto colourBesideTheField = [](YY_SearchBar::Style style) {
        ui::TestHost fresh{QSizeF(390, 60), {}};
        auto& bar = fresh.show<ConfiguredSearchBar>();
        bar.style = style;
        bar.refresh();
        fresh.pump();
        return fresh.snapshot().pixelColor(3, 30);  // inside the bar's margin, left of the field
    };
    ui::TestHost empty{QSizeF(390, 60), {}};
    empty.show([] { return ui::Element(ui::Spacer()); });
    // Baseline from a host showing only a spacer, so only the bar's own drawing can change this
    // pixel.
    QColor window = empty.snapshot().pixelColor(3, 30);
    EXPECT_EQ(colourBesideTheField(YY_SearchBar::Style::minimal), window);
    EXPECT_NE(colourBesideTheField(YY_SearchBar::Style::prominent), window);
}

TEST_F(YY_SearchBarControlTest, CancelButtonIsLeftAsItIsWhenNeverChosen) {
    auto& bar = host.show<ConfiguredSearchBar>();
    host.pump();
    ASSERT_TRUE(host.focus(ui::byId("search")));
    host.pump();
    EXPECT_FALSE(cancelShown()) << "editing alone does not show it";
    bar.showsCancel = true;
    bar.refresh();
    host.pump();
    EXPECT_TRUE(cancelShown());
    // Dropping the choice and ending editing must not hide a button already shown; only an
    // explicit false hides it.
    bar.showsCancel.reset();
    bar.refresh();
    ui::endEditing();
    host.pump();
    EXPECT_TRUE(cancelShown()) << "an update without a choice keeps it shown";
    bar.showsCancel = false;
    bar.refresh();
    host.pump();
    EXPECT_FALSE(cancelShown());
}

// A bar whose token binding the test gives, changes or takes away.
class TokenSearchBar : public ui::View {
  public:
    ui::State<std::string> text{""};
    ui::State<std::vector<tallowmark::SearchToken>> tokens{{}};
    ui::State<bool> bound{true};
    ui::Element body() override {
        auto bar = YY_SearchBar(
            text.binding(), [](bool) {}, [] {});
        // When bound is false no token modifier is applied at all, and that must clear chips
        // already shown.
        if (*bound)
            bar = bar.searchTokens(tokens.binding());
        return bar.element().frame(std::nullopt, 60).accessibilityIdentifier("search");
    }
};

TEST_F(YY_SearchBarControlTest, TokensFollowTheBindingAndGoWithIt) {
    auto& bar = host.show<TokenSearchBar>();
    auto chips = [this] {
        std::vector<std::string> texts;
        // Token chips are QLabels named "searchToken"; their texts, in order, stand for the tokens
        // shown.
        for (auto* chip : host.host().surface()->findChildren<QLabel*>("searchToken"))
            texts.push_back(chip->text().toStdString());
        return texts;
    };
    EXPECT_TRUE(chips().empty());
    bar.tokens.set({{"work"}, {"home"}});
    host.pump();
    EXPECT_EQ(chips(), (std::vector<std::string>{"work", "home"}));
    QLabel* first = host.host().surface()->findChild<QLabel*>("searchToken");
    ASSERT_TRUE(host.type(ui::byId("search"), "a"));  // an update with the same tokens
    EXPECT_EQ(host.host().surface()->findChild<QLabel*>("searchToken"), first)
        << "equal tokens are not made again";
    EXPECT_EQ(host.textOf(ui::byId("search")), "a");
    // Replacing the list removes the chip of any token no longer bound.
    bar.tokens.set({{"home"}});
    host.pump();
    EXPECT_EQ(chips(), (std::vector<std::string>{"home"}));
    bar.bound.set(false);
    host.pump();
    EXPECT_TRUE(chips().empty()) << "without a binding the field holds no tokens";
}

TEST(YY_SearchBarConfiguration, TitleFormAndCopiesLeaveTheOriginalAlone) {
    auto bar = YY_SearchBar::titled("Search", ui::Binding<std::string>::constant(""),
                                    ui::Binding<bool>::constant(false), [] {});
    EXPECT_EQ(bar.placeholderText(), "Search");
    EXPECT_EQ(bar.style(), YY_SearchBar::Style::minimal);
    EXPECT_FALSE(bar.cancelButtonShown().has_value());
    EXPECT_EQ(bar.returnKey(), YY_SearchBar::ReturnKey::defaultKey);
    auto configured = bar.showsCancelButton(true).returnKeyType(YY_SearchBar::ReturnKey::search);
    EXPECT_EQ(configured.cancelButtonShown(), true);
    EXPECT_EQ(configured.returnKey(), YY_SearchBar::ReturnKey::search);
    // The modifiers gave configured its own settings while bar still has no cancel choice, so each
    // modifier returns a copy.
    EXPECT_FALSE(bar.cancelButtonShown().has_value());
}

}  // namespace
