#include "platform/media/Workers.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <QThreadPool>
#include <cerrno>
#include <vector>

namespace {

TEST(MediaWorkers, BackgroundWorkYieldsToTheMainThread) {
    auto niceOfThisThread = [] {
        errno = 0;
        return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    };
    const int mainNice = niceOfThisThread();
    for (QThreadPool* pool : {&media::decodeWorkers(), &media::copyWorkers()}) {
        std::vector<int> seen(4, mainNice);
        for (int& nice : seen)  // a pool thread keeps its priority from one job to the next
            media::startInBackground(*pool,
                                     [&nice, niceOfThisThread] { nice = niceOfThisThread(); });
        media::waitForWorkersForTests();
        for (int nice : seen)
            EXPECT_GT(nice, mainNice);
    }
    EXPECT_EQ(niceOfThisThread(), mainNice);
}

}  // namespace
