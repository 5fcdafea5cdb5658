#include "Tallowmark/bridges/YY_SearchBar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Host.hpp"
#include "platform/ui/TestHost.hpp"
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
    ui::TestHost host{QSizeF(390, 60), {}};
};

TEST_F(YY_SearchBarTest, TypingWritesTheBindingAtEveryChange) {
    auto& screen = host.show<SearchBarScreen>();
    ASSERT_TRUE(host.type(ui::byId("search"), "ab"));
    EXPECT_EQ(screen.written, (std::vector<std::string>{"a", "ab"}));
    EXPECT_TRUE(*screen.editing);
}

TEST_F(YY_SearchBarTest, CancelAndSearchEndEditingBeforeTheirActions) {
    auto& screen = host.show<SearchBarScreen>();
    ASSERT_TRUE(host.type(ui::byId("search"), "x"));
    ASSERT_TRUE(host.pressReturn(ui::byId("search")));
    ASSERT_TRUE(host.type(ui::byId("search"), "y"));
    ASSERT_TRUE(host.tapCancel(ui::byId("search")));
    EXPECT_EQ(screen.events, (std::vector<std::string>{"commit", "cancel"}));
    EXPECT_FALSE(*screen.editing);
}

TEST_F(YY_SearchBarTest, TextSetByCodeIsShownWithoutCountingAsAnEdit) {
    auto& screen = host.show<SearchBarScreen>();
    screen.text.set("from code");
    host.pump();
    EXPECT_EQ(host.textOf(ui::byId("search")), "from code");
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
    EXPECT_FALSE(bar.cancelButtonShown().has_value());
}

}  // namespace
