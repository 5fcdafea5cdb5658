// Any widget hosted on the public base: sized and clipped like a view, fed its latest inputs,
// deleted when it leaves, and reached by touches as the gestures around it decide.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// A widget that records the mouse events it gets.
class Pad : public QWidget {
  public:
    using QWidget::QWidget;
    std::vector<QEvent::Type> events;
    bool ignoresClicks = false;  // as a picture or a video surface does

  protected:
    void mousePressEvent(QMouseEvent* event) override { note(event, QEvent::MouseButtonPress); }
    void mouseMoveEvent(QMouseEvent* event) override { note(event, QEvent::MouseMove); }
    void mouseReleaseEvent(QMouseEvent* event) override { note(event, QEvent::MouseButtonRelease); }

  private:
    void note(QMouseEvent* event, QEvent::Type type) {
        events.push_back(type);
        if (ignoresClicks)
            event->ignore();
    }
};

class PadControl : public HostedWidget {
  public:
    explicit PadControl(QWidget* parent) : HostedWidget(new Pad(parent)) {}
    Pad& pad() const { return *static_cast<Pad*>(widget()); }
    std::string content() const override { return label; }
    std::string label;
    int updates = 0;
};

Element PadView(std::string label, HostedGestures gestures = HostedGestures::widget) {
    return Hosted<PadControl>([](QWidget* parent) { return std::make_unique<PadControl>(parent); },
                              [label](PadControl& control, bool) {
                                  control.label = label;
                                  ++control.updates;
                              },
                              {.idealSize = {120, 60}, .gestures = gestures})
        .accessibilityIdentifier("pad");
}

// The one Pad among the host's widgets, or null.
Pad* findPad(TestHost& host) {
    std::vector<Pad*> found;
    for (QWidget* widget : host.host().surface()->findChildren<QWidget*>())
        if (auto* pad = dynamic_cast<Pad*>(widget))
            found.push_back(pad);
    return found.size() == 1 ? found[0] : nullptr;
}

void send(QWidget* target, QEvent::Type type, QPointF local) {
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, {});
    QApplication::sendEvent(target, &event);
}

class HostedWidgetTest : public ::testing::Test {
  protected:
    Pad* pad() { return findPad(host); }
    // A press, moves and a release on the pad, as the user's mouse.
    void dragOnPad(QPointF by, int steps = 6) {
        Pad* target = pad();
        ASSERT_NE(target, nullptr);
        QPointF from(target->width() / 2.0, target->height() / 2.0);
        send(target, QEvent::MouseButtonPress, from);
        for (int i = 1; i <= steps; ++i) {
            send(target, QEvent::MouseMove, from + by * (double(i) / steps));
            if (host.host().needsUpdate())
                host.host().update();
        }
        send(target, QEvent::MouseButtonRelease, from + by);
        host.pump();
    }
    void clickPad() {
        ASSERT_NE(pad(), nullptr);
        dragOnPad({0, 0}, 0);
    }

    TestHost host{QSizeF(300, 300), EdgeInsets{}};
};

TEST_F(HostedWidgetTest, TheWidgetIsSizedFedAndDeletedWithItsElement) {
    State<std::string> label{"one"};
    State<bool> shown{true};
    host.show([&] {
        return VStack({when(*shown, [&] { return PadView(*label).fixedSize(); }), Spacer()});
    });
    ASSERT_NE(pad(), nullptr);
    EXPECT_EQ(pad()->size(), QSize(120, 60)) << "its ideal size in an open proposal";
    EXPECT_EQ(host.textOf(byId("pad")), "one");
    label = "two";
    host.pump();
    EXPECT_EQ(host.textOf(byId("pad")), "two") << "the same control, given the new input";
    QPointer<Pad> kept = pad();
    shown = false;
    host.pump();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull());
}

TEST_F(HostedWidgetTest, AWidgetLeavingWithATransitionGoesAtOnce) {
    State<bool> shown{true};
    host.show([&] {
        return VStack(
            {when(*shown,
                  [] { return PadView("p").fixedSize().transition(Transition::opacity()); }),
             Spacer()});
    });
    ASSERT_NE(pad(), nullptr);
    withAnimation(Animation::linear(1), [&] { shown = false; });
    host.pump();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pad(), nullptr) << "only drawn views play their removal";
}

TEST_F(HostedWidgetTest, TheWidgetIsMaskedToItsScrollViewAndReceivesClicks) {
    host.show([&] {
        return ScrollView(VStack({.spacing = 0}, {Fill(Color::gray()).frame(std::nullopt, 80),
                                                  PadView("p").frame(std::nullopt, 60),
                                                  Fill(Color::gray()).frame(std::nullopt, 800)}))
            .frame(std::nullopt, 100)
            .accessibilityIdentifier("list");
    });
    ASSERT_NE(pad(), nullptr);
    EXPECT_EQ(pad()->mask().boundingRect().height(), 20) << "only the part inside the list";
    clickPad();
    EXPECT_EQ(pad()->events,
              (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    host.wheel(byId("list"), 400);
    EXPECT_FALSE(pad()->isVisible());
}

// A click the widget leaves unhandled stays with it: it neither comes back to the window as a new
// press on the widget (which would hand it the same click again, without end) nor taps the view
// around it.
TEST_F(HostedWidgetTest, AClickTheWidgetIgnoresEndsThere) {
    int taps = 0;
    host.show([&] { return PadView("p").onTapGesture([&] { ++taps; }); });
    ASSERT_NE(pad(), nullptr);
    pad()->ignoresClicks = true;
    clickPad();
    EXPECT_EQ(pad()->events,
              (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    EXPECT_EQ(taps, 0);
}

// A row whose content is masked off while it is open: a tap on the hosted widget closes the
// row and the widget never sees it; once closed, the widget gets its clicks again.
TEST_F(HostedWidgetTest, AMaskAroundTheWidgetKeepsItsTouchesFromIt) {
    State<bool> open{true};
    int closes = 0;
    host.show([&] {
        Element row = PadView("p");
        if (!*open)
            return row;
        return row.highPriorityGesture(TapGesture{.count = 4}, GestureMask::none).onTapGesture([&] {
            ++closes;
            open = false;
        });
    });
    QPointer<Pad> masked = pad();
    ASSERT_TRUE(masked);
    clickPad();
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(masked) << "deleted later, not inside its own event";
    EXPECT_TRUE(masked->events.empty());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(pad(), nullptr);
    clickPad();
    EXPECT_EQ(pad()->events.size(), 2u);
    EXPECT_EQ(closes, 1);
}

// A swipe row whose content is a hosted widget that shares its touches.
class SharedRow : public ::testing::Test {
  protected:
    void SetUp() override {
        host.show([this] {
            return PadView("p", HostedGestures::shared)
                .onTapGesture([this] { ++rowTaps; })
                .gesture(DragGesture{.minimumDistance = 0,
                                     .horizontalOnly = true,
                                     .onChanged = [this](const DragValue&) { ++rowDrags; }});
        });
    }
    Pad* pad() { return findPad(host); }
    void drag(QPointF by) {
        ASSERT_NE(pad(), nullptr);
        QPointF from(60, 30);
        send(pad(), QEvent::MouseButtonPress, from);
        for (int i = 1; i <= 6; ++i)
            send(pad(), QEvent::MouseMove, from + by * (i / 6.0));
        send(pad(), QEvent::MouseButtonRelease, from + by);
        host.pump();
    }
    TestHost host{QSizeF(300, 300), EdgeInsets{}};
    int rowTaps = 0, rowDrags = 0;
};

TEST_F(SharedRow, ASidewaysDragStartingOnTheWidgetMovesTheRow) {
    drag({-80, 0});
    EXPECT_GT(rowDrags, 0);
    EXPECT_TRUE(pad()->events.empty()) << "the widget never saw the press";
}

TEST_F(SharedRow, AClickIsTheWidgetsOwnNotTheRows) {
    drag({0, 0});
    EXPECT_EQ(rowTaps, 0);
    EXPECT_EQ(pad()->events,
              (std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
}

TEST_F(SharedRow, AMoveNothingAroundTakesIsHandedToTheWidget) {
    drag({0, 40});  // upward is declined by the sideways drag; no list to scroll
    EXPECT_EQ(rowDrags, 0);
    ASSERT_FALSE(pad()->events.empty());
    EXPECT_EQ(pad()->events.front(), QEvent::MouseButtonPress);
    EXPECT_EQ(pad()->events.back(), QEvent::MouseButtonRelease);
    EXPECT_NE(std::find(pad()->events.begin(), pad()->events.end(), QEvent::MouseMove),
              pad()->events.end());
}

}  // namespace
