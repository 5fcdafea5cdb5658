#pragma once
// Facts of a video file read with FFmpeg's libavformat and libavcodec: its duration and its
// first frame, turned as the video's display matrix says. Safe on any thread.

#include <QImage>
#include <optional>
#include <string>

namespace media {

struct VideoFacts {
    double seconds = 0;  // the container's duration; NaN when unknown or beyond belief
    QImage firstFrame;   // null when no frame could be decoded
};

// Nothing when the file is not a readable video (the reason is logged). With withFrame false
// only the duration is read.
std::optional<VideoFacts> probeVideo(const std::string& path, bool withFrame = true);

}  // namespace media
