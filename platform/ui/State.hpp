#pragma once
// View state and bindings. A State<T> lives in a view object; setting it schedules ONE rebuild,
// layout and paint of every window on the next turn of the main loop (however many states change
// in this turn). A Binding<T> reads and writes a value owned elsewhere.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ui {

// Asks every host for a rebuild + layout + paint on the next main-loop turn (coalesced).
void invalidate();

template <typename T>
class Binding {
  public:
    Binding() = default;
    Binding(std::function<T()> get, std::function<void(T)> set)
        : get_(std::move(get)), set_(std::move(set)) {}
    static Binding constant(T value) {
        auto shared = std::make_shared<T>(std::move(value));
        return Binding([shared] { return *shared; }, [](T) {});
    }

    T get() const { return get_ ? get_() : T{}; }
    void set(T value) const {
        if (set_)
            set_(std::move(value));
    }
    explicit operator bool() const { return static_cast<bool>(get_); }

  private:
    std::function<T()> get_;
    std::function<void(T)> set_;
};

template <typename T>
class State {
  public:
    State() = default;
    State(T initial) : value_(std::move(initial)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    operator const T&() const { return value_; }

    void set(T value) {
        value_ = std::move(value);
        invalidate();
    }
    State& operator=(T value) {
        set(std::move(value));
        return *this;
    }
    // Changes the value in place: state.modify([](auto& list) { list.push_back(x); });
    template <typename F>
    void modify(F&& change) {
        change(value_);
        invalidate();
    }
    // Binding to this state; valid while the owning view object lives.
    Binding<T> binding() {
        return Binding<T>([this] { return value_; }, [this](T v) { set(std::move(v)); });
    }

  private:
    T value_{};
};

// Keyboard focus of a hosted control (editor, search field): true while it has the focus.
// Setting it true gives the control the focus on the next update; false ends editing.
using FocusState = State<bool>;

}  // namespace ui
