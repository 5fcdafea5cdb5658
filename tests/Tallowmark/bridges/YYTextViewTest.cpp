/*
 * Tests YYTextView, a text editor bridge built from an Inputs bundle plus flags for modifying,
 * list mode and a new row. Caller owns the bound text and strike flag through shared pointers and
 * counts edits; Parent embeds the view under a fixed key so a rebuild evaluates the same view
 * again with fresh inputs. Together they check list-mode styling, that user edits flow out while
 * code changes to the binding do not flow back, whether the stored row text or the mirror text is
 * shown, and one-time focus for a new row.
 */
#include "Tallowmark/bridges/YYTextView.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/testing/TestHost.hpp"
#include "support/ManualTime.hpp"

namespace {

using tallowmark::TodoItem;
using tallowmark::YYTextView;

// The caller's side of the bindings.
struct Caller {
    std::shared_ptr<std::string> typed = std::make_shared<std::string>();
    std::shared_ptr<bool> isDel = std::make_shared<bool>(false);
    // Counts writes through the text binding; only the setter lambda increments it.
    int edits = 0;

    YYTextView::Inputs inputs(std::string rowText, std::string strtext, std::string mirrorText) {
        YYTextView::Inputs in;
        in.text = ui::Binding<std::string>([t = typed] { return *t; },
                                           [this](std::string v) {
                                               *typed = std::move(v);
                                               ++edits;
                                           });
        in.isDel = ui::Binding<bool>([d = isDel] { return *d; }, [d = isDel](bool v) { *d = v; });
        // Every test builds an editable view in the same font and label colour.
        in.configuration.font = ui::Font::custom("PingFang SC", 17);
        in.configuration.textColor = ui::Color::label();
        in.configuration.isCanEdit = true;
        in.todoItem.text = std::move(rowText);
        in.strtext = std::move(strtext);
        in.todoitem_ClassText = std::move(mirrorText);
        return in;
    }
};

// A caller that builds the text view in its body with the inputs it holds.
class Parent : public ui::View {
  public:
    Parent(YYTextView::Inputs inputs, bool isModify)
        : inputs_(std::move(inputs)), isModify_(isModify) {}
    ui::Element body() override {
        // view() finds the child by this same key.
        return embed<YYTextView>("text", inputs_, isModify_, false, false);
    }
    YYTextView& view() const { return *findChild<YYTextView>("text"); }
    // A new build of the caller with these inputs; the text view is evaluated again.
    void rebuild(YYTextView::Inputs inputs) {
        inputs_ = std::move(inputs);
        setNeedsBody();
        view().setNeedsBody();
    }

  private:
    YYTextView::Inputs inputs_;
    bool isModify_;
};

class YYTextViewTest : public testsupport::ManualTime {
  protected:
    ui::TestHost host{QSizeF(300, 60), {}};
    Caller caller;
};

TEST_F(YYTextViewTest, ListModeStylesTheLineByStrtextAndStrikeFlag) {
    struct Case {
        const char* what;
        std::string strtext;
        bool isDel;
        bool struck;
        std::string colour;
    };
    // An strtext wins over the flag: "Milk" with isDel set is neither struck nor gray, while with
    // no strtext isDel alone strikes the line in gray and no colour name is compared.
    const Case cases[] = {
        {"fixed text is never struck", "Milk", true, false, "Color_Black_White"},
        {"finished line", "", true, true, ""},
        {"open line", "", false, false, "Color_Black_White"},
    };
    for (const Case& c : cases) {
        *caller.isDel = c.isDel;
        auto& view = host.show<YYTextView>(caller.inputs("", c.strtext, ""), false, true, false);
        host.pump();
        EXPECT_EQ(view.shownStruckThrough(), c.struck) << c.what;
        ASSERT_TRUE(view.shownColor().has_value()) << c.what;
        if (c.struck) {
            EXPECT_EQ(*view.shownColor(), ui::Color::gray()) << c.what;
        } else {
            EXPECT_EQ(view.shownColor()->name(), c.colour) << c.what;
        }
        if (!c.strtext.empty()) {
            EXPECT_EQ(view.shownText(), c.strtext) << c.what;
        }
    }
}

TEST_F(YYTextViewTest, UserEditsReachTheCallerButNeverComeBackFromIt) {
    auto& parent = host.show<Parent>(caller.inputs("", "", ""), false);
    auto& view = parent.view();
    ASSERT_TRUE(host.type(ui::byId("YYTextView"), "ab"));
    EXPECT_EQ(*caller.typed, "ab");
    EXPECT_GE(caller.edits, 1);
    *caller.typed = "set by code";
    parent.rebuild(caller.inputs("", "", ""));
    host.pump();
    EXPECT_EQ(view.shownText(), "ab");
}

TEST_F(YYTextViewTest, ModifyingKeepsWhatTheUserTypedAndFallsBackToTheStoredRow) {
    auto& parent = host.show<Parent>(caller.inputs("stored", "", "mirror"), true);
    auto& view = parent.view();
    host.pump();
    EXPECT_EQ(view.shownText(), "stored");
    ASSERT_TRUE(host.type(ui::byId("YYTextView"), " more"));
    host.pump();
    EXPECT_EQ(view.shownText(), "stored more");
    // Clearing empties what the user typed, so the rebuild falls back to the stored row text, not
    // the mirror.
    ASSERT_TRUE(host.clearText(ui::byId("YYTextView")));
    parent.rebuild(caller.inputs("stored", "", "mirror"));
    host.pump();
    EXPECT_EQ(view.shownText(), "stored");
}

TEST_F(YYTextViewTest, NotModifyingShowsTheMirrorText) {
    auto& view = host.show<YYTextView>(caller.inputs("stored", "", "mirror"), false, false, false);
    host.pump();
    // With modifying off, the mirror text wins over the stored row text.
    EXPECT_EQ(view.shownText(), "mirror");
}

TEST_F(YYTextViewTest, NewRowTakesTheFocusOnceOutsideListMode) {
    auto& view = host.show<YYTextView>(caller.inputs("", "", ""), false, false, true);
    host.pump();
    EXPECT_TRUE(host.hasFocus(ui::byId("YYTextView")));
    // isAdd is cleared once the focus is taken, so the focus is taken only once.
    EXPECT_FALSE(view.isAdd());
}

TEST_F(YYTextViewTest, NewRowInListModeNeverTakesTheFocus) {
    auto& view = host.show<YYTextView>(caller.inputs("", "", ""), false, true, true);
    host.pump();
    // In list mode the flag is still cleared, just without focusing.
    EXPECT_FALSE(host.hasFocus(ui::byId("YYTextView")));
    EXPECT_FALSE(view.isAdd());
}

}  // namespace
