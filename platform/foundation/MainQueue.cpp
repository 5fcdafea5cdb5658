#include "platform/foundation/MainQueue.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/foundation/Clock.hpp"

namespace foundation {

namespace {

// Blocks ordered by the monotonic time they come due, then by the order they were queued, so
// that blocks queued for "now" keep FIFO order and delayed ones slot in when their time comes.
using Key = std::pair<double, MainQueue::Ticket>;

struct Scheduler {
    std::mutex mutex;
    std::map<Key, MainQueue::Block> blocks;
    std::map<MainQueue::Ticket, Key> keysByTicket;
    MainQueue::Ticket nextTicket = 1;
    std::atomic<bool> wakePosted{false};
};

Scheduler& scheduler() {
    static auto* instance = new Scheduler;  // lives as long as the process; blocks may outlive main
    return *instance;
}

const std::thread::id startupThread = std::this_thread::get_id();

QPointer<QTimer>& wakeTimer() {
    static QPointer<QTimer> timer;
    return timer;
}

void armWakeTimer();
void runOneTurn();

QTimer* ensureWakeTimer() {
    auto* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto& timer = wakeTimer();
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] {
            runOneTurn();
            armWakeTimer();
        });
    }
    return timer;
}

// Main thread: sets the Qt timer to the next due time. Under the manual clock only blocks due now
// wake the loop; later ones wait for the test to advance the clock and pump.
void armWakeTimer() {
    scheduler().wakePosted = false;
    QTimer* timer = ensureWakeTimer();
    if (!timer)
        return;
    double wait = MainQueue::secondsUntilNextDue();
    if (wait < 0 || (wait > 0 && Clock::isManual())) {
        timer->stop();
        return;
    }
    int ms = static_cast<int>(std::ceil(std::min(wait, 86400.0) * 1000.0));
    if (!timer->isActive() || timer->remainingTime() > ms)
        timer->start(ms);
}

void wakeMainLoop() {
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    if (MainQueue::isMainThread()) {
        armWakeTimer();
        return;
    }
    if (scheduler().wakePosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        app, [] { armWakeTimer(); }, Qt::QueuedConnection);
}

// Takes the first due block queued before `limit` (a ticket number).
bool takeDueBlock(MainQueue::Block& out, MainQueue::Ticket limit) {
    auto& s = scheduler();
    std::lock_guard lock(s.mutex);
    if (s.blocks.empty())
        return false;
    auto first = s.blocks.begin();
    if (first->first.first > Clock::monotonic() || first->first.second >= limit)
        return false;
    out = std::move(first->second);
    s.keysByTicket.erase(first->first.second);
    s.blocks.erase(first);
    return true;
}

int runDue(MainQueue::Ticket limit) {
    int count = 0;
    MainQueue::Block block;
    while (takeDueBlock(block, limit)) {
        auto running = std::move(block);
        block = nullptr;
        running();
        ++count;
    }
    return count;
}

// One turn of the event loop runs what was due when it began; blocks queued meanwhile wait for
// the next turn, so that a block queueing another cannot keep the loop from drawing or reading
// input.
void runOneTurn() {
    MainQueue::Ticket limit;
    {
        auto& s = scheduler();
        std::lock_guard lock(s.mutex);
        limit = s.nextTicket;
    }
    runDue(limit);
}

}  // namespace

MainQueue::Ticket MainQueue::schedule(double seconds, Block block) {
    auto& s = scheduler();
    Ticket ticket;
    {
        std::lock_guard lock(s.mutex);
        ticket = s.nextTicket++;
        double delay = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
        Key key{Clock::monotonic() + delay, ticket};
        s.blocks.emplace(key, std::move(block));
        s.keysByTicket.emplace(ticket, key);
    }
    wakeMainLoop();
    return ticket;
}

void MainQueue::cancel(Ticket ticket) {
    auto& s = scheduler();
    std::lock_guard lock(s.mutex);
    auto it = s.keysByTicket.find(ticket);
    if (it == s.keysByTicket.end())
        return;
    s.blocks.erase(it->second);
    s.keysByTicket.erase(it);
}

void MainQueue::async(Block block) {
    schedule(0, std::move(block));
}

void MainQueue::asyncAfter(double seconds, Block block) {
    schedule(seconds, std::move(block));
}

int MainQueue::runPending() {
    return runDue(std::numeric_limits<Ticket>::max());
}

bool MainQueue::isMainThread() {
    if (auto* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == startupThread;
}

double MainQueue::secondsUntilNextDue() {
    auto& s = scheduler();
    std::lock_guard lock(s.mutex);
    if (s.blocks.empty())
        return -1;
    return std::max(0.0, s.blocks.begin()->first.first - Clock::monotonic());
}

void MainQueue::discardAllForTests() {
    auto& s = scheduler();
    std::map<Key, Block> dropped;
    {
        std::lock_guard lock(s.mutex);
        dropped.swap(s.blocks);
        s.keysByTicket.clear();
    }
}

}  // namespace foundation
