/*
 * Drives the read-ahead through one process-wide state guarded by one mutex, with every change
 * broadcast on one condition variable. The reader thread loads fontconfig, marks the configuration
 * read, then waits for applicationReady or finish; only the first leads it to fill Qt's family
 * list before it marks itself done.
 */
#include "platform/ui/drawing/FontConfiguration.hpp"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ui {

namespace {

enum class FontReadStep { reading, configurationRead, done };

struct FontReadAhead {
    std::mutex mutex;
    std::condition_variable changed;
    // Starting at done lets awaitFontConfiguration return at once when no reader was ever started.
    FontReadStep step = FontReadStep::done;
    bool applicationReady = false;
    bool cancelled = false;
    std::thread reader;
};

FontReadAhead& fontReadAhead() {
    static FontReadAhead state;
    return state;
}

void readFonts(FontReadAhead& state) {
    // The configuration loaded here becomes the process's current one, which Qt then uses.
    FcInit();
    std::unique_lock lock(state.mutex);
    state.step = FontReadStep::configurationRead;
    state.changed.notify_all();
    state.changed.wait(lock, [&] { return state.applicationReady || state.cancelled; });
    // A finish that comes before applicationReady skips Qt's database entirely.
    if (state.applicationReady && !state.cancelled) {
        // The lock is dropped while Qt reads, so applicationReady, finish and waiting fonts are
        // not held up.
        lock.unlock();
        QFontDatabase::families();
        lock.lock();
    }
    state.step = FontReadStep::done;
    state.changed.notify_all();
}

}  // namespace

FontConfigurationAhead::FontConfigurationAhead() {
    FontReadAhead& state = fontReadAhead();
    std::lock_guard lock(state.mutex);
    // While a reader thread is still joinable, a further object starts nothing.
    if (state.reader.joinable())
        return;
    state.step = FontReadStep::reading;
    state.applicationReady = false;
    state.cancelled = false;
    // The lambda captures the state by reference; that state is a function-local static and
    // outlives the thread.
    state.reader = std::thread([&state] { readFonts(state); });
}

FontConfigurationAhead::~FontConfigurationAhead() {
    finish();
}

void FontConfigurationAhead::finish() {
    FontReadAhead& state = fontReadAhead();
    {
        std::lock_guard lock(state.mutex);
        state.cancelled = true;
        state.changed.notify_all();
    }
    if (state.reader.joinable())
        state.reader.join();
}

void FontConfigurationAhead::applicationReady() {
    FontReadAhead& state = fontReadAhead();
    std::lock_guard lock(state.mutex);
    state.applicationReady = true;
    state.changed.notify_all();
}

void awaitFontConfiguration() {
    FontReadAhead& state = fontReadAhead();
    std::unique_lock lock(state.mutex);
    // Waits only through the reading step; configurationRead is enough, since Qt's database has
    // its own lock.
    state.changed.wait(lock, [&] { return state.step != FontReadStep::reading; });
}

}  // namespace ui
