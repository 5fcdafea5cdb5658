// A scrolling editor shows its scroll bar only where it has the height for one: in a row one or
// two lines high the bar would stand over the text, and the text still scrolls by wheel and keys.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextEdit>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

struct Case {
    double height;
    Qt::ScrollBarPolicy expected;
};

class EditorScrollBar : public ::testing::TestWithParam<Case> {};

TEST_P(EditorScrollBar, ShownOnlyWithRoomForIt) {
    TestHost host;
    State<std::string> text{"one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten"};
    host.show([&] { return TextEditor({.text = text.binding()}).frame(300, GetParam().height); });
    auto editors = host.host().surface()->findChildren<QTextEdit*>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors[0]->verticalScrollBarPolicy(), GetParam().expected);
    EXPECT_GT(editors[0]->verticalScrollBar()->maximum(), 0) << "the text scrolls either way";
}

INSTANTIATE_TEST_SUITE_P(Heights, EditorScrollBar,
                         ::testing::Values(Case{20, Qt::ScrollBarAlwaysOff},
                                           Case{40, Qt::ScrollBarAlwaysOff},
                                           Case{120, Qt::ScrollBarAsNeeded}));

TEST(EditorScrollBarOff, AnEditorThatDoesNotScrollNeverShowsOne) {
    TestHost host;
    State<std::string> text{"one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten"};
    host.show([&] {
        return TextEditor({.text = text.binding(), .scrollEnabled = false}).frame(300, 120);
    });
    auto editors = host.host().surface()->findChildren<QTextEdit*>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors[0]->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

}  // namespace
