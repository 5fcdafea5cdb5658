// Sheets, full-screen covers, alerts and menus: shown over the window while bound, dismissal
// sets the binding back.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/foundation/Clock.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/host/NoticeBand.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/testing/TestKeys.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// The defaulted == compares two items by name.
struct Item {
    std::string name;
    bool operator==(const Item&) const = default;
};

// A screen with three presentations: a sheet bound to a bool, a full-screen cover bound to an
// optional Item, and an alert bound to a bool. Its public fields record sheet dismissals and alert
// answers for the tests to read.
class Screen : public View {
  public:
    Element body() override {
        return VStack({Text("Main"), Button("Open", [this] { sheet = true; }),
                       Button("Pick", [this] { item = Item{"picked"}; }),
                       Button("Delete", [this] { alert = true; })})
            .sheet(
                sheet.binding(),
                [this](const DismissAction& dismiss) {
                    // The button captures the DismissAction by value, so it keeps its own copy for
                    // as long as the button exists.
                    return VStack({Text("Sheet body"), Button("Close", [dismiss] { dismiss(); })});
                },
                [this] { ++sheetDismissed; })
            .fullScreenCover(item.binding(),
                             [](const Item& chosen, const DismissAction& dismiss) {
                                 return VStack({Text("Cover " + chosen.name),
                                                Button("Done", [dismiss] { dismiss(); })});
                             })
            .alert(alert.binding(),
                   Alert{.title = "Delete?",
                         .message = "It cannot be undone",
                         .buttons = {
                             AlertButton::cancel("Cancel", [this] { answers.push_back("cancel"); }),
                             AlertButton::destructive("Delete",
                                                      [this] { answers.push_back("delete"); })}});
    }
    State<bool> sheet{false};
    State<std::optional<Item>> item{std::nullopt};
    State<bool> alert{false};
    int sheetDismissed = 0;
    std::vector<std::string> answers;
};

TEST(Presentation, SheetShowsWhileBoundAndItsDismissResetsTheBinding) {
    TestHost host;
    // show<Screen> returns the Screen it shows, so the test can read its state and counters
    // directly.
    auto& screen = host.show<Screen>();
    EXPECT_FALSE(host.exists(byText("Sheet body")));
    host.tap(byText("Open"));
    ASSERT_TRUE(host.exists(byText("Sheet body")));
    EXPECT_GT(host.frame(byText("Sheet body"))->top(), 47) << "a sheet sits below the status bar";
    host.tap(byText("Main"));  // covered: taps go to the sheet
    host.tap(byText("Close"));
    // Close calls dismiss, which writes false back to the sheet binding and runs the on-dismiss
    // callback once.
    EXPECT_FALSE(*screen.sheet);
    EXPECT_FALSE(host.exists(byText("Sheet body")));
    EXPECT_EQ(screen.sheetDismissed, 1);
}

TEST(Presentation, SheetSwipedDownIsDismissed) {
    TestHost host;
    auto& screen = host.show<Screen>();
    host.tap(byText("Open"));
    QRectF body = *host.frame(byText("Sheet body"));
    // A downward drag of 300 points from the middle of the sheet, done in 10 steps.
    host.dragAt(body.center(), body.center() + QPointF(0, 300), 10);
    EXPECT_FALSE(*screen.sheet);
    EXPECT_FALSE(host.exists(byText("Sheet body")));
}

// Escape closes what is on top as its way out does: the sheet, the alert (as Cancel), the menu;
// a full-screen cover only by its own buttons.
TEST(Presentation, EscapeClosesTheSheetAlertOrMenuOnTop) {
    // One host goes through the sheet, the alert and the cover in turn; the menu is checked on a
    // second host.
    TestHost host;
    auto& screen = host.show<Screen>();
    host.tap(byText("Open"));
    ui::pressKey(host, Qt::Key_Escape);
    EXPECT_FALSE(*screen.sheet);
    EXPECT_EQ(screen.sheetDismissed, 1);
    host.tap(byText("Delete"));
    ASSERT_TRUE(host.alertShown());
    ui::pressKey(host, Qt::Key_Escape);
    EXPECT_FALSE(host.alertShown());
    // Escape answers the alert through its cancel button's action, so exactly "cancel" is
    // recorded.
    EXPECT_EQ(screen.answers, std::vector<std::string>{"cancel"});
    host.tap(byText("Pick"));
    ui::pressKey(host, Qt::Key_Escape);
    EXPECT_TRUE(host.exists(byText("Cover picked"))) << "a cover has its own buttons";

    // A fresh host, because the cover is still up on the first one.
    TestHost menuHost;
    menuHost.show([] { return Menu(Text("Files"), {MenuItem{.title = "Photo"}}); });
    menuHost.tap(byText("Files"));
    ASSERT_TRUE(menuHost.exists(byText("Photo")));
    ui::pressKey(menuHost, Qt::Key_Escape);
    EXPECT_FALSE(menuHost.exists(byText("Photo")));
}

TEST(Presentation, AClickOnTheDimmedWindowAboveASheetDismissesIt) {
    TestHost host;
    auto& screen = host.show<Screen>();
    host.tap(byText("Open"));
    QRectF body = *host.frame(byText("Sheet body"));
    // y 20 is above the sheet, whose top must be lower than 47, so this click lands on the dimmed
    // window and not on the sheet.
    host.tapAt(QPointF(body.center().x(), 20));
    EXPECT_FALSE(*screen.sheet);
    EXPECT_FALSE(host.exists(byText("Sheet body")));
}

// Of two sheets presented by one view, the one presented later shows on top, whatever their
// order in the tree.
TEST(Presentation, ASheetPresentedLaterShowsOnTop) {
    TestHost host;
    State<bool> first{false}, second{false};
    host.show([&] {
        // The second sheet is attached before the first, so its place in the tree is the reverse
        // of the order in which they are presented.
        return Text("Main")
            .sheet(second.binding(), [] { return Text("Second sheet"); })
            .sheet(first.binding(),
                   [&] { return Button("Open the second", [&] { second = true; }); });
    });
    first = true;
    // first is set from code, so a pump is needed for the sheet to appear before its button can be
    // tapped.
    host.pump();
    host.tap(byText("Open the second"));
    // onTop does a depth-first search of the last of the host's layer trees for a node whose text
    // matches.
    auto onTop = [&](const std::string& text) {
        std::function<bool(Node&)> holds = [&](Node& node) {
            if (node.text() == text)
                return true;
            for (const auto& child : node.children())
                if (holds(*child))
                    return true;
            return false;
        };
        return holds(*host.host().layerTrees().back());
    };
    EXPECT_TRUE(onTop("Second sheet"));
    ui::pressKey(host, Qt::Key_Escape);
    // Escape closes only the top sheet, so the first sheet's button is found in the top layer
    // again.
    EXPECT_TRUE(onTop("Open the second")) << "closing it shows the first again";
}

TEST(Presentation, ANoticeSaysOneLineTakesNoClicksAndGoesByItself) {
    TestHost host;
    int taps = 0;
    host.show([&] {
        // The Spacer pushes the 390-by-120 button to the bottom of the window.
        return VStack({Spacer(), Button(Text("Under").frame(390, 120), [&] { ++taps; })});
    });
    // showNotice takes no host; the test reads the notice back from this host.
    EXPECT_TRUE(showNotice("No browser is set up"));
    EXPECT_EQ(ui::shownNotice(host.host()), "No browser is set up");
    // x 195 is half the button's width and y works out to 780; the one counted tap shows that the
    // click reached the button.
    host.tapAt(QPointF(195, 844 - 34 - 30));
    EXPECT_EQ(taps, 1) << "the click goes through the notice";
    // Remembers whether the clock was already manual, so the end of the test can restore that
    // mode.
    bool manual = foundation::Clock::isManual();
    // Freezes the clock at the current time, so only advance moves the notice toward its timeout.
    foundation::Clock::useManual(foundation::Clock::now());
    showNotice("Newer");
    // Goes 0.1 second past the band's display time for "Newer", after which no notice text
    // remains.
    foundation::Clock::advance(NoticeBand::shownSeconds + 0.1);
    host.pump();
    EXPECT_EQ(ui::shownNotice(host.host()), "");
    // Returns to the system clock only if the clock was not manual before this test.
    if (!manual)
        foundation::Clock::useSystem();
}

TEST(Presentation, ItemCoverShowsTheItemAndDismissClearsIt) {
    TestHost host;
    auto& screen = host.show<Screen>();
    host.tap(byText("Pick"));
    ASSERT_TRUE(host.exists(byText("Cover picked")));
    host.tap(byText("Done"));
    // Done's dismiss sets the bound optional back to nullopt, so the cover goes away.
    EXPECT_FALSE(screen.item->has_value());
    EXPECT_FALSE(host.exists(byText("Cover picked")));
}

TEST(Presentation, AlertButtonRunsItsActionAndResetsTheBinding) {
    TestHost host;
    auto& screen = host.show<Screen>();
    host.tap(byText("Delete"));
    ASSERT_TRUE(host.alertShown());
    EXPECT_EQ(host.alertTitle(), "Delete?");
    EXPECT_TRUE(host.exists(byText("It cannot be undone")));
    // tapAlertButton returns whether a button with that title was found and tapped.
    ASSERT_TRUE(host.tapAlertButton("Delete"));
    EXPECT_EQ(screen.answers, std::vector<std::string>{"delete"});
    EXPECT_FALSE(*screen.alert);
    EXPECT_FALSE(host.alertShown());
}

TEST(Presentation, PresentedAlertWithTextFieldShowsAboveASheet) {
    TestHost host;
    host.show<Screen>();
    host.tap(byText("Open"));
    std::vector<std::string> received;
    // presentAlert has no binding; it shows on the foreground host, and here a sheet is already
    // up.
    ASSERT_TRUE(presentAlert(
        Alert{.title = "Name",
              .buttons = {AlertButton::cancel("Cancel"),
                          AlertButton{
                              .title = "OK",
                              .textAction = [&](const std::string& t) { received.push_back(t); }}},
              .textField = AlertTextField{.text = "Recording 1"}}));
    // A pump is needed before the presented alert shows.
    host.pump();
    ASSERT_TRUE(host.alertShown());
    EXPECT_EQ(host.textOf(byId("alert.field")), "Recording 1");
    // The field is cleared first so the typed "Walk" replaces "Recording 1" instead of being
    // appended to it.
    host.clearText(byId("alert.field"));
    host.typeInAlert("Walk");
    host.tapAlertButton("OK");
    EXPECT_EQ(received, std::vector<std::string>{"Walk"});
    EXPECT_FALSE(host.alertShown());
    EXPECT_TRUE(host.exists(byText("Sheet body"))) << "the sheet stays";
}

TEST(Presentation, NoWindowMeansNoAlert) {
    // This test creates no TestHost, so there is no foreground host, and presentAlert returns
    // false.
    EXPECT_EQ(Host::foreground(), nullptr);
    EXPECT_FALSE(presentAlert(Alert{.title = "Nobody"}));
}

TEST(Presentation, MenuOpensItsItemsAndRunsTheChosenOne) {
    TestHost host;
    std::vector<std::string> chosen;
    host.show([&] {
        return Menu(Text("Files"),
                    {MenuItem{.title = "Photo", .action = [&] { chosen.push_back("photo"); }},
                     MenuItem{.title = "Document", .action = [&] { chosen.push_back("doc"); }}});
    });
    EXPECT_FALSE(host.exists(byText("Document")));
    host.tap(byText("Files"));
    ASSERT_TRUE(host.exists(byText("Document")));
    host.tap(byText("Document"));
    EXPECT_EQ(chosen, std::vector<std::string>{"doc"});
    EXPECT_FALSE(host.exists(byText("Document")));
    host.tap(byText("Files"));
    host.tapAt(QPointF(380, 800));  // elsewhere: closes without choosing
    EXPECT_FALSE(host.exists(byText("Photo")));
    EXPECT_EQ(chosen.size(), 1u);
}

TEST(Presentation, AMenuTitleUsesTheRowsWidthBeforeItsSpacer) {
    TestHost host;
    // A long title, so that a narrow layout would have to cut it short.
    const std::string title = "Choose From Photo Library";
    host.show([&] { return Menu(Text("Files"), {MenuItem{.title = title, .picture = "doc"}}); });
    host.tap(byText("Files"));
    auto frame = host.frame(byText(title));
    ASSERT_TRUE(frame);
    // A 250-point menu: a title cut to half of it would end in an ellipsis.
    EXPECT_GT(frame->width(), 150);
}

// Return in an alert's field answers as its button that does not cancel, once, with the text.
TEST(Presentation, ReturnInAnAlertFieldChoosesItsOKButtonOnce) {
    TestHost host;
    State<bool> shown{true};
    std::vector<std::string> answers;
    int cancels = 0;
    host.show([&] {
        // Cancel is placed second with role cancel, so choosing OK for Return does not depend on
        // button order.
        return Text("behind").alert(
            shown.binding(),
            Alert{.title = "Name",
                  .buttons = {AlertButton{.title = "OK",
                                          .textAction =
                                              [&](const std::string& t) { answers.push_back(t); }},
                              AlertButton{.title = "Cancel",
                                          .role = AlertButton::Role::cancel,
                                          .action = [&] { ++cancels; }}},
                  .textField = AlertTextField{}});
    });
    host.pump();
    // type reports failure if the field is not found, so the test stops there instead of checking
    // empty answers.
    ASSERT_TRUE(host.type(byId("alert.field"), "Harbour"));
    ASSERT_TRUE(host.pressReturn(byId("alert.field")));
    // A second Return after the alert has closed must not answer again; its result is left
    // unchecked because the field may already be gone.
    host.pressReturn(byId("alert.field"));
    // Delivers Qt's posted events, so any answer deferred through the event queue arrives before
    // the checks.
    QCoreApplication::sendPostedEvents();
    host.pump();
    EXPECT_EQ(answers, std::vector<std::string>{"Harbour"});
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(host.exists(byId("alert")));
}

TEST(Presentation, BoundAlertFieldKeepsTypedTextAcrossRebuildsAndLayouts) {
    TestHost host;
    State<bool> shown{true};
    // Changing ticks changes the text under the alert, which forces the screen below to rebuild.
    State<int> ticks{0};
    std::string answer;
    host.show([&] {
        return Text("tick " + std::to_string(*ticks))
            .alert(
                shown.binding(),
                Alert{.title = "Rename",
                      .buttons = {AlertButton{
                          .title = "OK", .textAction = [&](const std::string& t) { answer = t; }}},
                      .textField = AlertTextField{.text = "old"}});
    });
    host.pump();
    host.clearText(byId("alert.field"));
    host.typeInAlert("new name");
    // Forces a layout pass; the typed text must survive layouts both before and after the rebuild.
    host.host().setNeedsLayout();
    host.pump();
    ticks = 1;  // a rebuild of the screen under the alert
    host.pump();
    host.host().setNeedsLayout();
    host.pump();
    EXPECT_EQ(host.textOf(byId("alert.field")), "new name");
    host.tapAlertButton("OK");
    EXPECT_EQ(answer, "new name");
    // Choosing OK also writes false back to shown.
    EXPECT_FALSE(*shown);
}

}  // namespace
