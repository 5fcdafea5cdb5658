/*
 * Tests media helpers on files made in a scratch folder: checking that a name stays a plain entry
 * inside a folder, media kinds and the picker filter, decoding pictures upright and scaled down,
 * probing videos for duration and first frame, and copying files. Inputs come from support helpers
 * and from image tools run through runTool, so each test builds exactly the files it needs.
 * Picture checks compare colours per region with loose thresholds, because JPEG encoding shifts
 * colours.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImageReader>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/media/FileCopy.hpp"
#include "platform/media/MediaFolder.hpp"
#include "platform/media/MediaKind.hpp"
#include "platform/media/PictureDecoder.hpp"
#include "platform/media/VideoProbe.hpp"
#include "support/MediaFixtures.hpp"
#include "support/ScratchFolder.hpp"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any existing contents of the file with the given bytes.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Loose thresholds, so JPEG's colour shifts still count as red or blue.
bool isRed(QColor c) {
    return c.red() > 180 && c.blue() < 80;
}
bool isBlue(QColor c) {
    return c.blue() > 180 && c.red() < 80;
}

class MediaFolderTest : public testsupport::ScratchFolder {};

TEST_F(MediaFolderTest, AcceptsOnlyPlainNamesThatStayInsideTheFolder) {
    const fs::path memoFolder = folder / "memo";
    fs::create_directories(memoFolder);
    writeAll(folder / "outside.jpg", "secret");
    // Both an absolute link and a relative link point outside the memo folder; inner-link points
    // to a file inside it.
    fs::create_symlink(folder / "outside.jpg", memoFolder / "link.jpg");
    fs::create_symlink("../outside.jpg", memoFolder / "relative-link.jpg");
    writeAll(memoFolder / "inside.jpg", "mine");
    fs::create_symlink("inside.jpg", memoFolder / "inner-link.jpg");
    struct Case {
        std::string name;
        bool accepted;
    };
    // Names are accepted only if they are a single entry whose target stays inside the folder; the
    // name need not exist yet, and a name with an embedded NUL is refused.
    const Case cases[] = {{"inside.jpg", true},
                          {"not-yet-there.mov", true},
                          {"inner-link.jpg", true},
                          {"", false},
                          {".", false},
                          {"..", false},
                          {"../outside.jpg", false},
                          {"sub/inside.jpg", false},
                          {"/etc/passwd", false},
                          {"link.jpg", false},
                          {"relative-link.jpg", false},
                          {std::string("a\0b", 3), false}};
    for (const Case& c : cases) {
        auto path = media::fileInFolder(memoFolder.string(), c.name);
        EXPECT_EQ(path.has_value(), c.accepted) << "name: " << c.name;
        if (path) {
            // An accepted name always resolves to a direct child of the folder.
            EXPECT_EQ(path->parent_path(), memoFolder);
        }
    }
    // An empty folder path accepts nothing.
    EXPECT_FALSE(media::fileInFolder("", "inside.jpg"));
}

class MediaFilesTest : public testsupport::ScratchFolder {};

TEST_F(MediaFilesTest, KindComesFromTheMimeType) {
    const fs::path picture = testsupport::makeSplitPicture(folder / "p.jpg", 8, 8);
    const fs::path video = testsupport::makeVideo(folder / "v.mp4", 0.5);
    writeAll(folder / "notes.txt", "hello");
    writeAll(folder / "paper.pdf", "%PDF-1.4\n");
    // Pictures map to "image" and videos to "movie"; any other file keeps its MIME type.
    EXPECT_EQ(media::mediaKind(picture.string()), "image");
    EXPECT_EQ(media::mediaKind(video.string()), "movie");
    EXPECT_EQ(media::mediaKind((folder / "notes.txt").string()), "text/plain");
    EXPECT_EQ(media::mediaKind((folder / "paper.pdf").string()), "application/pdf");
    EXPECT_NE(media::picturesAndVideosFilter().find("*.jpg"), std::string::npos);
    EXPECT_NE(media::picturesAndVideosFilter().find("*.mp4"), std::string::npos);
}

TEST_F(MediaFilesTest, PicturesAreDecodedRightWayUpAndScaledDown) {
    // Stored 40 × 20, left red and right blue; turned a quarter clockwise for showing, the red
    // half is on top.
    const fs::path turned = testsupport::makeSplitPicture(folder / "turned.jpg", 40, 20, 6);
    // A limit of 0 leaves the picture at full size, so only the turn applies.
    QImage picture = media::decodePicture(turned.string(), 0);
    ASSERT_EQ(picture.size(), QSize(20, 40));
    EXPECT_TRUE(isRed(picture.pixelColor(10, 5)));
    EXPECT_TRUE(isBlue(picture.pixelColor(10, 35)));

    const fs::path big = testsupport::makeSplitPicture(folder / "big.jpg", 1200, 800);
    // A JPEG shrinks by halving steps to the smallest size no smaller than the limit: 300 gives a
    // quarter and 500 gives a half.
    EXPECT_EQ(media::decodePicture(big.string(), 300).size(), QSize(300, 200));  // a quarter
    EXPECT_EQ(media::decodePicture(big.string(), 500).size(), QSize(600, 400));  // a half
    const fs::path png = testsupport::makeSplitPicture(folder / "big.png", 1200, 800);
    // A PNG is scaled to the exact limit on its longer side: 800 * 500 / 1200 comes out at 333.
    EXPECT_EQ(media::decodePicture(png.string(), 500).size(), QSize(500, 333));
    EXPECT_EQ(media::decodePicture(big.string(), 5000).size(), QSize(1200, 800));  // not enlarged
    // Missing or unreadable files give a null image.
    EXPECT_TRUE(media::decodePicture((folder / "missing.jpg").string(), 100).isNull());
    writeAll(folder / "broken.jpg", "not a picture");
    EXPECT_TRUE(media::decodePicture((folder / "broken.jpg").string(), 100).isNull());
}

// A scaled-down decode turns every EXIF orientation as Qt's reader turns the whole picture, and
// pictures in colours the fast decoder refuses still come out (through Qt's reader).
TEST_F(MediaFilesTest, ScaledDownJpegsAreTurnedAsQtTurnsThemWhole) {
    const fs::path quarters = folder / "quarters.jpg";
    // Draws four 160×80 quarters, red, lime, blue and yellow, so each corner shows where the turn
    // moved it.
    const std::string draw =
        "convert -size 320x160 xc:red -fill lime -draw 'rectangle 160,0 320,80' "
        "-fill blue -draw 'rectangle 0,80 160,160' -fill yellow "
        "-draw 'rectangle 160,80 320,160' ";
    ASSERT_TRUE(testsupport::runTool(draw + "'" + quarters.string() + "'"));
    const fs::path cmyk = folder / "cmyk.jpg";
    // The same picture, stored in CMYK.
    ASSERT_TRUE(testsupport::runTool(draw + "-colorspace CMYK '" + cmyk.string() + "'"));
    // Tries all eight EXIF orientations, leaving 1 untagged.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const fs::path& source : {quarters, cmyk}) {
            const fs::path path =
                folder / ("o" + std::to_string(orientation) + "-" + source.filename().string());
            fs::copy_file(source, path);
            if (orientation != 1)
                testsupport::setJpegOrientation(path, orientation);
            QImageReader reader(QString::fromStdString(path.string()));
            reader.setAutoTransform(true);
            const QImage whole = reader.read();
            // A limit of 80 against a 320-pixel side gives a quarter-size decode.
            const QImage quarter = media::decodePicture(path.string(), 80);
            ASSERT_EQ(quarter.size() * 4, whole.size()) << path;
            // Negative coordinates wrap to the far edge, so -2 means two pixels in from the right
            // or bottom.
            for (QPoint corner : {QPoint(1, 1), QPoint(1, -2), QPoint(-2, 1), QPoint(-2, -2)}) {
                auto at = [&](const QImage& p) {
                    return p.pixelColor((corner.x() + p.width()) % p.width(),
                                        (corner.y() + p.height()) % p.height());
                };
                const QColor expected = at(whole), seen = at(quarter);
                // A wide tolerance of 40 allows for scaling and JPEG drift while still telling the
                // four colours apart.
                EXPECT_NEAR(seen.red(), expected.red(), 40) << path << " at " << corner.x();
                EXPECT_NEAR(seen.green(), expected.green(), 40) << path << " at " << corner.x();
                EXPECT_NEAR(seen.blue(), expected.blue(), 40) << path << " at " << corner.x();
            }
        }
    }
}

TEST_F(MediaFilesTest, VideoFactsGiveTheDurationAndTheFirstFrame) {
    // A 2-second green video, 160×120.
    const fs::path video = testsupport::makeVideo(folder / "v.mp4", 2, 160, 120, "green");
    auto facts = media::probeVideo(video.string());
    ASSERT_TRUE(facts);
    EXPECT_NEAR(facts->seconds, 2.0, 0.15);
    ASSERT_EQ(facts->firstFrame.size(), QSize(160, 120));
    QColor middle = facts->firstFrame.pixelColor(80, 60);
    EXPECT_GT(middle.green(), 100);
    EXPECT_LT(middle.red(), 60);

    // Passing false skips decoding the first frame.
    auto durationOnly = media::probeVideo(video.string(), false);
    ASSERT_TRUE(durationOnly);
    EXPECT_TRUE(durationOnly->firstFrame.isNull());

    // A file of 4096 'x' bytes with an .mp4 name is not a video.
    writeAll(folder / "fake.mp4", std::string(4096, 'x'));
    EXPECT_FALSE(media::probeVideo((folder / "fake.mp4").string()));
    EXPECT_FALSE(media::probeVideo((folder / "missing.mp4").string()));
}

// Rewrites the movie header of an MP4 so that it claims `duration` units of `timescale` a second.
void claimMovieDuration(const fs::path& video, std::uint32_t timescale, std::uint32_t duration) {
    std::string bytes = readAll(video);
    const auto header = bytes.find("mvhd");
    ASSERT_NE(header, std::string::npos);
    ASSERT_EQ(bytes[header + 4], 0) << "a version 0 header, of 32-bit fields";
    for (int i = 0; i < 4; ++i) {
        // Writes both fields big-endian, with the most significant byte first.
        bytes[header + 16 + i] = char(timescale >> (24 - 8 * i));
        bytes[header + 20 + i] = char(duration >> (24 - 8 * i));
    }
    writeAll(video, bytes);
}

TEST_F(MediaFilesTest, ADurationBeyondBeliefIsUnknown) {
    const fs::path video = testsupport::makeVideo(folder / "v.mp4", 1, 160, 120, "green");
    // A duration of 2^32 − 1 seconds is reported as NaN, while the first frame still decodes.
    claimMovieDuration(video, 1, 0xFFFFFFFFu);  // 4,294,967,295 seconds
    auto facts = media::probeVideo(video.string());
    ASSERT_TRUE(facts);
    EXPECT_TRUE(std::isnan(facts->seconds)) << facts->seconds;
    EXPECT_FALSE(facts->firstFrame.isNull());

    // Three hours is accepted to within a second.
    claimMovieDuration(video, 1, 3 * 3600);  // a long recording is believed
    EXPECT_NEAR(media::probeVideo(video.string(), false)->seconds, 3 * 3600, 1);
}

TEST_F(MediaFilesTest, CopiesWholeAndNeverReplacesATarget) {
    // A size just over 3 MiB that is not a round number, filled with a pattern that repeats every
    // 251 bytes, so a chunk that is lost or repeated shows up.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 % 251);
    writeAll(folder / "source.bin", bytes);
    ASSERT_TRUE(media::copyFile((folder / "source.bin").string(), (folder / "copy.bin").string()));
    EXPECT_EQ(readAll(folder / "copy.bin"), bytes);

    // An existing target makes the copy fail with a message and is left as it was.
    writeAll(folder / "kept.bin", "older");
    std::string error;
    EXPECT_FALSE(
        media::copyFile((folder / "source.bin").string(), (folder / "kept.bin").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readAll(folder / "kept.bin"), "older");

    // A missing source, or a folder given as the source, fails.
    EXPECT_FALSE(media::copyFile((folder / "missing").string(), (folder / "x.bin").string()));
    EXPECT_FALSE(media::copyFile(folder.string(), (folder / "y.bin").string()));  // a folder
    // Nothing half-written is left behind.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tallowmark-"), std::string::npos);
}

}  // namespace
