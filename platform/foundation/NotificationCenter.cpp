/*
 * Keeps, for each notification name, a list of registrations that pair an owner pointer with a
 * shared handler, all under one mutex. post delivers at once on the main thread; from any other
 * thread it queues the delivery on MainQueue, so handlers only run on the main thread. Delivery
 * copies the list, releases the lock, and before each call checks that the same handler is still
 * registered. Each owner holds at most one registration per name, because adding again replaces
 * it.
 */
#include "platform/foundation/NotificationCenter.hpp"

#include <algorithm>

#include "platform/foundation/MainQueue.hpp"

namespace foundation {

std::string Notification::objectText() const {
    // Only a std::string or a const char* object yields text, and a null pointer gives "". Any
    // other type, or no object at all, gives an empty string.
    if (auto* text = std::any_cast<std::string>(&object))
        return *text;
    if (auto* chars = std::any_cast<const char*>(&object))
        return *chars ? *chars : "";
    return {};
}

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: Observers held by static objects may unregister during exit.
    static auto* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::post(std::string name, std::any object, UserInfo userInfo) {
    // Held by a shared pointer so that the queued block, which std::function must be able to copy,
    // shares one notification.
    auto notification = std::make_shared<Notification>(
        Notification{std::move(name), std::move(object), std::move(userInfo)});
    if (!MainQueue::isMainThread()) {
        MainQueue::async([this, notification] { deliver(*notification); });
        return;
    }
    deliver(*notification);
}

void NotificationCenter::deliver(const Notification& notification) const {
    std::vector<Registration> snapshot;
    {
        std::lock_guard lock(mutex_);
        auto it = table_.find(notification.name);
        if (it == table_.end())
            return;
        snapshot = it->second;
    }
    // Handlers may register, replace or remove observers while this post runs: a handler removed
    // or replaced meanwhile is skipped, one added meanwhile waits for the next post.
    for (const auto& registration : snapshot) {
        if (stillRegistered(notification.name, registration))
            (*registration.handler)(notification);
    }
}

bool NotificationCenter::stillRegistered(const std::string& name,
                                         const Registration& registration) const {
    std::lock_guard lock(mutex_);
    auto it = table_.find(name);
    if (it == table_.end())
        return false;
    // Matched by handler pointer, not by owner. A registration replaced through add() carries a
    // new handler, so it no longer matches.
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const Registration& r) { return r.handler == registration.handler; });
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = table_.find(name);
    return it == table_.end() ? 0 : it->second.size();
}

void NotificationCenter::add(const Observers* owner, const std::string& name, Handler handler) {
    auto shared = std::make_shared<const Handler>(std::move(handler));
    std::vector<Registration> replaced;  // handlers are destroyed outside the lock
    std::lock_guard lock(mutex_);
    auto& list = table_[name];
    for (auto& r : list) {
        if (r.owner == owner)
            replaced.push_back(std::move(r));
    }
    // Moving a registration out leaves its shared handler empty, which is how erase_if finds the
    // ones just moved.
    std::erase_if(list, [](const Registration& r) { return !r.handler; });
    list.push_back({owner, std::move(shared)});
}

void NotificationCenter::remove(const Observers* owner, const std::string& name) {
    std::vector<Registration> removed;  // handlers are destroyed outside the lock
    std::lock_guard lock(mutex_);
    auto it = table_.find(name);
    if (it == table_.end())
        return;
    for (auto& r : it->second) {
        if (r.owner == owner)
            removed.push_back(std::move(r));
    }
    std::erase_if(it->second, [](const Registration& r) { return !r.handler; });
    // An emptied list is erased, so names that have no observers leave the table.
    if (it->second.empty())
        table_.erase(it);
}

void NotificationCenter::removeAll(const Observers* owner) {
    // As in remove, the moved-out handlers are destroyed when this vector goes out of scope, after
    // the guard declared below it has released the lock.
    std::vector<Registration> removed;
    std::lock_guard lock(mutex_);
    for (auto it = table_.begin(); it != table_.end();) {
        for (auto& r : it->second) {
            if (r.owner == owner)
                removed.push_back(std::move(r));
        }
        std::erase_if(it->second, [](const Registration& r) { return !r.handler; });
        it = it->second.empty() ? table_.erase(it) : std::next(it);
    }
}

}  // namespace foundation
