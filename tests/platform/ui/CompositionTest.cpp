// Clipped pictures are composed once at device pixels and copied from then on: the copy looks as
// the drawing did, a change of picture, size, density or appearance composes it again, and the
// kept pictures stay within their budget.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/detail/Composition.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// A photo stand-in: colours running across it, different for each number, always the same
// image (one cache key) for the same number.
const QImage& photoNumber(int number) {
    static std::map<int, QImage> photos;
    QImage& photo = photos[number];
    if (photo.isNull()) {
        photo = QImage(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y,
                               qRgb((x * 3 + number * 70) % 256, (y * 5 + number * 30) % 256,
                                    ((x + y) * 2 + number * 110) % 256));
    }
    return photo;
}

// Black and white bars for the frosted pane to blur (or red and white).
Element barsBehind(bool red = false) {
    std::vector<Element> bars;
    const Color dark = red ? Color::rgb(220, 0, 0) : Color::black();
    for (int i = 0; i < 40; ++i)
        bars.push_back(Fill(i % 2 ? Color::white() : dark).frame(5, std::nullopt));
    return HStack({.spacing = 0}, bars);
}

// A photo bubble's square: the photo filling it under round corners, the whole photo fitted over
// a frosted pane under smaller corners, and a round badge with a symbol; off the pixel grid.
Element photoSquare(int number, double side, bool redBars = false) {
    const QImage& photo = photoNumber(number);
    Element square = ZStack({Image::fromQImage(photo)
                                 .resizable()
                                 .scaledToFill()
                                 .frame(side, side)
                                 .clipShape(RoundedRectangle(15)),
                             Image::fromQImage(photo)
                                 .resizable()
                                 .scaledToFit()
                                 .frame(side, side)
                                 .background(Material::ultraThin())
                                 .clipShape(RoundedRectangle(10)),
                             Image::system("photo")
                                 .resizable()
                                 .frame(30, 30)
                                 .background(Material::ultraThin())
                                 .clipShape(Circle())});
    return ZStack(Alignment::topLeading,
                  {barsBehind(redBars), square.padding(EdgeInsets{20.125, 30.5, 0, 0})});
}

class PhotoSquare : public View {
  public:
    Element body() override { return photoSquare(*number, *side, *redBars); }
    State<int> number{1};
    State<double> side{100};
    State<bool> redBars{false};
};

int largestChannelDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// The window as drawn straight to the painter, nothing composed.
QImage drawnDirectly(const TestHost& host, double scale) {
    CompositionCache& cache = CompositionCache::shared();
    const std::size_t budget = cache.budget();
    cache.setBudget(0);
    QImage image = host.snapshot(scale);
    cache.setBudget(budget);
    return image;
}

// Up to the rounding of premultiplied blending.
constexpr int kRounding = 2;

class Composition : public ::testing::Test {
  protected:
    void SetUp() override {
        CompositionCache::shared().clear();
        setAppearance(Appearance::light);
    }
    void TearDown() override {
        CompositionCache::shared().setBudget(CompositionCache::kDefaultBudget);
        CompositionCache::shared().clear();
        setAppearance(Appearance::light);
    }
};

TEST_F(Composition, CopyLooksAsTheDrawingAndIsReused) {
    struct Case {
        double scale;
        Appearance appearance;
    };
    const Case cases[] = {{1, Appearance::light},
                          {2, Appearance::light},
                          {1, Appearance::dark},
                          {1.5, Appearance::dark}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.scale << ", dark " << (c.appearance == Appearance::dark));
        setAppearance(c.appearance);
        CompositionCache::shared().clear();
        TestHost host(QSizeF(200, 160), EdgeInsets{});
        host.show<PhotoSquare>();
        const QImage composed = host.snapshot(c.scale);
        const std::size_t kept = CompositionCache::shared().count();
        EXPECT_EQ(kept, 3u) << "the filled photo, the fitted one on its pane, the badge";
        EXPECT_LE(largestChannelDifference(composed, drawnDirectly(host, c.scale)), kRounding);
        // setBudget(0) above dropped the kept pictures: compose again, then copy.
        host.snapshot(c.scale);
        const QImage copied = host.snapshot(c.scale);
        EXPECT_EQ(CompositionCache::shared().count(), kept) << "copied, not composed again";
        EXPECT_EQ(largestChannelDifference(copied, composed), 0);
        // Made again (a row scrolled back into sight), over the same pixels behind.
        host.show<PhotoSquare>();
        EXPECT_EQ(largestChannelDifference(host.snapshot(c.scale), composed), 0);
        EXPECT_EQ(CompositionCache::shared().count(), kept) << "copied, not composed again";
    }
}

// A kept picture shown after its drawing changed would show the old photo, size or colours.
TEST_F(Composition, ChangeOfWhatIsDrawnComposesAgain) {
    struct Case {
        const char* change;
        std::function<void(PhotoSquare&)> apply;
        double scaleBefore = 1, scaleAfter = 1;
    };
    // The same window at another density has other pixels but may look alike once enlarged.
    const Case cases[] = {
        {"another photo", [](PhotoSquare& square) { square.number = 2; }},
        {"another size", [](PhotoSquare& square) { square.side = 110; }},
        {"other colours behind the panes", [](PhotoSquare& square) { square.redBars = true; }},
        {"dark appearance", [](PhotoSquare&) { setAppearance(Appearance::dark); }},
        {"another density", [](PhotoSquare&) {}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        setAppearance(Appearance::light);
        CompositionCache::shared().clear();
        TestHost host(QSizeF(200, 160), EdgeInsets{});
        auto& square = host.show<PhotoSquare>();
        const QImage before = host.snapshot(c.scaleBefore);
        c.apply(square);
        host.pump();
        const QImage after = host.snapshot(c.scaleAfter);
        const QImage direct = drawnDirectly(host, c.scaleAfter);
        EXPECT_LE(largestChannelDifference(after, direct), kRounding);
        if (c.scaleBefore == c.scaleAfter) {
            EXPECT_GT(largestChannelDifference(before, direct), 40)
                << "the change shows, so a stale copy would be caught";
        }
    }
}

// Rows read ahead of the scrolling are drawn but out of sight: nothing is composed for them.
TEST_F(Composition, NothingIsComposedOutOfSight) {
    TestHost host(QSizeF(200, 160), EdgeInsets{});
    host.show([] {
        return ScrollView(VStack({.spacing = 0}, {photoSquare(1, 100).frame(200, 160),
                                                  photoSquare(2, 100).frame(200, 160)}));
    });
    host.snapshot();
    EXPECT_EQ(CompositionCache::shared().count(), 3u)
        << "the first square's three, not the second's";
}

TEST_F(Composition, KeptPicturesStayWithinTheBudget) {
    // About the pictures of two squares at this size.
    const std::size_t budget = 2 * 3 * 100 * 100 * 4;
    CompositionCache::shared().setBudget(budget);
    TestHost host(QSizeF(200, 160), EdgeInsets{});
    auto& square = host.show<PhotoSquare>();
    for (int number = 1; number <= 12; ++number) {
        square.number = number;
        host.pump();
        host.snapshot();
        EXPECT_LE(CompositionCache::shared().bytes(), budget);
    }
    EXPECT_GT(CompositionCache::shared().count(), 0u);
    EXPECT_LT(CompositionCache::shared().count(), 12u);
}

TEST_F(Composition, LeastRecentlyUsedPictureGoesFirst) {
    CompositionCache cache;
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    cache.setBudget(2 * std::size_t(picture.sizeInBytes()));
    cache.keep("a", picture);
    cache.keep("b", picture);
    EXPECT_FALSE(cache.find("a").isNull());  // now used after "b"
    cache.keep("c", picture);
    EXPECT_FALSE(cache.find("a").isNull());
    EXPECT_TRUE(cache.find("b").isNull());
    EXPECT_FALSE(cache.find("c").isNull());
    cache.setBudget(0);
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
