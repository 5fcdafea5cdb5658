// The asset catalogue: named colours for light and dark, pictures by name (template pictures
// tinted by the foreground colour), and what a missing name does.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "platform/ui/testing/TestHost.hpp"
#include "platform/ui/ui.hpp"

using namespace ui;

namespace {

// A 20 by 10 black rectangle. The same bytes are saved as a plain picture and as a template one,
// so any difference in how the two draw comes from the template name alone. Its 2:1 ratio is what
// the fit case checks.
const char* square =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10"><rect width="20" height="10" fill="#000000"/></svg>)";

// Each test gets a fresh temporary catalogue root. TearDown points the catalogue back at
// ":/assets" and switches to the light appearance, so no test leaks its root or appearance into
// the next.
class AssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("images");
        // The three entries cover the colour cases. Ink has both appearances, Glass has only a
        // light value with a trailing alpha byte, and Broken has a value that does not parse and
        // must read as absent.
        write("colors.json", R"({"Ink": {"light": "#102030", "dark": "#F0E0D0"},
                                 "Glass": {"light": "#11223380"},
                                 "Broken": {"light": "nonsense"}})");
        write("images/Plain.svg", square);
        // Looked up as "Tinted" in the tests below, which expect it tinted, while Plain.svg with
        // the same drawing keeps its own black.
        write("images/Tinted.template.svg", square);
        // Every lookup in these tests reads from this temporary directory until TearDown resets
        // the root.
        Assets::setRoot(dir.path().toStdString());
    }
    void TearDown() override {
        Assets::setRoot(":/assets");
        // The appearance is global, so a test that switched to dark would otherwise change the
        // colours of the next one.
        setAppearance(Appearance::light);
    }
    void write(const QString& name, const char* content) {
        QFile file(dir.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTemporaryDir dir;
};

TEST_F(AssetsTest, NamedColoursFollowTheAppearance) {
    EXPECT_EQ(Color::named("Ink").resolve(), QColor("#102030"));
    setAppearance(Appearance::dark);
    EXPECT_EQ(Color::named("Ink").resolve(), QColor("#F0E0D0"));
    // "#11223380" is read as red, green, blue, then alpha: red 0x11 and alpha 0x80, as the light
    // value reused in dark.
    EXPECT_EQ(Color::named("Glass").resolve().alpha(), 0x80) << "light only: used in dark too";
    EXPECT_EQ(Color::named("Glass").resolve().red(), 0x11);
}

TEST_F(AssetsTest, MissingOrBrokenColoursAreAbsentAndDrawClear) {
    // Assets::color reports absence through the optional, for a value that does not parse and for
    // a name not in the file. Color::named turns that absence into a colour with alpha 0.
    EXPECT_FALSE(Assets::color("Broken", Appearance::light).has_value());
    EXPECT_FALSE(Assets::color("Nope", Appearance::light).has_value());
    EXPECT_EQ(Color::named("Nope").resolve().alpha(), 0);
}

TEST_F(AssetsTest, PicturesTakeTheirOwnSizeOrTheProposalWhenResizable) {
    TestHost host(QSizeF(200, 200), EdgeInsets{});
    host.show([] {
        return VStack(
            {Image("Plain"), Image("Plain").resizable().frame(40, 40),
             Image("Plain").resizable().scaledToFit().frame(40, 40).accessibilityIdentifier("fit"),
             Image("Missing")});
    });
    // byPicture matches on the picture name, so only the three Plain images are found, in stack
    // order. Missing is checked on its own below.
    auto pictures = host.findAll(byPicture("Plain"));
    ASSERT_EQ(pictures.size(), 3u);
    // Not resizable, so it keeps the rectangle's own 20 by 10 even though 200 by 200 is on offer.
    EXPECT_EQ(pictures[0]->frame().size(), QSizeF(20, 10));
    EXPECT_EQ(pictures[1]->frame().size(), QSizeF(40, 40));
    // Fitting 20 by 10 into 40 by 40: width is the limit, 40 / 20 = 2, so height becomes 10 * 2 =
    // 20.
    EXPECT_EQ(pictures[2]->frame().size(), QSizeF(40, 20)) << "fit keeps the 2:1 ratio";
    // A name with no file still yields an element that byPicture can find, laid out at zero size.
    EXPECT_EQ(host.frame(byPicture("Missing"))->size(), QSizeF(0, 0));
}

TEST_F(AssetsTest, TemplatePicturesDrawInTheForegroundColour) {
    TestHost host(QSizeF(100, 100), EdgeInsets{});
    host.show([] {
        // Zero spacing puts the two side by side. Both ask for red, and only the template picture
        // may take it.
        return HStack({.spacing = 0}, {Image("Tinted").foregroundColor(Color::rgb(255, 0, 0)),
                                       Image("Plain").foregroundColor(Color::rgb(255, 0, 0))});
    });
    QImage image = host.snapshot();
    QPointF tinted = host.frame(byPicture("Tinted"))->center();
    QPointF plain = host.frame(byPicture("Plain"))->center();
    // The rectangle fills its whole picture, so the centre pixel shows the drawn colour and not
    // the white window.
    EXPECT_EQ(image.pixelColor(tinted.toPoint()), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(plain.toPoint()), QColor(0, 0, 0));
}

TEST_F(AssetsTest, FilePicturesAreDecodedOnceUntilTheFileChanges) {
    QString path = dir.path() + "/photo.png";
    QImage red(8, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(path));
    auto first = Assets::file(path.toStdString());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSizeF(8, 4));
    // The same pointer back shows the second call reused the first decode instead of reading the
    // file again.
    EXPECT_EQ(Assets::file(path.toStdString()), first);
    QImage bigger(16, 4, QImage::Format_RGB32);
    bigger.fill(Qt::blue);
    ASSERT_TRUE(bigger.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pushing the time 5 seconds ahead makes the modification time differ from the first save's,
    // even when both saves land within the file system's time resolution.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                 QFileDevice::FileModificationTime));
    file.close();
    auto second = Assets::file(path.toStdString());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), QSizeF(16, 4));
    // A path with no file gives an empty result, not an error.
    EXPECT_FALSE(Assets::file((dir.path() + "/missing.jpg").toStdString()));
}

// A picture laid out at a fraction of a pixel is copied whole from its render at its size in
// pixels: resampling it would grey its edges (and, for a large one, run on Qt's thread pool).
TEST_F(AssetsTest, PicturesAtAFractionOfAPixelKeepHardEdges) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        TestHost host(QSizeF(100, 60), EdgeInsets{});
        host.show([] {
            // Both the size and the offset fall off the pixel grid, so the picture's edges land
            // between device pixels at 1x and at 2x.
            return VStack({Image("Plain")
                               .resizable()
                               .frame(40.4, 20.2)
                               .padding(EdgeInsets{
                                   .top = 3.3, .leading = 5.6, .bottom = 0, .trailing = 0})})
                .frame(100, 60, Alignment::topLeading)
                .background(Color::rgb(255, 255, 255));
        });
        QImage image = host.snapshot(scale);
        int black = 0, other = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QRgb pixel = image.pixel(x, y);
                if (pixel == qRgb(0, 0, 0))
                    ++black;
                else if (pixel != qRgb(255, 255, 255))
                    ++other;
            }
        }
        EXPECT_EQ(other, 0) << "no pixel between the picture and the background";
        // At scale 1: lround(40.4) = 40 times lround(20.2) = 20 gives 800 black pixels. At scale
        // 2: lround(80.8) = 81 times lround(40.4) = 40 gives 3240.
        EXPECT_EQ(black, int(std::lround(40.4 * scale) * std::lround(20.2 * scale)));
    }
}

}  // namespace
