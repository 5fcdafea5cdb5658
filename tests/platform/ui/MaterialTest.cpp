// Materials blur what is drawn behind them and tint it; blur softens the element itself.

#include <gtest/gtest.h>

#include "platform/ui/detail/Blur.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// Black and white stripes 4 points wide across the whole window.
Element stripes() {
    std::vector<Element> bars;
    // Fifty bars 4 points wide make 200 points, exactly the window width. Even indices are black
    // and odd ones white.
    for (int i = 0; i < 50; ++i)
        bars.push_back(Fill(i % 2 ? Color::white() : Color::black()).frame(4, std::nullopt));
    return HStack({.spacing = 0}, bars);
}

// Returns the spread of lightness along part of one row: 0 for a flat colour, and up to 255 where
// pure black and pure white both occur.
double contrast(const QImage& image, int x0, int x1, int y) {
    int low = 255, high = 0;
    for (int x = x0; x < x1; ++x) {
        int l = image.pixelColor(x, y).lightness();
        low = std::min(low, l);
        high = std::max(high, l);
    }
    return high - low;
}

// Each call shows the body in a fresh 200 by 200 host with no insets, so no state carries over
// from earlier drawings. The snapshot is taken at the given scale.
QImage draw(std::function<Element()> body, double scale = 1) {
    TestHost host(QSizeF(200, 200), EdgeInsets{});
    host.show(std::move(body));
    return host.snapshot(scale);
}

TEST(Material, BlursWhatIsBehindOnlyInsideItsFrameAndTintsIt) {
    for (double scale : {1.0, 2.0}) {
        QImage image = draw(
            [] {
                return ZStack(
                    {stripes(),
                     Fill(Color::clear()).frame(100, 100).background(Material::ultraThin())});
            },
            scale);
        // Converts points to pixels at the current scale, so at(100) is pixel 200 at scale 2.
        auto at = [&](double x) { return int(x * scale); };
        int y = at(100);
        // The range from 10 to 40 lies left of the pane, which spans 50 to 150, so the stripes
        // there must still show their full contrast.
        EXPECT_GT(contrast(image, at(10), at(40), y), 250) << "outside: stripes as drawn";
        // Inside the pane, blurring across 4-point stripes has to flatten them almost completely.
        EXPECT_LT(contrast(image, at(70), at(130), y), 40) << "inside: frosted, scale " << scale;
        // Black and white averaged to a mid grey, lifted by the light tint.
        EXPECT_GT(image.pixelColor(at(100), y).lightness(), 140);
        EXPECT_LT(image.pixelColor(at(100), y).lightness(), 230);
    }
}

TEST(Material, TintDependsOnTheAppearance) {
    auto body = [] { return ZStack({Fill(Color::rgb(128, 128, 128)), Material::ultraThin()}); };
    setAppearance(Appearance::light);
    int light = draw(body).pixelColor(100, 100).lightness();
    setAppearance(Appearance::dark);
    int dark = draw(body).pixelColor(100, 100).lightness();
    // The appearance is global, so it is set back to light here for the tests that follow.
    setAppearance(Appearance::light);
    EXPECT_GT(light, 150);
    EXPECT_LT(dark, 110);
}

// The pane keeps its blur while the grey behind it stays the same; the tint laid over that blur
// still follows the appearance, at the strength of the material's tint over the grey.
TEST(Material, TintFollowsTheAppearanceOverAnUnchangedBackdrop) {
    TestHost host(QSizeF(200, 200), EdgeInsets{});
    setAppearance(Appearance::light);
    host.show([] { return ZStack({Fill(Color::rgb(128, 128, 128)), Material::ultraThin()}); });
    struct Case {
        Appearance appearance;
        QColor tinted;  // the tint's colour at its alpha over mid grey
    };
    const Case cases[] = {{Appearance::light, QColor(171, 171, 171)},
                          {Appearance::dark, QColor(83, 83, 84)},
                          {Appearance::light, QColor(171, 171, 171)}};
    for (const Case& c : cases) {
        setAppearance(c.appearance);
        // The host reacts to the new appearance only when pumped, so the snapshot would otherwise
        // show the old tint.
        host.pump();
        // A point at the centre and one near a corner must both show the same tint, because the
        // material fills the whole window over a flat grey.
        for (QPoint at : {QPoint(100, 100), QPoint(5, 195)}) {
            const QColor shown = host.snapshot().pixelColor(at);
            EXPECT_NEAR(shown.red(), c.tinted.red(), 2) << int(c.appearance) << " at " << at.x();
            EXPECT_NEAR(shown.green(), c.tinted.green(), 2) << int(c.appearance);
            EXPECT_NEAR(shown.blue(), c.tinted.blue(), 2) << int(c.appearance);
        }
    }
    setAppearance(Appearance::light);
}

// A frosted pane of its own: its parent changes what is behind it without evaluating it again.
class Pane : public View {
  public:
    Element body() override {
        return Fill(Color::clear()).frame(100, 100).background(Material::ultraThin());
    }
};

class PaneOverBackdrop : public View {
  public:
    Element body() override {
        return ZStack(
            {Fill(*dark ? Color::black() : Color::white()), Element(child<Pane>("pane"))});
    }
    State<bool> dark{false};
};

TEST(Material, BlursWhatIsBehindItNowAfterTheBackdropChanged) {
    TestHost host(QSizeF(200, 200), EdgeInsets{});
    auto& screen = host.show<PaneOverBackdrop>();
    const int overWhite = host.snapshot().pixelColor(100, 100).lightness();
    // Taking a second snapshot with nothing changed must give the same pixel.
    EXPECT_EQ(host.snapshot().pixelColor(100, 100).lightness(), overWhite) << "drawn again";
    screen.dark = true;
    host.pump();
    const int overBlack = host.snapshot().pixelColor(100, 100).lightness();
    EXPECT_GT(overWhite, 220);
    EXPECT_LT(overBlack, 130);
    screen.dark = false;
    host.pump();
    // Returning to white must give the first value again, not a blur left over from the black
    // backdrop.
    EXPECT_EQ(host.snapshot().pixelColor(100, 100).lightness(), overWhite);
}

// A pane over the white half of a half black, half white window: blurred from its own place.
TEST(Material, BlursWhatIsBehindItsOwnPlace) {
    struct Case {
        const char* name;
        bool across;  // black left and white right; else black above and white below
    };
    // Each case is copied into the lambda, so the body can still be evaluated after the loop has
    // moved on.
    for (const Case c : {Case{"beside", true}, Case{"below", false}}) {
        for (double scale : {1.0, 2.0}) {
            const QImage image = draw(
                [c] {
                    const std::vector<Element> halves = {Fill(Color::black()),
                                                         Fill(Color::white())};
                    const Element pane =
                        Fill(Color::clear()).frame(40, 40).background(Material::ultraThin());
                    return ZStack(
                        {c.across ? HStack({.spacing = 0}, halves) : VStack({.spacing = 0}, halves),
                         c.across ? pane.offset(60, 0) : pane.offset(0, 60)});
                },
                scale);
            const QPoint centre = c.across ? QPoint(160, 100) : QPoint(100, 160);
            EXPECT_GT(image.pixelColor(centre * scale).lightness(), 230)
                << c.name << " at scale " << scale;
        }
    }
}

// A dark square moved behind a pane that stays, as a list scrolls under a bar: each frame the
// pane shows the blur of what is behind it now, pixel for pixel as a pane drawn afresh there.
class PaneOverMovingSquare : public View {
  public:
    Element body() override { return ZStack({square(*shift), Element(child<Pane>("pane"))}); }
    static Element square(double shift) {
        // The square is offset by shift across and half of that down: a shift of 30 moves it by 30
        // and 15.
        return ZStack({Fill(Color::white()),
                       Fill(Color::rgb(20, 40, 90)).frame(40, 40).offset(shift, shift / 2)});
    }
    State<double> shift{0};
};

TEST(Material, BlursWhatIsBehindItNowWhileTheBackdropMoves) {
    TestHost kept(QSizeF(200, 200), EdgeInsets{});
    auto& screen = kept.show<PaneOverMovingSquare>();
    const QRect paneAt(50, 50, 100, 100);
    for (double scale : {1.0, 2.0}) {
        // The pane's place is scaled into pixels so it can be cut from a snapshot taken at that
        // scale.
        const QRect pane(paneAt.topLeft() * scale, paneAt.size() * scale);
        // Back to a place already shown, too: its blur is made again, not an older one kept.
        for (double shift : {0.0, 1.0, 7.0, 0.5, 30.0, 7.0}) {
            screen.shift = shift;
            kept.pump();
            const QImage shown = kept.snapshot(scale).copy(pane);
            // Each reference image comes from a new host that has only ever drawn this one frame.
            const QImage afresh = draw(
                                      [shift] {
                                          return ZStack({PaneOverMovingSquare::square(shift),
                                                         Fill(Color::clear())
                                                             .frame(100, 100)
                                                             .background(Material::ultraThin())});
                                      },
                                      scale)
                                      .copy(pane);
            // The images must be equal pixel for pixel, so the kept pane may not differ from one
            // drawn afresh even by rounding.
            EXPECT_EQ(shown, afresh) << "shift " << shift << " at scale " << scale;
        }
    }
}

TEST(Material, FollowsItsClipShape) {
    QImage image = draw([] {
        return ZStack({Fill(Color::black()), Fill(Color::clear())
                                                 .frame(100, 100)
                                                 .background(Material::ultraThin())
                                                 .clipShape(RoundedRectangle(50))});
    });
    EXPECT_GT(image.pixelColor(100, 100).lightness(), 60) << "tinted inside";
    // With a corner radius of 50 on a 100-point pane, the point at 52,52 lies outside the rounded
    // shape, so neither blur nor tint may reach it.
    EXPECT_EQ(image.pixelColor(52, 52), QColor(Qt::black)) << "the clipped corner";
}

TEST(Blur, SoftensTheEdgesOfTheElementItself) {
    auto edgeWidth = [](const QImage& image) {
        // The left edge of the square sits at x = 50, so this window from 30 to 70 straddles it.
        int soft = 0;  // pixels along a line across the left edge neither white nor black
        for (int x = 30; x < 70; ++x) {
            int l = image.pixelColor(x, 100).lightness();
            soft += (l > 10 && l < 245) ? 1 : 0;
        }
        return soft;
    };
    auto square = [](double radius) {
        return [radius] {
            return ZStack(
                {Fill(Color::white()), Fill(Color::black()).frame(100, 100).blur(radius)});
        };
    };
    int sharp = edgeWidth(draw(square(0)));
    int small = edgeWidth(draw(square(1)));
    int large = edgeWidth(draw(square(5)));
    // A sharp edge may still leave one antialiased pixel.
    EXPECT_LE(sharp, 1);
    EXPECT_GT(small, sharp);
    EXPECT_GT(large, small + 4);
    // Not opaque: the blur spreads outside the frame.
    EXPECT_LT(draw(square(5)).pixelColor(47, 100).lightness(), 245);
}

TEST(Blur, OpaqueKeepsTheEdgesAndStaysInsideTheFrame) {
    QImage image = draw([] {
        // The second argument makes the blur opaque: the pixel just outside the frame stays pure
        // white, and the one just inside stays nearly black.
        return ZStack({Fill(Color::white()), Fill(Color::black()).frame(100, 100).blur(5, true)});
    });
    EXPECT_EQ(image.pixelColor(47, 100), QColor(Qt::white));
    EXPECT_LT(image.pixelColor(51, 100).lightness(), 20);
}

TEST(Blur, KeepsAFlatColourAndSpreadsALineEvenly) {
    for (double sigma : {1.0, 3.0, 7.5}) {
        QImage flat(40, 30, QImage::Format_ARGB32_Premultiplied);
        flat.fill(QColor(120, 130, 140));
        // A flat colour must come through the blur exactly unchanged, edges included, which holds
        // only if the weights add up to one near the borders as well.
        gaussianBlur(flat, sigma);
        for (int y = 0; y < flat.height(); y += 7)
            for (int x = 0; x < flat.width(); x += 7)
                ASSERT_EQ(flat.pixelColor(x, y), QColor(120, 130, 140)) << sigma;

        // A one-pixel white column at x = 40 in the middle of an 81-pixel row leaves room for the
        // blur to spread 40 pixels to each side.
        QImage line(81, 5, QImage::Format_ARGB32_Premultiplied);
        line.fill(Qt::transparent);
        for (int y = 0; y < 5; ++y)
            line.setPixelColor(40, y, Qt::white);
        gaussianBlur(line, sigma);
        int total = 0;
        for (int x = 0; x < line.width(); ++x)
            total += line.pixelColor(x, 2).alpha();
        // The alpha summed across the row must stay close to the column's 255, so the blur spreads
        // the column's coverage without losing or adding much.
        EXPECT_NEAR(total, 255, 6) << "coverage kept, sigma " << sigma;
        for (int d = 1; d < 20; ++d)
            EXPECT_EQ(line.pixelColor(40 - d, 2).alpha(), line.pixelColor(40 + d, 2).alpha())
                << "symmetric at " << d << ", sigma " << sigma;
        // The peak must fall below 255 / (2 sigma), which is 127.5 at sigma 1 and 17 at sigma 7.5.
        EXPECT_LT(line.pixelColor(40, 2).alpha(), 255 / (sigma * 2)) << sigma;
    }
}

// Each pixel of the smaller image is the rounded average, channel by channel, of its block.
QRgb blockAverage(const QImage& image, int left, int top, int step) {
    // The sums run in the order alpha, red, green, blue. Blocks are clamped to the image, so an
    // edge block holds fewer pixels and count follows its real size.
    int sums[4] = {}, count = 0;
    for (int y = top; y < std::min(top + step, image.height()); ++y) {
        for (int x = left; x < std::min(left + step, image.width()); ++x) {
            // Raw premultiplied values are read straight from the scan line, avoiding the
            // conversion that pixelColor applies.
            const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
            sums[0] += qAlpha(p), sums[1] += qRed(p), sums[2] += qGreen(p), sums[3] += qBlue(p);
            ++count;
        }
    }
    // Rounds to the nearest value with halves going up: a sum of 5 over 2 pixels gives (5 + 1) / 2
    // = 3.
    auto mean = [count](int sum) { return (sum + count / 2) / count; };
    return qRgba(mean(sums[1]), mean(sums[2]), mean(sums[3]), mean(sums[0]));
}

TEST(Blur, DownscalingAveragesEachBlockIncludingCutShortEdgeBlocks) {
    QImage noise(53, 37, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t seed = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            // A linear congruential step on a 32-bit unsigned value, which wraps, gives the same
            // noise on every run.
            seed = seed * 1664525 + 1013904223;
            // Alpha comes from the top byte, and each colour channel is scaled by it, so no
            // channel exceeds alpha, as premultiplied pixels require.
            const int alpha = int(seed >> 24);
            noise.setPixel(
                x, y,
                qRgba(int(seed >> 8 & 0xff) * alpha / 255, int(seed >> 16 & 0xff) * alpha / 255,
                      int(seed & 0xff) * alpha / 255, alpha));
        }
    }
    QImage white(53, 37, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);  // the largest sums: no channel may spill into the next
    struct Case {
        const char* name;
        const QImage& image;
        int step;
    };
    const Case cases[] = {{"noise", noise, 1},  {"noise", noise, 2},  {"noise", noise, 3},
                          {"noise", noise, 8},  {"noise", noise, 16}, {"white", white, 8},
                          {"white", white, 16}, {"noise", noise, 40}, {"white", white, 40}};
    for (const Case& c : cases) {
        const QImage smaller = boxDownscaled(c.image, c.step);
        // Steps above kLargestDownscaleStep are expected to work as that largest step, which the
        // cases with step 40 check.
        const int step = std::min(c.step, kLargestDownscaleStep);
        // The sizes round up, so cut-short edge blocks still get a pixel: 53 at step 8 gives (53 +
        // 7) / 8 = 7 columns, and the last of them averages only columns 48 to 52.
        ASSERT_EQ(smaller.size(), QSize((53 + step - 1) / step, (37 + step - 1) / step))
            << c.name << " " << c.step;
        for (int y = 0; y < smaller.height(); ++y) {
            for (int x = 0; x < smaller.width(); ++x) {
                ASSERT_EQ(reinterpret_cast<const QRgb*>(smaller.constScanLine(y))[x],
                          blockAverage(c.image, x * step, y * step, step))
                    << c.name << " step " << c.step << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
