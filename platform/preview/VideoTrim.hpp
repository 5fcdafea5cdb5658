#pragma once
// Video length and trimming with FFmpeg's libraries. Trimming copies the streams without
// decoding them (fast, no loss of quality): packets from the key frame at or before the start up
// to the end are copied and their times shifted so that the start becomes zero; in MP4 and
// QuickTime files the frames before the start are hidden by an edit list, so the trimmed video
// plays from the chosen frame. Formats without edit lists start at that key frame instead.
// The result replaces the file atomically; any failure leaves the old file as it was.
// Both may take a while on a long video: call them off the main thread.

#include <filesystem>
#include <optional>
#include <string>

namespace preview {

// Seconds, or nothing when the file is not a video the libraries can read.
std::optional<double> videoDuration(const std::filesystem::path& path,
                                    std::string* error = nullptr);

// Keeps the part of the video at `path` between `start` and `end` seconds (clamped to its
// length) and writes it over the file.
bool trimVideo(const std::filesystem::path& path, double start, double end,
               std::string* error = nullptr);

}  // namespace preview
