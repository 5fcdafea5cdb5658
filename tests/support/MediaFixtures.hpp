#pragma once
// Pictures and videos made for a test by the tools every test machine has: ImageMagick's
// `convert` and `ffmpeg`. Each returns the path it wrote (and fails the test when the tool did
// not write it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

inline bool runTool(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A picture stored `w` × `h`, its left half red and its right half blue, with the EXIF
// orientation `orientation` ("TopLeft", "RightTop", …; the pixels are not turned).
inline std::filesystem::path makeSplitPicture(const std::filesystem::path& path, int w, int h,
                                              const std::string& orientation = "TopLeft") {
    const std::string command = "convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                                " xc:red -fill blue -draw 'rectangle " + std::to_string(w / 2) +
                                ",0 " + std::to_string(w) + "," + std::to_string(h) + "' -orient " +
                                orientation + " '" + path.string() + "'";
    EXPECT_TRUE(runTool(command)) << command;
    return path;
}

// A test-pattern video of `seconds` seconds, `w` × `h`, H.264 in the container the name says.
inline std::filesystem::path makeVideo(const std::filesystem::path& path, double seconds,
                                       int w = 160, int h = 120, const std::string& colour = "") {
    const std::string source =
        colour.empty() ? "testsrc=duration=" + std::to_string(seconds) +
                             ":size=" + std::to_string(w) + "x" + std::to_string(h) + ":rate=10"
                       : "color=c=" + colour + ":duration=" + std::to_string(seconds) +
                             ":size=" + std::to_string(w) + "x" + std::to_string(h) + ":rate=10";
    const std::string command = "ffmpeg -y -loglevel error -f lavfi -i " + source +
                                " -pix_fmt yuv420p -c:v libx264 -f mp4 '" + path.string() + "'";
    EXPECT_TRUE(runTool(command)) << command;
    return path;
}

}  // namespace testsupport
