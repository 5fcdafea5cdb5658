// Which files of a memo go to the cloud, and under which names.

#include "Tallowmark/model/CloudUpload.hpp"

#include <gtest/gtest.h>

namespace {

using tallowmark::CloudUpload;
using tallowmark::MemoItem;

// One memo is reused for every case, so its id is the same throughout. Each expected list gives
// the upload paths in order, a video before its still image. An empty list means nothing of the
// memo is uploaded.
TEST(CloudUpload, MediaPathsFollowTheKindAndRefuseNamesThatAreNotPlain) {
    MemoItem memo;
    auto id = memo.id.uuidString();
    struct Case {
        std::string type;
        std::string fileName;
        std::vector<std::string> image;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"2", id + ".jpg", {id + ".jpg"}, {"Images/" + id + "/" + id + ".jpg"}},
        {"6", id + ".jpg", {id + ".jpg"}, {"Images/" + id + "/" + id + ".jpg"}},
        {"4",
         id + ".mov",
         {id + ".jpg"},
         {"Images/" + id + "/" + id + ".mov", "Images/" + id + "/" + id + ".jpg"}},
        {"4", id + ".mov", {""}, {"Images/" + id + "/" + id + ".mov"}},
        {"3",
         "/home/someone/AudioFiles/2024-05-06 13:45:10.mp3",
         {""},
         {"AudioFiles/2024-05-06 13:45:10.mp3"}},
        {"5", id + ".pdf", {""}, {"Files/" + id + ".pdf"}},
        {"1", "hello", {""}, {}},
        {"7", "", {""}, {}},
        {"2", "../../outside.jpg", {""}, {}},
        {"5", "sub/report.pdf", {""}, {}},
        {"4", id + ".mov", {"../thumb.jpg"}, {"Images/" + id + "/" + id + ".mov"}},
        {"6", "..", {".."}, {}},
        {"3", "/home/someone/AudioFiles/..", {""}, {}},
        {"2", "", {""}, {}},
        {"2", "a\x1B[2Jb.jpg", {""}, {}},
        {"5", "report\n.pdf", {""}, {}},
        {"3", "/home/someone/AudioFiles/\x7F.mp3", {""}, {}},
    };
    // A full audio path comes out as AudioFiles/ plus its file name. Names that are empty, contain
    // "..", a slash, a newline or other control characters give no path. A bad still-image name
    // drops only that image, as the "../thumb.jpg" case shows.
    for (const auto& c : cases) {
        memo.type = c.type;
        memo.fileName = c.fileName;
        memo.image = c.image;
        EXPECT_EQ(CloudUpload::mediaPaths(memo), c.expected) << c.type << " " << c.fileName;
    }
}

}  // namespace
