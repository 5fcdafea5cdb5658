// Hosted Qt controls: the editor and the search field report user edits only, follow their
// bindings and their focus state without window activation.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// A view with one editor bound to `text` and `focused`: `edits` collects only what the editor
// reports as user edits, while `changed` collects every new value of `text` seen by the stack's
// onChange, whatever set it. The label under the editor reads `focused`, so the tests can see the
// focus state on screen as well as in the binding.
class Composer : public View {
  public:
    Element body() override {
        return VStack(
                   {TextEditor({.text = text.binding(),
                                .focused = focused.binding(),
                                .placeholder = "Write",
                                .onUserEdit = [this](const std::string& t) { edits.push_back(t); }})
                        .frame(300, 40)
                        .accessibilityIdentifier("editor"),
                    Text(*focused ? "focused" : "idle")})
            .onChange(*text, [this](const std::string& t) { changed.push_back(t); });
    }
    // Written by the editor through its binding on each keystroke, and shown by it when code
    // assigns it.
    State<std::string> text{""};
    FocusState focused{false};
    // Each entry is the whole text after one user edit, never just the typed character.
    std::vector<std::string> edits;
    std::vector<std::string> changed;
};

// Typing "hi" reports one edit per keystroke, each carrying the full text so far ("h", then "hi").
// The same typing writes `text`, reaches onChange, and focuses the editor, which sets `focused`
// through its binding and turns the label to "focused".
TEST(Editor, UserTypingIsReportedAndWrittenThrough) {
    TestHost host;
    auto& composer = host.show<Composer>();
    ASSERT_TRUE(host.type(byId("editor"), "hi"));
    EXPECT_EQ(composer.edits, (std::vector<std::string>{"h", "hi"}));
    EXPECT_EQ(*composer.text, "hi");
    EXPECT_EQ(composer.changed.back(), "hi");
    EXPECT_TRUE(*composer.focused);
    EXPECT_TRUE(host.exists(byText("focused")));
}

// Code assigns the text and `pump` lets the editor show it without reporting an edit; a later
// typed "!" lands after "from code", so the one reported edit is the whole "from code!".
TEST(Editor, TextSetByCodeIsShownButNotReportedAsAnEdit) {
    TestHost host;
    auto& composer = host.show<Composer>();
    composer.text = "from code";
    host.pump();
    EXPECT_EQ(host.textOf(byId("editor")), "from code");
    EXPECT_TRUE(composer.edits.empty());
    host.type(byId("editor"), "!");
    EXPECT_EQ(composer.edits, std::vector<std::string>{"from code!"})
        << "the caret stays at the end";
}

// A newline in typed text goes into the text instead of ending editing. Focus then follows the
// binding both ways after each pump, and `endEditing` takes focus away and writes false back into
// `focused`.
TEST(Editor, ReturnInsertsALineAndFocusFollowsTheBinding) {
    TestHost host;
    auto& composer = host.show<Composer>();
    host.type(byId("editor"), "a\nb");
    EXPECT_EQ(*composer.text, "a\nb");
    composer.focused = false;
    host.pump();
    EXPECT_FALSE(host.hasFocus(byId("editor")));
    composer.focused = true;
    host.pump();
    EXPECT_TRUE(host.hasFocus(byId("editor")));
    endEditing();
    host.pump();
    EXPECT_FALSE(*composer.focused);
}

// A search field whose `editing` keeps every editing-state change in order; onCommit and onCancel
// log whether editing was still on when they ran, so "focused=0" means editing had already ended.
class Search : public View {
  public:
    Element body() override {
        return SearchField(
                   {.text = text.binding(),
                    .placeholder = "Search",
                    .onEditingChanged = [this](bool e) { editing.push_back(e); },
                    .onCommit =
                        [this] { log.push_back("commit focused=" + std::to_string(editingNow())); },
                    .onCancel =
                        [this] {
                            log.push_back("cancel focused=" + std::to_string(editingNow()));
                        }})
            .frame(std::nullopt, 60)
            .accessibilityIdentifier("search");
    }
    // False before any editing change is reported, otherwise the latest reported state.
    bool editingNow() const { return !editing.empty() && editing.back(); }
    State<std::string> text{""};
    std::vector<bool> editing;
    std::vector<std::string> log;
};

// Typing "ab" writes the binding but reports editing only once, as a single `true`. Cancel can be
// tapped only while editing, runs after editing has ended, and is gone once it has.
TEST(SearchField, TypingWritesEachChangeAndCancelEndsEditingFirst) {
    TestHost host;
    auto& search = host.show<Search>();
    host.type(byId("search"), "ab");
    EXPECT_EQ(*search.text, "ab");
    EXPECT_EQ(search.editing, std::vector<bool>{true});
    ASSERT_TRUE(host.tapCancel(byId("search"))) << "Cancel shows while editing";
    EXPECT_EQ(search.log, std::vector<std::string>{"cancel focused=0"});
    EXPECT_FALSE(host.tapCancel(byId("search"))) << "and hides after";
}

// Text set by code shows in the field; focusing it and pressing Return ends editing before
// onCommit runs and leaves the text as it was.
TEST(SearchField, ReturnCommitsAfterEndingEditingAndCodeTextIsNotAnEdit) {
    TestHost host;
    auto& search = host.show<Search>();
    search.text = "set";
    host.pump();
    EXPECT_EQ(host.textOf(byId("search")), "set");
    host.focus(byId("search"));
    host.pressReturn(byId("search"));
    EXPECT_EQ(search.log, std::vector<std::string>{"commit focused=0"});
    EXPECT_EQ(*search.text, "set");
}

// The field's rounded background looks as the style sheet draws a rounded background, in either
// appearance and at either scale: compared where the field shows nothing but its background, in
// a colour of the appearance that shows every pixel of its outline.
TEST(SearchField, TheRoundedFieldLooksAsTheStyleDrawsIt) {
    // The backdrop behind the field, used both in the hosted window and in the reference image.
    const QColor behind(40, 90, 160);
    // Four runs: each scale with each appearance, every one in a fresh host built after the
    // appearance is set.
    for (double scale : {1.0, 2.0}) {
        for (Appearance appearance : {Appearance::light, Appearance::dark}) {
            setAppearance(appearance);
            TestHost host;
            host.show([behind] {
                // An empty placeholder leaves nothing drawn in the field but its background.
                return SearchField({.placeholder = "", .fieldBackground = Color::label()})
                    .frame(std::nullopt, 60)
                    .background(Fill(Color::rgb(behind.red(), behind.green(), behind.blue()))
                                    .ignoresSafeArea());
            });
            const QImage shown = host.snapshot(scale);
            auto* line = host.window().findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);
            // The field's top-left in window points; multiplied by `scale` below to index the
            // snapshot's pixels.
            const QPoint origin = line->mapTo(&host.window(), QPoint());
            const QColor field = Color::label().resolve();
            // An unhosted line edit of the same size, whose style sheet draws the field colour
            // (alpha included) with a 10 px radius and no border; it is the picture the hosted
            // field must match.
            QLineEdit reference;
            reference.setFrame(false);
            reference.setStyleSheet(
                QString("QLineEdit{background:rgba(%1,%2,%3,%4);border:none;border-radius:10px;"
                        "padding:6px 4px;}")
                    .arg(field.red())
                    .arg(field.green())
                    .arg(field.blue())
                    .arg(field.alpha()));
            reference.resize(line->size());
            // Sized in pixels with the device pixel ratio set, so `render` draws in points at the
            // same scale as the snapshot. Filling with `behind` first makes the rounded corners
            // show the backdrop, as they do in the window.
            QImage expected(line->size() * scale, QImage::Format_ARGB32_Premultiplied);
            expected.setDevicePixelRatio(scale);
            expected.fill(behind);
            reference.render(&expected, QPoint(), QRegion(), QWidget::DrawChildren);
            const int width = expected.width(), height = expected.height();
            for (int y = 0; y < height; ++y) {
                // Only the rightmost 24 points are compared: for a field 300 points wide at scale
                // 2, the image is 600 pixels wide and columns 576 to 599 are checked.
                for (int x = width - int(24 * scale); x < width; ++x) {
                    const QColor want = expected.pixelColor(x, y);
                    const QColor got =
                        shown.pixelColor(int(origin.x() * scale) + x, int(origin.y() * scale) + y);
                    // Two levels per channel allow for rounding in the blending of the two
                    // renderings.
                    ASSERT_NEAR(got.red(), want.red(), 2)
                        << x << "," << y << " scale " << scale << " dark "
                        << (appearance == Appearance::dark);
                    ASSERT_NEAR(got.green(), want.green(), 2) << x << "," << y;
                    ASSERT_NEAR(got.blue(), want.blue(), 2) << x << "," << y;
                }
            }
        }
    }
    // Appearance is set globally, so it is put back to light for the tests that follow.
    setAppearance(Appearance::light);
}

// A default host is 390 by 844 points: a snapshot at scale 2 is 780 by 1688 pixels, and the saved
// file, loaded back, is 390 by 844.
TEST(Snapshot, RendersTheWindowAsPng) {
    TestHost host;
    host.show([] {
        return VStack({Text("Hello"), Circle().fill(Color::rgb(255, 0, 0)).frame(40, 40)})
            .frame(FrameLimits{.maxWidth = infinity, .maxHeight = infinity})
            .background(Fill(Color::rgb(0, 0, 255)).ignoresSafeArea());
    });
    QImage image = host.snapshot(2);
    ASSERT_EQ(image.size(), QSize(780, 1688));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 0, 255))
        << "the background reaches under the status bar";
    QRectF text = *host.frame(byText("Hello"));
    // 195 is half of the 390-point width; 8 is the stack spacing and 20 is the radius of the
    // 40-point circle. Doubled below for the scale-2 image.
    QPointF circleCentre(195, text.bottom() + 8 + 20);  // below the text after the spacing
    QColor centre = image.pixelColor((circleCentre * 2).toPoint());
    EXPECT_EQ(centre, QColor(255, 0, 0));
    std::string path = ::testing::TempDir() + "snapshot.png";
    ASSERT_TRUE(host.saveSnapshot(path));
    QImage loaded(QString::fromStdString(path));
    EXPECT_EQ(loaded.size(), QSize(390, 844));
}

}  // namespace

#include <QTextEdit>

namespace {

// In a 300 by 300 host with no insets the list is 100 points high: 80 points of gray, then the
// 60-point editor, so only 20 points of it lie inside the list and its mask is 20 high. Scrolling
// 400 moves it wholly out, which hides it; scrolling back shows it again.
TEST(Editor, HostedEditorIsClippedToItsScrollViewAndHiddenWhenScrolledAway) {
    TestHost host(QSizeF(300, 300), EdgeInsets{});
    State<std::string> text{"row"};
    host.show([&] {
        return ScrollView(
                   VStack({.spacing = 0}, {Fill(Color::gray()).frame(std::nullopt, 80),
                                           TextEditor({.text = text.binding(), .editable = false})
                                               .frame(std::nullopt, 60)
                                               .accessibilityIdentifier("cell"),
                                           Fill(Color::gray()).frame(std::nullopt, 800)}))
            .frame(std::nullopt, 100)
            .accessibilityIdentifier("list");
    });
    // The hosted editor is a QTextEdit child of the host's surface, and the only one there.
    auto editors = host.host().surface()->findChildren<QTextEdit*>();
    ASSERT_EQ(editors.size(), 1);
    QTextEdit* editor = editors[0];
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->mask().boundingRect().height(), 20) << "only the part inside the list shows";
    host.wheel(byId("list"), 400);
    EXPECT_FALSE(editor->isVisible());
    host.wheel(byId("list"), -400);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_EQ(editor->toPlainText(), "row");
}

}  // namespace

namespace {

// Strike-through must cover text that replaces the first: position 15 lies beyond the 8 characters
// of "buy milk", so it is struck only if the new text got the format too.
TEST(Editor, StrikeThroughCoversReplacedText) {
    TestHost host;
    State<std::string> text{"buy milk"};
    host.show(
        [&] { return TextEditor({.text = text.binding(), .strikethrough = true}).frame(300, 40); });
    auto editors = host.host().surface()->findChildren<QTextEdit*>();
    ASSERT_EQ(editors.size(), 1);
    // A cursor's char format is that of the character just before its position.
    auto struckAt = [&](int position) {
        QTextCursor cursor(editors[0]->document());
        cursor.setPosition(position);
        return cursor.charFormat().fontStrikeOut();
    };
    EXPECT_TRUE(struckAt(3));
    text = "buy bread and eggs";
    host.pump();
    EXPECT_TRUE(struckAt(15));
}

}  // namespace
