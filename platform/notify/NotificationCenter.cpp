/*
 * Keeps pending notification requests in memory, indexed by identifier and by due time, backed by
 * a RequestStore that is loaded on first use. One main-queue timer is armed for the earliest due
 * time. When it fires, every due entry is offered to the delegate's willPresent (or shown as
 * banner and sound without one), and repeating requests are moved on to their next time while
 * others are dropped. Revisions order adds against withdrawals, so a store answer to an add that
 * arrives after a later removal cannot bring that add back. Clock changes recompute future due
 * times. The public class forwards to a shared Impl, and callbacks reach the Impl only through
 * weak pointers.
 */
#include "platform/notify/NotificationCenter.hpp"

#include <unicode/timezone.h>
#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <set>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/StartGate.hpp"
#include "platform/notify/ClockWatch.hpp"
#include "platform/notify/DesktopNotifications.hpp"
#include "platform/notify/ReminderSound.hpp"
#include "platform/notify/RequestStore.hpp"

namespace notify {

namespace {

using foundation::Date;
using foundation::MainQueue;

// A delivery more than this much after its time says when it was due.
constexpr double kLateAfterSeconds = 60;

// The zone's id is stored with each request, so a later load can tell whether its time was worked
// out in another zone.
std::string currentZone() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    std::string utf8;
    id.toUTF8String(utf8);
    return utf8;
}

// Completions are always answered on a later turn, never inside the call that asked.
void later(std::function<void()> block) {
    MainQueue::async(std::move(block));
}

}  // namespace

struct NotificationCenter::Impl : std::enable_shared_from_this<Impl> {
    // due is in Unix seconds; revision orders the entry against withdrawals and is passed to the
    // store with every update.
    struct Entry {
        Request request;
        std::int64_t revision = 0;
        double due = 0;
    };

    Options options;
    RequestStore store;
    // Made on first use: connecting to the session bus is no part of starting.
    std::unique_ptr<DesktopNotifications> desktopNotifications;
    std::unique_ptr<ClockWatch> clockWatch;
    NotificationCenterDelegate* delegate = nullptr;
    AuthorizationStatus authorization = AuthorizationStatus::notDetermined;

    // pending and byDue always hold the same requests, kept in step by insert, erase and
    // removeAll; byDue, sorted by due time and then identifier, gives the timer its earliest
    // entry.
    std::map<std::string, Entry> pending;
    std::set<std::pair<double, std::string>> byDue;
    // Withdrawals that an add still on its way to the store must not undo (a later add of the
    // same identifier wins). Kept only while an older add is on its way: `unsettled` holds the
    // revisions of the adds not yet answered by the store.
    std::map<std::string, std::int64_t> withdrawnAt;
    std::set<std::int64_t> unsettled;
    // Revision of the last removeAll: accepted drops any add older than it.
    std::int64_t allWithdrawnAt = 0;
    // Shared counter of adds and withdrawals, continued from the largest stored revision on load.
    std::int64_t lastRevision = 0;
    bool loaded = false;
    // Until start, arm sets no timer, so nothing is delivered however long requests have been due.
    bool started = false;
    std::optional<MainQueue::Ticket> timer;

    explicit Impl(Options o)
        : options(std::move(o)),
          store(options.storeFile.empty() ? RequestStore::defaultFile() : options.storeFile) {
        if (!options.playSound)
            options.playSound = &ReminderSound::play;
    }

    ~Impl() {
        if (timer)
            MainQueue::cancel(*timer);
    }

    DesktopNotifications& desktop() {
        if (!desktopNotifications) {
            // The connection given in the options, or else the session bus.
            desktopNotifications = std::make_unique<DesktopNotifications>(
                options.connection.value_or(QDBusConnection::sessionBus()));
            std::weak_ptr<Impl> weak = weak_from_this();
            desktopNotifications->setOnOpened(
                [weak](const Notification& notification, const std::string& action) {
                    if (auto self = weak.lock())
                        self->opened(notification, action);
                });
        }
        return *desktopNotifications;
    }

    // Called by NotificationCenter after make_shared has built the Impl, because weak_from_this is
    // empty inside the constructor.
    void wire() {
        std::weak_ptr<Impl> weak = weak_from_this();
        if (!options.watchSystemClock)
            return;
        clockWatch = std::make_unique<ClockWatch>([weak] {
            if (auto self = weak.lock())
                self->clockChanged();
        });
        // Connecting to the system bus is no part of the program's first frame.
        foundation::StartGate::whenOpen([weak] {
            if (auto self = weak.lock())
                self->clockWatch->listenForWake(
                    self->options.systemConnection.value_or(QDBusConnection::systemBus()));
        });
    }

    void ensureLoaded() {
        if (loaded)
            return;
        loaded = true;
        std::vector<StoredRequest> rows = store.loadAll();
        // Asking the system for its time zone is a dear part of a start: only stored times need
        // it.
        std::string zone = rows.empty() ? std::string() : currentZone();
        Date now = Date::now();
        for (auto& row : rows) {
            lastRevision = std::max(lastRevision, row.revision);
            // A time worked out in another time zone is worked out again; one that has passed
            // stays as it is, to be delivered as missed.
            if (row.zone != zone && row.due > now.unixTime()) {
                if (auto next = row.request.trigger.nextDate(now)) {
                    row.due = next->unixTime();
                    store.setDue(row.request.identifier, row.revision, row.due);
                }
            }
            insert(Entry{std::move(row.request), row.revision, row.due});
        }
    }

    void insert(Entry entry) {
        // Erasing first removes any byDue key that still holds the old due time of the same
        // identifier.
        erase(entry.request.identifier);
        byDue.emplace(entry.due, entry.request.identifier);
        std::string identifier = entry.request.identifier;
        pending.emplace(std::move(identifier), std::move(entry));
    }

    bool erase(const std::string& identifier) {
        auto found = pending.find(identifier);
        if (found == pending.end())
            return false;
        // The byDue key is rebuilt from the due time kept in pending.
        byDue.erase({found->second.due, identifier});
        pending.erase(found);
        return true;
    }

    // Refusals are logged and answered on a later turn; a valid request gets its first due time
    // now and its zone recorded.
    void add(Request request, ErrorHandler completion) {
        ensureLoaded();
        std::string why;
        std::optional<Date> due;
        if (request.identifier.empty())
            why = "the request has no identifier";
        else
            why = request.trigger.invalidReason();
        if (why.empty()) {
            due = request.trigger.nextDate(Date::now());
            if (!due)
                why = "the trigger matches no time after now";
        }
        if (!why.empty()) {
            foundation::logError("Refused notification request \"" + request.identifier + "\"",
                                 why);
            if (completion)
                later([completion, why] { completion(why); });
            return;
        }
        // The revision is taken before the store answers, so withdrawals made in the meantime
        // carry higher revisions.
        StoredRequest row{std::move(request), ++lastRevision, due->unixTime(), currentZone()};
        unsettled.insert(row.revision);
        std::weak_ptr<Impl> weak = weak_from_this();
        store.put(row, [weak, row, completion](const std::string& error) {
            // The store's answer is moved onto the main queue before any state is touched.
            later([weak, row, completion, error] {
                if (auto self = weak.lock()) {
                    if (error.empty())
                        self->accepted(row);
                    // settled runs after a failed put as well, so withdrawals kept for this add do
                    // not linger.
                    self->settled(row.revision);
                }
                // completion runs even when the Impl is already gone.
                if (completion)
                    completion(error);
            });
        });
    }

    void accepted(const StoredRequest& row) {
        const std::string& identifier = row.request.identifier;
        auto withdrawn = withdrawnAt.find(identifier);
        // Example: an add takes revision 5, then a removal takes revision 6 for the same
        // identifier while the put is on its way; on the answer, 6 > 5 drops the add. A later add
        // with revision 7 would still be kept.
        if (row.revision < allWithdrawnAt ||
            (withdrawn != withdrawnAt.end() && withdrawn->second > row.revision))
            return;
        auto existing = pending.find(identifier);
        // A newer add of the same identifier already in memory wins over this older answer.
        if (existing != pending.end() && existing->second.revision > row.revision)
            return;
        insert(Entry{row.request, row.revision, row.due});
        arm();
    }

    // Forgets the withdrawals that no add still on its way is older than.
    void settled(std::int64_t revision) {
        unsettled.erase(revision);
        // With no add on its way, oldest exceeds every revision handed out, so every withdrawal is
        // forgotten.
        const std::int64_t oldest = unsettled.empty() ? lastRevision + 1 : *unsettled.begin();
        std::erase_if(withdrawnAt, [oldest](const auto& entry) { return entry.second < oldest; });
    }

    void remove(const std::vector<std::string>& identifiers) {
        ensureLoaded();
        std::int64_t revision = ++lastRevision;
        for (const auto& identifier : identifiers) {
            erase(identifier);
            // Remembered only while some add is unanswered; with none, no later answer can undo
            // the withdrawal.
            if (!unsettled.empty())
                withdrawnAt[identifier] = revision;
        }
        store.remove(identifiers);
        arm();
    }

    void removeAll() {
        ensureLoaded();
        // No entry per identifier is needed, since accepted compares every add against this
        // revision.
        allWithdrawnAt = ++lastRevision;
        pending.clear();
        byDue.clear();
        store.removeAll();
        arm();
    }

    void arm() {
        if (timer)
            MainQueue::cancel(*timer);
        timer.reset();
        if (!started || byDue.empty())
            return;
        // A due time already passed gives a wait of zero.
        double wait = std::max(0.0, byDue.begin()->first - foundation::Clock::now());
        std::weak_ptr<Impl> weak = weak_from_this();
        timer = MainQueue::schedule(wait, [weak] {
            if (auto self = weak.lock()) {
                // Cleared before delivering, so the arm in deliverDue does not cancel the ticket
                // that is running.
                self->timer.reset();
                self->deliverDue();
            }
        });
    }

    // Delivers what is due by the wall clock now; a timer that ran early because the clock was
    // set back finds nothing and is armed again.
    void deliverDue() {
        Date now = Date::now();
        std::vector<Entry> due;
        // Due entries are all taken out first and then advanced and presented, so an entry that
        // advance puts back is never picked up again by this loop.
        while (!byDue.empty() && byDue.begin()->first <= now.unixTime()) {
            std::string identifier = byDue.begin()->second;
            due.push_back(pending.at(identifier));
            erase(identifier);
        }
        for (auto& entry : due) {
            Notification notification{entry.request, Date::fromUnix(entry.due)};
            // Example: due at 09:00:00 and delivered at 09:01:30, 90 seconds exceeds 60, so the
            // body shows the due time.
            bool late = now.unixTime() - entry.due > kLateAfterSeconds;
            advance(std::move(entry), now);
            present(notification, late);
        }
        arm();
    }

    // A repeating request goes on from its next occurrence after now; a one-off one is done.
    void advance(Entry entry, Date now) {
        const std::string identifier = entry.request.identifier;
        std::optional<Date> next;
        if (entry.request.trigger.repeats)
            next = entry.request.trigger.nextDate(std::max(now, Date::fromUnix(entry.due)));
        if (!next) {
            store.removeIfRevision(identifier, entry.revision);
            return;
        }
        entry.due = next->unixTime();
        store.setDue(identifier, entry.revision, entry.due);
        insert(std::move(entry));
    }

    void present(const Notification& notification, bool late) {
        std::weak_ptr<Impl> weak = weak_from_this();
        // The delegate may answer on any thread; the answer runs on the main thread, at once when
        // it is already there.
        auto show = [weak, notification, late](unsigned presentation) {
            auto run = [weak, notification, late, presentation] {
                if (auto self = weak.lock())
                    self->show(notification, late, presentation);
            };
            if (MainQueue::isMainThread())
                run();
            else
                MainQueue::async(run);
        };
        if (delegate)
            delegate->willPresent(notification, show);
        else
            show(kPresentBanner | kPresentSound);
    }

    void show(const Notification& notification, bool late, unsigned presentation) {
        // presentation is a bit set: banner and sound are chosen separately, and zero shows
        // nothing.
        if (presentation & kPresentBanner)
            desktop().show(notification, late);
        if (presentation & kPresentSound)
            options.playSound(notification.request.content.soundName);
    }

    void opened(const Notification& notification, const std::string& action) {
        if (!delegate) {
            foundation::logError("Notification " + notification.request.identifier +
                                 " was opened before the program could take it");
            return;
        }
        // The completion given to didReceive does nothing.
        delegate->didReceive(Response{notification, action}, [] {});
    }

    void clockChanged() {
        ensureLoaded();
        Date now = Date::now();
        std::vector<Entry> moved;
        for (const auto& [identifier, entry] : pending) {
            // Only future entries are recomputed; past ones stay due, to be delivered as missed by
            // the next arm.
            if (entry.due <= now.unixTime())
                continue;
            auto next = entry.request.trigger.nextDate(now);
            // Changes are gathered first, because insert would change pending while it is being
            // walked.
            if (next && next->unixTime() != entry.due) {
                moved.push_back(entry);
                moved.back().due = next->unixTime();
            }
        }
        for (auto& entry : moved) {
            store.setDue(entry.request.identifier, entry.revision, entry.due);
            insert(std::move(entry));
        }
        arm();
    }

    std::vector<Request> list() const {
        std::vector<Request> requests;
        // Listed in due order, earliest first, ties by identifier.
        requests.reserve(byDue.size());
        for (const auto& [due, identifier] : byDue)
            requests.push_back(pending.at(identifier).request);
        return requests;
    }
};

NotificationCenter& NotificationCenter::current() {
    // Kept to the end of the process; its writes are finished when the application quits.
    static auto* center = [] {
        // Never deleted, so the destructor's flush does not run for it; the aboutToQuit hook
        // flushes instead, and it is hooked only when an application already exists on the first
        // call.
        auto* made = new NotificationCenter();
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [made] { made->flush(); });
        return made;
    }();
    return *center;
}

NotificationCenter::NotificationCenter() : NotificationCenter(Options{}) {}

NotificationCenter::NotificationCenter(Options options)
    : impl_(std::make_shared<Impl>(std::move(options))) {
    impl_->wire();
}

NotificationCenter::~NotificationCenter() {
    // Each callback still queued holds only a weak pointer, so it finds the Impl gone once this
    // object, its only owner, is destroyed.
    impl_->store.flush();
}

void NotificationCenter::setDelegate(NotificationCenterDelegate* delegate) {
    impl_->delegate = delegate;
}

NotificationCenterDelegate* NotificationCenter::delegate() const {
    return impl_->delegate;
}

// Loading comes first so that arm sees the stored requests.
void NotificationCenter::start() {
    impl_->ensureLoaded();
    impl_->started = true;
    impl_->arm();
}

// The first argument is unused; being authorized only means that a server answered.
void NotificationCenter::requestAuthorization(unsigned, AuthorizationHandler completion) {
    std::weak_ptr<Impl> weak = impl_;
    impl_->desktop().checkServer([weak, completion](bool present, const std::string& why) {
        later([weak, completion, present, why] {
            if (auto self = weak.lock())
                self->authorization =
                    present ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
            if (!present)
                foundation::logError("Notifications are not allowed", why);
            if (completion)
                completion(present, why);
        });
    });
}

AuthorizationStatus NotificationCenter::authorizationStatus() const {
    return impl_->authorization;
}

void NotificationCenter::add(Request request, ErrorHandler completion) {
    impl_->add(std::move(request), std::move(completion));
}

void NotificationCenter::removePendingRequests(const std::vector<std::string>& identifiers) {
    impl_->remove(identifiers);
}

void NotificationCenter::removeAllPendingRequests() {
    impl_->removeAll();
}

void NotificationCenter::getPendingRequests(std::function<void(std::vector<Request>)> completion) {
    impl_->ensureLoaded();
    std::weak_ptr<Impl> weak = impl_;
    // The list is taken on a later turn after the store's whenWritten calls back; with the Impl
    // gone, completion gets an empty list.
    impl_->store.whenWritten([weak, completion] {
        later([weak, completion] {
            auto self = weak.lock();
            completion(self ? self->list() : std::vector<Request>{});
        });
    });
}

// Adds the store has not answered yet are not listed, as they enter pending only when accepted.
std::vector<Request> NotificationCenter::pendingRequests() const {
    impl_->ensureLoaded();
    return impl_->list();
}

bool NotificationCenter::hasPendingRequests() const {
    impl_->ensureLoaded();
    return !impl_->pending.empty();
}

std::optional<foundation::Date> NotificationCenter::nextDeliveryDate(
    const std::string& identifier) const {
    impl_->ensureLoaded();
    auto found = impl_->pending.find(identifier);
    if (found == impl_->pending.end())
        return std::nullopt;
    return foundation::Date::fromUnix(found->second.due);
}

void NotificationCenter::systemClockChanged() {
    impl_->clockChanged();
}

void NotificationCenter::flush() {
    impl_->store.flush();
}

std::size_t NotificationCenter::withdrawalsKeptForTests() const {
    return impl_->withdrawnAt.size();
}

std::vector<std::string> NotificationCenter::storeProblems() const {
    impl_->ensureLoaded();
    return impl_->store.problems();
}

}  // namespace notify
