#include "platform/media/Workers.hpp"

#include <QThreadPool>

namespace media {

QThreadPool& decodeWorkers() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

QThreadPool& copyWorkers() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

void waitForWorkersForTests() {
    copyWorkers().waitForDone();
    decodeWorkers().waitForDone();
}

}  // namespace media
