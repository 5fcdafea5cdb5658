// The hosted editor wraps ordinary text at word boundaries, and text holding a long run without
// break opportunities anywhere, so that pasting a long hash or blob cannot hold the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTextEdit>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// The letter index steps by 7 modulo 26, so i = 0, 1, 2, 3 gives 'a', 'h', 'o', 'v'. The letters
// vary, but there is no space or other break opportunity in the run.
std::string unbroken(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += char('a' + (i * 7) % 26);
    return text;
}

class EditorWrap : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fixture's State and edits vector must outlive the editor, since the closure and the
        // onUserEdit callback capture this.
        host.show([this] {
            return TextEditor({.text = text.binding(),
                               .onUserEdit = [this](const std::string& t) { edits.push_back(t); }})
                .frame(300, 160);
        });
        auto editors = host.host().surface()->findChildren<QTextEdit*>();
        ASSERT_EQ(editors.size(), 1);
        // Kept as a raw pointer into the hosted surface; it is valid while the host lives, which
        // is the fixture's lifetime.
        editor = editors[0];
    }

    TestHost host;
    State<std::string> text{"a short memo with words"};
    std::vector<std::string> edits;
    QTextEdit* editor = nullptr;
};

TEST_F(EditorWrap, TextFollowsItsRunsWhenSetByCode) {
    EXPECT_EQ(editor->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

    // "see " (4) plus 5000 letters plus " here" (5) is 5009 characters.
    text = "see " + unbroken(5000) + " here";
    host.pump();
    EXPECT_EQ(editor->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(editor->toPlainText().size(), 5009);

    // A 900-letter run keeps word wrapping while 5000 does not, so the switch to wrapping anywhere
    // depends on run length.
    text = "a link " + unbroken(900) + " among words";
    host.pump();
    EXPECT_EQ(editor->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere)
        << "a run no longer than a long word wraps at words";
}

TEST_F(EditorWrap, PastedLongRunWrapsAnywhereAndReachesTheBinding) {
    std::string pasted = unbroken(100000);
    QApplication::clipboard()->setText(QString::fromStdString(pasted));
    // Checks the clipboard really holds all 100000 characters before pasting, so the later checks
    // compare the whole run.
    ASSERT_EQ(QApplication::clipboard()->text().size(), qsizetype(pasted.size()));
    editor->moveCursor(QTextCursor::End);
    editor->paste();
    EXPECT_EQ(editor->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(*text, "a short memo with words" + pasted);
    // One paste arrives as exactly one user edit.
    ASSERT_EQ(edits.size(), 1u);

    editor->selectAll();
    // Replacing all the text drops the long run, and the mode goes back to word boundaries.
    editor->insertPlainText("back to words");
    EXPECT_EQ(editor->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(*text, "back to words");
}

}  // namespace
