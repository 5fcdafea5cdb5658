#pragma once
// What kind of media a picked file is, from its MIME type (content first, then its name).

#include <string>

namespace media {

inline constexpr const char* kImageKind = "image";
inline constexpr const char* kMovieKind = "movie";

// "image" for pictures, "movie" for videos, otherwise the MIME type's name ("application/pdf").
std::string mediaKind(const std::string& path);

// The name filters of the desktop file chooser for pictures and videos.
std::string picturesAndVideosFilter();

}  // namespace media
