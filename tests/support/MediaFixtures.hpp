#pragma once
// Pictures and videos made for a test by the tools every test machine has: ImageMagick's
// `convert` and `ffmpeg`. Each returns the path it wrote (and fails the test when the tool did
// not write it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/JpegOrientation.hpp"

namespace testsupport {

inline bool runTool(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Gives a JPEG file an EXIF block holding only the orientation tag (1–8), right after its start
// marker.
inline void setJpegOrientation(const std::filesystem::path& path, int orientation) {
    ASSERT_TRUE(writeJpegOrientation(path, orientation)) << path;
}

// A picture stored `w` × `h`, its left half red and its right half blue. A JPEG may carry the
// EXIF orientation `orientation` (1 upright, 6 to be turned a quarter clockwise, …); its pixels
// are not turned.
inline std::filesystem::path makeSplitPicture(const std::filesystem::path& path, int w, int h,
                                              int orientation = 1) {
    const std::string command = "convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                                " xc:red -fill blue -draw 'rectangle " + std::to_string(w / 2) +
                                ",0 " + std::to_string(w) + "," + std::to_string(h) + "' '" +
                                path.string() + "'";
    EXPECT_TRUE(runTool(command)) << command;
    if (orientation != 1)
        setJpegOrientation(path, orientation);
    return path;
}

// A video of `seconds` seconds, `w` × `h`, H.264 in MP4: a test pattern, or one colour.
inline std::filesystem::path makeVideo(const std::filesystem::path& path, double seconds,
                                       int w = 160, int h = 120, const std::string& colour = "") {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string source = (colour.empty() ? "testsrc" : "color=c=" + colour + ":") +
                               std::string(colour.empty() ? "=" : "") +
                               "duration=" + std::to_string(seconds) + ":size=" + size + ":rate=10";
    const std::string command = "ffmpeg -y -loglevel error -f lavfi -i " + source +
                                " -pix_fmt yuv420p -c:v libx264 -f mp4 '" + path.string() + "'";
    EXPECT_TRUE(runTool(command)) << command;
    return path;
}

}  // namespace testsupport
