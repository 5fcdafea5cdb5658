#pragma once
// The event bus. Observers are registered by an owner (an Observers object), which holds at most
// one handler per name: registering again replaces the earlier handler. Posting on the main thread
// runs the handlers at once, in registration order; posting from another thread queues the post
// to the main queue. An Observers object removes its registrations when destroyed.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace foundation {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    std::any object;  // the sender, or the text the alerts carry
    UserInfo userInfo;

    // The object as text, or "" when it holds none.
    std::string objectText() const;
    template <typename T>
    const T* info(const std::string& key) const {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

class Observers;

class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    void post(std::string name, std::any object = {}, UserInfo userInfo = {});
    std::size_t observerCount(const std::string& name) const;

  private:
    friend class Observers;
    void add(const Observers* owner, const std::string& name, Handler handler);
    void remove(const Observers* owner, const std::string& name);
    void removeAll(const Observers* owner);

    struct Registration {
        const Observers* owner;
        std::shared_ptr<const Handler> handler;
    };
    void deliver(const Notification& notification) const;
    bool stillRegistered(const std::string& name, const Registration& registration) const;

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Registration>> table_;
};

class Observers {
  public:
    explicit Observers(NotificationCenter& center = NotificationCenter::defaultCenter())
        : center_(center) {}
    ~Observers() { center_.removeAll(this); }
    Observers(const Observers&) = delete;
    Observers& operator=(const Observers&) = delete;

    void observe(const std::string& name, NotificationCenter::Handler handler) {
        center_.add(this, name, std::move(handler));
    }
    void stopObserving(const std::string& name) { center_.remove(this, name); }

  private:
    NotificationCenter& center_;
};

}  // namespace foundation
