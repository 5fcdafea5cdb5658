#pragma once
// View state and bindings. A State<T> lives in a view object. The views whose evaluation read it
// are noted; setting it to a different value schedules, on the next turn of the main loop, the
// evaluation of just those views, then layout and paint. Setting an equal value does nothing.
// A Binding<T> reads and writes a value owned elsewhere.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ui {

struct ViewLink;

// Evaluates every view of every host again on the next main-loop turn. For data that is neither
// a State nor an observed object; a State or View::setNeedsBody() asks for less.
void invalidate();

// The views that read a value while they were evaluated.
class Readers {
  public:
    // Notes the view being evaluated, if any.
    void noteRead() const;
    // Asks for the evaluation of the views that read the value, and for a layout.
    void changed() const;

  private:
    mutable std::vector<std::weak_ptr<ViewLink>> views_;
};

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

    // A binding is a way to a value, not a value: two bindings count as equal inputs. A child
    // that reads a State through a binding in its body is evaluated again when it changes.
    bool operator==(const Binding&) const { return true; }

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

    const T& get() const {
        readers_.noteRead();
        return value_;
    }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    operator const T&() const { return get(); }

    void set(T value) {
        if constexpr (std::equality_comparable<T>) {
            if (value == value_)
                return;
        }
        value_ = std::move(value);
        readers_.changed();
    }
    State& operator=(T value) {
        set(std::move(value));
        return *this;
    }
    // Changes the value in place (always counts as a change):
    //     state.modify([](auto& list) { list.push_back(x); });
    template <typename F>
    void modify(F&& change) {
        change(value_);
        readers_.changed();
    }
    // Binding to this state; valid while the owning view object lives. Reading through it in a
    // body counts as reading the state.
    Binding<T> binding() {
        return Binding<T>([this] { return get(); }, [this](T v) { set(std::move(v)); });
    }

  private:
    T value_{};
    Readers readers_;
};

// Keyboard focus of a hosted control (editor, search field): true while it has the focus.
// Setting it true gives the control the focus on the next update; false ends editing.
using FocusState = State<bool>;

}  // namespace ui
