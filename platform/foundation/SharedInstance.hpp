#pragma once
// The one object of a type that the whole program shares, made on first use and gone at the
// latest when the application object goes: network managers, replies and positioning sources
// must not outlive it, so a static that lasted until the process ends would not do. Tests drop
// it to start the next one afresh. Main thread only.
//
//     Geocoder& Geocoder::shared() {
//         return foundation::SharedInstance<Geocoder>::get([] { return new Geocoder; });
//     }
//
// Header only: each type's instance lives in the one file that makes it, which may be a module
// loaded on first use.

#include <QCoreApplication>
#include <memory>

namespace foundation {

template <typename T>
class SharedInstance {
  public:
    // The instance, made by `make` (which returns a new T) when there is none.
    template <typename Make>
    static T& get(Make make) {
        auto& instance = slot();
        if (!instance) {
            releaseWithTheApplication();
            instance.reset(make());
        }
        return *instance;
    }

    // The instance, or null when there is none (never made, or dropped).
    static T* existing() { return slot().get(); }

    // Drops the instance; the next `get` makes a new one.
    static void drop() { slot().reset(); }

  private:
    static std::unique_ptr<T>& slot() {
        static std::unique_ptr<T> instance;
        return instance;
    }

    // Once for the type, and only where an application object exists to go away.
    static void releaseWithTheApplication() {
        static bool registered = false;
        if (!registered && QCoreApplication::instance()) {
            registered = true;
            qAddPostRoutine([] { drop(); });
        }
    }
};

}  // namespace foundation
