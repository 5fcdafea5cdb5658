// The application window: the screen at the phone's size by default, content that follows the
// window's size within the widths the layouts hold, foreground for alerts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QtTest/qtestspontaneevent.h>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// A click as the window system delivers it: a spontaneous press and release, to which Qt applies
// the widgets' click-focus rules.
void clickInWindow(Window& window, QPointF point) {
    // childAt takes window coordinates; the widget under the point receives both events, and a
    // miss makes the assertion end the helper early.
    QWidget* target = window.childAt(point.toPoint());
    ASSERT_NE(target, nullptr);
    QPointF local = target->mapFrom(&window, point);
    // The press carries LeftButton in its buttons and the release carries NoButton, since a mouse
    // event's buttons give the state after it.
    for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                 std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, {});
        // Qt moves focus on a mouse press only when the event is spontaneous, so without this the
        // clicks would not change which widget has focus.
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(target, &event);
    }
    // Runs whatever the press and release queued before the caller reads the result.
    QApplication::processEvents();
}

// A screen with a 60-point-high editor, a "Tag" button counting its presses, and a text that shows
// the focus; the test reads `focused` and `presses` from outside.
class EditorAndButton : public View {
  public:
    Element body() override {
        return VStack({TextEditor({.text = text.binding(), .focused = focused.binding()})
                           .frame(std::nullopt, 60)
                           .accessibilityIdentifier("editor"),
                       Button(Text("Tag").frame(120, 44), [this] { ++presses; }), Spacer(),
                       Text(*focused ? "editing" : "idle")});
    }
    State<std::string> text{""};
    FocusState focused{false};
    int presses = 0;
};

// A black 40-point bar across the full width over a white background that ignores the safe area;
// the window tests share it.
Element fullWidthBar() {
    return VStack({Fill(Color::black()).frame(std::nullopt, 40).accessibilityIdentifier("bar"),
                   Spacer()})
        .background(Fill(Color::white()).ignoresSafeArea());
}

// The host must be registered as the foreground host on construction, and the white bottom-left
// pixel shows the background reaching the window's edge.
TEST(Window, OpensAtThePhonesSizeWithTheScreenFillingIt) {
    Window window(std::make_unique<BodyView>([] { return fullWidthBar(); }));
    EXPECT_EQ(window.size(), QSize(390, 844));
    EXPECT_EQ(window.host().surface()->size(), QSize(390, 844));
    EXPECT_EQ(Host::foreground(), &window.host());
    QImage shot = window.grab().toImage();
    EXPECT_GT(shot.pixelColor(5, shot.height() - 5).lightness(), 200) << "no frame around";
}

// Widths are clamped to 320–600 while height is left free, so resize(800) yields 600 and
// resize(200) yields 320.
TEST(Window, SizeHintsHoldTheWidthsTheLayoutsTake) {
    Window window(std::make_unique<BodyView>([] { return fullWidthBar(); }));
    EXPECT_EQ(window.minimumWidth(), 320);
    EXPECT_EQ(window.maximumWidth(), 600);
    EXPECT_GT(window.maximumHeight(), 5000) << "any height";
    window.resize(800, 500);
    EXPECT_EQ(window.width(), 600);
    window.resize(200, 500);
    EXPECT_EQ(window.width(), 320);
}

// After the resize both host and surface take 520×1000; the pixel at x = 500 is dark only if the
// bar was drawn to the new width.
TEST(Window, ContentLaysOutToTheNewSize) {
    Window window(std::make_unique<BodyView>([] { return fullWidthBar(); }));
    window.show();
    window.resize(520, 1000);
    EXPECT_EQ(window.host().size(), QSizeF(520, 1000));
    EXPECT_EQ(window.host().surface()->size(), QSize(520, 1000));
    Node* bar = nullptr;
    // Walks the tree depth-first, and a later match overwrites an earlier one.
    std::function<void(Node&)> find = [&](Node& node) {
        if (node.accessibilityId == "bar")
            bar = &node;
        for (const auto& child : node.children())
            find(*child);
    };
    find(*window.host().layerTrees().front());
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->frame().width(), 520, 0.01);
    QImage shot = window.grab().toImage();
    EXPECT_LT(shot.pixelColor(500, 20).lightness(), 60) << "drawn out to the new width";
}

TEST(Window, HasNoStatusBandAboveTheNavigationBar) {
    Window window(std::make_unique<BodyView>([] {
        return NavigationStack(NavigationBar{.title = "Memo"},
                               Fill(Color::white()).accessibilityIdentifier("content"));
    }));
    window.show();
    std::vector<Node*> found;
    std::function<void(Node&)> find = [&](Node& node) {
        if (node.text() == "Memo" || node.accessibilityId == "content")
            found.push_back(&node);
        for (const auto& child : node.children())
            find(*child);
    };
    find(*window.host().layerTrees().front());
    // Exactly one title node and one content node; a duplicate of either would fail here.
    ASSERT_EQ(found.size(), 2u);
    for (Node* node : found) {
        double top = node->frame().top();
        // The content's top at navigationBarHeight and the title centred at half of it show
        // nothing above the bar.
        if (node->accessibilityId == "content")
            EXPECT_NEAR(top, navigationBarHeight, 0.5) << "the content sits right below the bar";
        else
            EXPECT_NEAR(node->frame().center().y(), navigationBarHeight / 2, 0.5)
                << "the title sits in the bar at the window's top";
    }
}

// The sheet is shown from the start; after the host resize and a pump it must span 480 and end
// above the home indicator, at 700 − homeIndicatorHeight.
TEST(Window, APresentedSheetFollowsTheSize) {
    TestHost host;
    State<bool> shown{true};
    host.show([&] {
        return fullWidthBar().sheet(
            shown.binding(), [] { return Fill(Color::gray()).accessibilityIdentifier("sheet"); });
    });
    host.host().resize(QSizeF(480, 700));
    host.pump();
    auto sheet = host.frame(byId("sheet"));
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->width(), 480, 0.01);
    EXPECT_NEAR(sheet->bottom(), 700 - homeIndicatorHeight, 0.01);
}

// The window's click moves the keyboard as the host's tap does: a press on a drawn button leaves
// the editing field's focus alone (the button's action sees the field still editing), a press on
// the field gives it the focus, a press on empty space beside it ends editing.
TEST(Window, AClickOnADrawnButtonLeavesTheEditorEditing) {
    auto view = std::make_unique<EditorAndButton>();
    // The reference is taken before ownership moves to the window and stays valid while the window
    // lives.
    EditorAndButton& screen = *view;
    Window window(std::move(view));
    window.show();
    // The window is activated so the clicks can give focus to the editor.
    window.activateWindow();
    QApplication::processEvents();
    Node* trees = window.host().layerTrees().front();
    // Returns the centre of the first node matched in depth-first order, or (−1, −1) when none
    // matches, which makes the click helper's assertion fail.
    auto centreOf = [&](auto match) -> QPointF {
        std::function<Node*(Node&)> find = [&](Node& node) -> Node* {
            if (match(node))
                return &node;
            for (const auto& child : node.children())
                if (Node* found = find(*child))
                    return found;
            return nullptr;
        };
        Node* found = find(*trees);
        return found ? found->frame().center() : QPointF(-1, -1);
    };
    QPointF editor = centreOf([](Node& n) { return n.accessibilityId == "editor"; });
    QPointF button = centreOf([](Node& n) { return n.text() == "Tag"; });
    clickInWindow(window, editor);
    window.host().update();
    ASSERT_TRUE(*screen.focused) << "the click on the field starts editing";
    clickInWindow(window, button);
    window.host().update();
    EXPECT_EQ(screen.presses, 1);
    EXPECT_TRUE(*screen.focused) << "the button leaves the field editing";
    // (200, 600) lies in the Spacer's space below the editor and the button, away from every
    // control.
    clickInWindow(window, QPointF(200, 600));
    window.host().update();
    EXPECT_FALSE(*screen.focused) << "a click on empty space beside it ends editing";
}

}  // namespace
