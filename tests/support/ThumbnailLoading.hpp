#pragma once
// A picture asked of a thumbnail cache as a bubble asks, with the workers and the main queue
// run until it has arrived.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "platform/foundation/MainQueue.hpp"
#include "platform/media/ThumbnailCache.hpp"
#include "platform/media/Workers.hpp"

namespace testsupport {

inline QImage loadNow(media::ThumbnailCache& cache, const std::filesystem::path& path, int side) {
    QImage result;
    bool arrived = false;
    cache.load(path.string(), side, [&](const QImage& picture) {
        result = picture;
        arrived = true;
    });
    media::waitForWorkersForTests();
    foundation::MainQueue::runPending();
    EXPECT_TRUE(arrived);
    return result;
}

}  // namespace testsupport
