// Where the keyboard goes: an editing field keeps it until Escape or a click beside it gives it
// back to the window, where the paging keys move the list; End reaches the real end of a list whose
// far rows were only estimated; Escape leaves a cover by its cancel action and a confirmation by
// its Cancel; an editor sized by textEditorHeight shows every line whole; a clicked date field
// takes typed digits at once.

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextEdit>

#include "platform/ui/controls/CancelAction.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/testing/TestKeys.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// Typed text as the window system delivers it: to the widget with the keyboard focus.
void typeKeys(TestHost& host, const std::string& text) {
    for (QChar c : QString::fromStdString(text)) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard";
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, 0, Qt::NoModifier, QString(c));
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::instance()->notify(target, &event);
        }
    }
    host.pump();
}

// A field above a list of 200 rows, with a title, a button and a row with empty space beside it.
class FieldOverList : public ::testing::Test {
  protected:
    TestHost host;
    State<std::string> text{"one\ntwo"};
    State<bool> focused{false};
    int buttonTaps = 0;
    ScrollProxy proxy;

    void SetUp() override {
        std::vector<std::string> ids;
        for (int i = 0; i < 200; ++i)
            ids.push_back("memo-" + std::to_string(i));
        host.show([this, ids] {
            return VStack({HStack({Text("Title").accessibilityIdentifier("title"), Spacer(),
                                   Button("Toggle", [this] { ++buttonTaps; })}),
                           TextEditor({.text = text.binding(), .focused = focused.binding()})
                               .frame(std::nullopt, 80)
                               .accessibilityIdentifier("editor"),
                           ScrollReader([this, ids](const ScrollProxy& p) {
                               proxy = p;
                               return ScrollView(LazyVStack(
                                                     {.spacing = 0}, ids,
                                                     [](const std::string& id) { return id; },
                                                     [](const std::string& id) {
                                                         return HStack({Text(id), Spacer()})
                                                             .frame(std::nullopt, 50)
                                                             .accessibilityIdentifier("row." + id);
                                                     }))
                                   .accessibilityIdentifier("list");
                           })});
        });
    }
    // A click in the field, as the user starts typing.
    void clickInField() {
        ASSERT_TRUE(host.tap(byId("editor")));
        ASSERT_TRUE(*focused);
        ui::pressKey(host, Qt::Key_End);
        ASSERT_NEAR(proxy.offset(), 0, 0.5) << "End belongs to the field while it edits";
    }
};

TEST_F(FieldOverList, EscapeGivesTheKeyboardBackToTheList) {
    clickInField();
    ui::pressKey(host, Qt::Key_Escape);
    EXPECT_FALSE(*focused);
    EXPECT_FALSE(host.hasFocus(byId("editor")));
    ui::pressKey(host, Qt::Key_PageDown);
    EXPECT_GT(proxy.offset(), 100) << "Page Down moves the list again";
    EXPECT_EQ(*text, "one\ntwo") << "the text stays";
}

TEST_F(FieldOverList, AClickBesideTheFieldEndsEditingAndAButtonLeavesItEditing) {
    struct Case {
        const char* where;
        std::function<QPointF()> point;
        bool stillEditing;
    };
    const Case cases[] = {
        {"on a title", [this] { return host.frame(byId("title"))->center(); }, false},
        {"on a row's text", [this] { return host.frame(byText("memo-1"))->center(); }, false},
        {"beside a row's text",
         [this] {
             QRectF row = *host.frame(byId("row.memo-2"));
             return QPointF(row.right() - 20, row.center().y());
         },
         false},
        {"on a button", [this] { return host.frame(byText("Toggle"))->center(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        clickInField();
        host.tapAt(c.point());
        EXPECT_EQ(*focused, c.stillEditing);
        ui::pressKey(host, Qt::Key_End);
        if (c.stillEditing)
            EXPECT_NEAR(proxy.offset(), 0, 0.5);
        else
            EXPECT_GT(proxy.offset(), 1000) << "End moves the list";
        ui::pressKey(host, Qt::Key_Home);
    }
    EXPECT_EQ(buttonTaps, 1) << "the button acted";
}

// Rows far below are estimated from the ones measured near the top; taller ones there lengthen
// the list once End brings them near, and End still ends at the last row.
TEST(PagingKeys, EndReachesTheLastRowWhenTheFarRowsAreTallerThanEstimated) {
    for (QSizeF size : {QSizeF(390, 844), QSizeF(320, 600), QSizeF(600, 900)}) {
        SCOPED_TRACE(size.width());
        TestHost host(size);
        std::vector<std::string> ids;
        for (int i = 0; i < 300; ++i)
            ids.push_back("memo-" + std::to_string(i));
        ScrollProxy proxy;
        host.show([&] {
            return ScrollReader([&](const ScrollProxy& p) {
                proxy = p;
                return ScrollView(LazyVStack(
                                      {.spacing = 0}, ids, [](const std::string& id) { return id; },
                                      [&](const std::string& id) {
                                          bool far = std::stoi(id.substr(5)) >= 250;
                                          return Text(id)
                                              .frame(std::nullopt, far ? 240 : 40)
                                              .accessibilityIdentifier("row." + id);
                                      }))
                    .accessibilityIdentifier("list");
            });
        });
        host.pump();
        ui::pressKey(host, Qt::Key_End);
        QRectF list = *host.frame(byId("list"));
        auto last = host.frame(byId("row.memo-299"));
        ASSERT_TRUE(last) << "the last row is shown";
        EXPECT_NEAR(last->bottom(), list.bottom(), 0.5) << "and stands at the bottom";
        double end = proxy.offset();
        ui::pressKey(host, Qt::Key_End);
        EXPECT_NEAR(proxy.offset(), end, 0.5) << "a second End has nothing left to do";
    }
}

// A cover opened over the editing field holds the keyboard while it shows: nothing typed goes into
// the field hidden under it, which stays the one editing and has the keys again once it is back.
TEST(KeysUnderACover, GoNowhereUntilTheCoverCloses) {
    TestHost host;
    State<std::string> text{""};
    State<bool> focused{false};
    State<bool> shown{false};
    host.show([&] {
        return VStack({TextEditor({.text = text.binding(), .focused = focused.binding()})
                           .frame(std::nullopt, 80)
                           .accessibilityIdentifier("editor"),
                       Button("Settings", [&] { shown = true; })})
            .fullScreenCover(shown.binding(), [](const DismissAction& dismiss) {
                return cancelAction(Button("Close", [dismiss] { dismiss(); }));
            });
    });
    ASSERT_TRUE(host.tap(byId("editor")));
    typeKeys(host, "ab");
    ASSERT_TRUE(host.tap(byText("Settings")));
    ASSERT_TRUE(host.exists(byText("Close")));
    typeKeys(host, "zz");
    EXPECT_EQ(*text, "ab") << "nothing typed under the cover";
    EXPECT_TRUE(*focused) << "the field is still the one editing";
    ui::pressKey(host, Qt::Key_Escape);
    EXPECT_FALSE(host.exists(byText("Close")));
    typeKeys(host, "c");
    EXPECT_EQ(*text, "abc") << "the keys are back in the field";
}

// A window-filling cover leaves by its own Cancel, Close or Done: Escape presses the one marked
// as its cancel action, unless it is disabled, and never another button.
TEST(EscapeKey, PressesTheCancelActionOfTheCoverOnTop) {
    TestHost host;
    State<bool> shown{false};
    State<bool> busy{false};
    std::vector<std::string> pressed;
    host.show([&] {
        return Button("Open", [&] { shown = true; })
            .fullScreenCover(shown.binding(), [&](const DismissAction& dismiss) {
                return HStack({cancelAction(Button("Cancel",
                                                   [&, dismiss] {
                                                       pressed.push_back("Cancel");
                                                       dismiss();
                                                   })
                                                .disabled(*busy)),
                               Spacer(), Button("Done", [&] { pressed.push_back("Done"); })});
            });
    });
    ASSERT_TRUE(host.tap(byText("Open")));
    busy = true;
    host.pump();
    ui::pressKey(host, Qt::Key_Escape);
    EXPECT_TRUE(*shown) << "a disabled Cancel is not pressed";
    EXPECT_TRUE(pressed.empty());
    busy = false;
    host.pump();
    ui::pressKey(host, Qt::Key_Escape);
    EXPECT_FALSE(*shown);
    EXPECT_EQ(pressed, std::vector<std::string>{"Cancel"});
    EXPECT_FALSE(host.exists(byText("Done")));
}

// A confirmation whose buttons are both of the default style ("OK", "Cancel") is answered by
// Escape as by its Cancel; one with no Cancel among several buttons stays for a choice.
TEST(EscapeKey, AnswersAConfirmationAsItsCancelButton) {
    TestHost host;
    State<bool> confirm{false};
    State<bool> choose{false};
    std::vector<std::string> answers;
    host.show([&] {
        return VStack({Button("Delete", [&] { confirm = true; }),
                       Button("Choose", [&] { choose = true; })})
            .alert(confirm.binding(),
                   Alert{.title = "Delete",
                         .buttons = {AlertButton::plain("OK", [&] { answers.push_back("OK"); }),
                                     AlertButton::plain("Cancel",
                                                        [&] { answers.push_back("Cancel"); })}})
            .alert(
                choose.binding(),
                Alert{.title = "Which",
                      .buttons = {AlertButton::plain("One", [&] { answers.push_back("One"); }),
                                  AlertButton::plain("Two", [&] { answers.push_back("Two"); })}});
    });
    ASSERT_TRUE(host.tap(byText("Delete")));
    ASSERT_TRUE(host.alertShown());
    ui::pressKey(host, Qt::Key_Escape);
    EXPECT_FALSE(host.alertShown());
    EXPECT_FALSE(*confirm);
    EXPECT_EQ(answers, std::vector<std::string>{"Cancel"});

    ASSERT_TRUE(host.tap(byText("Choose")));
    ui::pressKey(host, Qt::Key_Escape);
    EXPECT_TRUE(host.alertShown()) << "no button of it cancels";
    EXPECT_EQ(answers.size(), 1u);
}

// An editor as high as textEditorHeight gives it shows each of its lines whole: nothing of its
// text is scrolled out of sight, from one line to the most, typed or wrapped.
TEST(EditorHeight, ShowsEveryLineWhole) {
    const std::vector<std::string> texts{
        "one",
        "one\ntwo",
        "one\ntwo\nthree",
        "one\ntwo\nthree\nfour",
        "one\ntwo\nthree\nfour\nfive\nsix",
        "a long line of words that wraps in the editor more than once, so that its height comes "
        "from the wrapping and not from typed line breaks",
    };
    for (double width : {200.0, 330.0, 530.0}) {
        for (const std::string& line : texts) {
            SCOPED_TRACE(line + " at " + std::to_string(width));
            TestHost host;
            State<std::string> text{line};
            const Font font = Font::system(17);
            const double margin = 4;
            double height = textEditorHeight(line, font, width - 2 * margin);
            host.show([&] {
                return TextEditor({.text = text.binding(), .font = font, .margin = margin})
                    .frame(width, height);
            });
            auto editors = host.host().surface()->findChildren<QTextEdit*>();
            ASSERT_EQ(editors.size(), 1);
            EXPECT_EQ(editors[0]->verticalScrollBar()->maximum(), 0) << "height " << height;
            EXPECT_LT(textEditorHeight(line, font, width - 2 * margin, 0), height)
                << "the margins count";
        }
    }
}

// A click on a part of the date (the day, the hour) and digits typed at once change that part,
// as they do after an arrow key.
TEST(DatePicker, TakesTypedDigitsRightAfterAClick) {
    setenv("TZ", "UTC", 1);
    tzset();
    TestHost host;
    State<double> when{1714996800};  // 2024/05/06 12:00 UTC
    host.show([&] {
        return DatePicker({.date = when.binding(), .showsDate = true, .showsTime = true})
            .accessibilityIdentifier("date");
    });
    auto* edit = host.host().surface()->findChild<QDateTimeEdit*>();
    ASSERT_NE(edit, nullptr);
    // "2024/05/06 12:00": the year's first characters, then the hour's.
    QRectF field = *host.frame(byId("date"));
    double charWidth = edit->fontMetrics().horizontalAdvance("0");
    QPointF year(field.left() + 6 + charWidth, field.center().y());
    host.tapAt(year);
    typeKeys(host, "2031");
    EXPECT_EQ(host.textOf(byId("date")), "2031-05-06T12:00:00");
    EXPECT_EQ(*when, 1935835200) << "the binding follows";
}

}  // namespace
