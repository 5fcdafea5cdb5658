// Which element takes a touch: the one drawn in front (zIndex), only inside a clip shape, and
// never a disabled one.

#include <gtest/gtest.h>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

const Color red = Color::rgb(255, 0, 0);
const Color blue = Color::rgb(0, 0, 255);
const Color green = Color::rgb(0, 255, 0);

// The log is captured by reference, so it must outlive every element built here.
Element tappable(Color color, double size, std::string name, std::vector<std::string>& log) {
    return Fill(color).frame(size, size).onTapGesture([&log, name] { log.push_back(name); });
}

TEST(HitTesting, TheElementDrawnInFrontTakesTheTouch) {
    struct Case {
        double backZ, frontZ;
        std::string expected;
    };
    // Equal zIndex puts the later child in front, while a higher zIndex brings a child forward; in
    // {-1, -2} the earlier child's -1 is higher, so it wins.
    for (const Case& c : {Case{0, 0, "later"}, Case{1, 0, "earlier"}, Case{0, 1, "later"},
                          Case{-1, -2, "earlier"}}) {
        // Empty insets put the 100-point squares in the 50 to 150 range of the 200-point host, so
        // (100, 100) is their shared centre.
        TestHost host(QSizeF(200, 200), EdgeInsets{});
        std::vector<std::string> tapped;
        host.show([&] {
            return ZStack({tappable(red, 100, "earlier", tapped).zIndex(c.backZ),
                           tappable(blue, 100, "later", tapped).zIndex(c.frontZ)});
        });
        host.tapAt({100, 100});
        EXPECT_EQ(tapped, std::vector<std::string>{c.expected}) << c.backZ << " " << c.frontZ;
        // The pixel drawn at the tapped point must be the winner's colour, so the order of drawing
        // and the order of touches agree.
        QColor shown = host.snapshot().pixelColor(100, 100);
        EXPECT_EQ(shown, c.expected == "earlier" ? QColor(Qt::red) : QColor(Qt::blue));
    }
}

TEST(HitTesting, ZIndexOrdersSiblingsOfAnyStackButNotAnOverlayOverItsBase) {
    TestHost host(QSizeF(200, 200), EdgeInsets{});
    std::vector<std::string> tapped;
    host.show([&] {
        // Overlapping by a negative spacing: the first child is raised over the second.
        return VStack(
            {.spacing = -50},
            {tappable(red, 100, "first", tapped).zIndex(1),
             tappable(blue, 100, "second", tapped)
                 .overlay(tappable(green, 20, "badge", tapped).zIndex(-5), Alignment::bottom)
                 .zIndex(0)});
    });
    host.tapAt({100, 75});   // where the two overlap
    host.tapAt({100, 165});  // the badge at the bottom of the second
    EXPECT_EQ(tapped, (std::vector<std::string>{"first", "badge"}));
}

TEST(HitTesting, ClipShapeCutsTouchesToTheShape) {
    TestHost host(QSizeF(200, 200), EdgeInsets{});
    std::vector<std::string> tapped;
    host.show([&] {
        return ZStack({tappable(Color::gray(), 200, "behind", tapped),
                       tappable(red, 100, "circle", tapped).clipShape(Circle())});
    });
    host.tapAt({100, 100});  // centre of the circle
    // (55, 55) is about 63.6 points from the centre, since 45 and 45 make sqrt(4050), beyond the
    // circle's 50-point radius but inside its square. The touch falls through to "behind".
    host.tapAt({55, 55});    // inside the square, outside the circle
    EXPECT_EQ(tapped, (std::vector<std::string>{"circle", "behind"}));
}

TEST(HitTesting, ClipShapeHidesTouchesOfContentDrawnOutsideIt) {
    TestHost host(QSizeF(200, 200), EdgeInsets{});
    std::vector<std::string> tapped;
    host.show([&] {
        // The offset draws the red square partly past its 60-point frame, and the clip cuts off
        // both the drawing and the touches there.
        return ZStack(
            {tappable(Color::gray(), 200, "behind", tapped), tappable(red, 40, "moved", tapped)
                                                                 .offset(60, 0)
                                                                 .frame(60, 60)
                                                                 .clipShape(Rectangle())});
    });
    host.tapAt({150, 100});  // where the moved square is, outside its clip
    EXPECT_EQ(tapped, std::vector<std::string>{"behind"});
}

TEST(HitTesting, DisabledIsInheritedAndGreysButtonsThatThenIgnoreTaps) {
    TestHost host(QSizeF(300, 200), EdgeInsets{});
    int saved = 0, shared = 0, tappedText = 0;
    State<bool> disabled{true};
    host.show([&] {
        return VStack(
                   {Button("Save", [&] { ++saved; }),
                    HStack(
                        {Button(Fill(Color::black()).frame(40, 40).accessibilityIdentifier("share"),
                                [&] { ++shared; }),
                         Text("note").onTapGesture([&] { ++tappedText; })})})
            .disabled(*disabled);
    });
    // The colour is sampled before any tap: a disabled black label must draw lighter than black.
    QColor greyed = host.snapshot().pixelColor(host.frame(byId("share"))->center().toPoint());
    host.tap(byText("Save"));
    host.tap(byId("share"));
    host.tap(byText("note"));
    EXPECT_EQ(saved + shared + tappedText, 0);
    EXPECT_GT(greyed.lightness(), 100) << "a disabled button's label is drawn faded";

    disabled = false;
    // Pumping rebuilds the content after the State changes, so the next snapshot and taps see it
    // enabled.
    host.pump();
    EXPECT_EQ(host.snapshot().pixelColor(host.frame(byId("share"))->center().toPoint()),
              QColor(Qt::black));
    host.tap(byText("Save"));
    host.tap(byId("share"));
    host.tap(byText("note"));
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(tappedText, 1);
}

TEST(HitTesting, EnablingInsideADisabledParentDoesNotEnable) {
    TestHost host(QSizeF(200, 200), EdgeInsets{});
    int pressed = 0;
    host.show(
        [&] { return VStack({Button("Go", [&] { ++pressed; }).disabled(false)}).disabled(true); });
    host.tap(byText("Go"));
    EXPECT_EQ(pressed, 0);
}

}  // namespace
