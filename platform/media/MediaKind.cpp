/*
 * Sorts a picked file into image, movie or its MIME type's name using Qt's MIME database, and
 * builds the chooser's filter, once, from the glob patterns of every image and video type.
 */
#include "platform/media/MediaKind.hpp"

#include <QMimeDatabase>
#include <QStringList>

namespace media {

std::string mediaKind(const std::string& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
    if (type.name().startsWith("image/"))
        return kImageKind;
    if (type.name().startsWith("video/"))
        return kMovieKind;
    return type.name().toStdString();
}

namespace {

std::string makePicturesAndVideosFilter() {
    QStringList patterns;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        if (type.name().startsWith("image/") || type.name().startsWith("video/"))
            patterns << type.globPatterns();
    }
    // Different types can list the same pattern; sorting keeps the filter text the same from run
    // to run.
    patterns.removeDuplicates();
    patterns.sort();
    return "Pictures and videos (" + patterns.join(' ').toStdString() + ")";
}

}  // namespace

// Made once: the MIME database reads every type's description from disk to answer.
std::string picturesAndVideosFilter() {
    static const std::string filter = makePicturesAndVideosFilter();
    return filter;
}

}  // namespace media
