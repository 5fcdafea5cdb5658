/*
 * Checks that preview::trimVideo cuts a generated 25-frame-per-second clip down to a chosen span
 * in place, and that preview::videoDuration reads a file's length. Each case makes a clip with
 * makeVideo in the scratch folder and trims it. The result is checked against ffprobe through
 * probedSeconds and against the fixture's key-frame and shown-frame counts. A refused or failed
 * trim must return false, fill the error string and leave the file's bytes as they were. In the
 * range and refusal tests, leftovers(folder) must report nothing after each call.
 */
#include "platform/preview/VideoTrim.hpp"

#include <cmath>

#include "PreviewFixtures.hpp"
#include "support/ScratchFolder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace previewtest;

// One frame at 25 frames per second is 0.04 s, so a trimmed length may miss the asked span by up
// to this plus a millisecond.
constexpr double frame = 1.0 / 25;

class VideoTrimTest : public testsupport::ScratchFolder {};

TEST_F(VideoTrimTest, TheTrimmedVideoLastsTheChosenRangeWithinAFrame) {
    // Starts and ends between key frames (one every 12 frames), and at the very start.
    struct Case {
        double start, end;
    } cases[] = {{1.3, 2.9}, {0, 1.5}, {2.0, 4.0}};
    for (const auto& c : cases) {
        // The clip is made anew for each case because the trim rewrites the file at the same path.
        auto path = makeVideo(folder / "clip.mp4", 4);
        std::string error;
        ASSERT_TRUE(preview::trimVideo(path, c.start, c.end, &error)) << error;
        auto probed = probedSeconds(path);
        ASSERT_TRUE(probed) << "ffprobe reads the trimmed file";
        EXPECT_NEAR(*probed, c.end - c.start, frame + 1e-3) << c.start << "–" << c.end;
        auto ours = preview::videoDuration(path);
        ASSERT_TRUE(ours);
        EXPECT_NEAR(*ours, *probed, 1e-3) << "our probe agrees with ffprobe";
        EXPECT_TRUE(startsWithKeyFrame(path)) << "decodable from its first packet";
        // For 1.3–2.9 the expected count is 1.6 × 25 = 40 shown frames, give or take one.
        EXPECT_NEAR(shownFrames(path), (c.end - c.start) * 25, 1.0)
            << "the frames before the start are hidden, none after the end shown";
        EXPECT_TRUE(leftovers(folder).empty());
    }
}

TEST_F(VideoTrimTest, AnEndPastTheVideoKeepsItToTheEnd) {
    auto path = makeVideo(folder / "clip.mp4", 2);
    // The 60 s end lies past the 2-second clip, so the trim keeps everything from 1 s on, which
    // leaves 1 s.
    ASSERT_TRUE(preview::trimVideo(path, 1.0, 60.0));
    // value_or(0) turns an unreadable result into a failed comparison instead of dereferencing an
    // empty optional.
    EXPECT_NEAR(probedSeconds(path).value_or(0), 1.0, frame + 1e-3);
}

TEST_F(VideoTrimTest, ARefusedOrFailedTrimLeavesTheFileAsItWas) {
    auto video = makeVideo(folder / "clip.mp4", 2);
    auto notVideo = folder / "notes.mp4";
    writeBytes(notVideo, "this is not a video at all");
    // The cases are a start past the clip's end, an empty span, a reversed span, a negative start,
    // a NaN end, a file that is not a video, and a missing file.
    struct Case {
        fs::path path;
        double start, end;
    } cases[] = {{video, 3.0, 4.0},
                 {video, 1.0, 1.0},
                 {video, 1.5, 0.5},
                 {video, -1, 1},
                 {video, 0, std::nan("")},
                 {notVideo, 0, 1},
                 {folder / "missing.mp4", 0, 1}};
    for (const auto& c : cases) {
        // A missing file has no bytes to keep, so before stays empty and the byte check below is
        // skipped for it.
        std::string before = fs::exists(c.path) ? bytesOf(c.path) : "";
        std::string error;
        EXPECT_FALSE(preview::trimVideo(c.path, c.start, c.end, &error))
            << c.path << " " << c.start << "–" << c.end;
        EXPECT_FALSE(error.empty());
        if (fs::exists(c.path)) {
            EXPECT_EQ(bytesOf(c.path), before);
        }
        EXPECT_TRUE(leftovers(folder).empty());
    }
}

TEST_F(VideoTrimTest, TheLengthOfAFileThatIsNoVideoIsUnknown) {
    writeBytes(folder / "notes.txt", "hello");
    previewtest::makePicture(folder / "still.png", 4, 4);
    EXPECT_FALSE(preview::videoDuration(folder / "notes.txt"));
    EXPECT_FALSE(preview::videoDuration(folder / "still.png"));
    // makeVideo returns the path it wrote, so the 3-second clip is measured directly, allowing two
    // frames (0.08 s) of slack.
    EXPECT_NEAR(preview::videoDuration(makeVideo(folder / "clip.mp4", 3)).value_or(0), 3.0,
                frame * 2);
}

}  // namespace
