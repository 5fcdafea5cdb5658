#pragma once
// Custom environment values: a value set on a subtree and read anywhere below it.
//     inline const ui::EnvironmentKey<bool> editMode{false};      // defined once, at namespace
//     scope content.environment(editMode, true)                          // set for a subtree
//     ui::EnvironmentReader(editMode, [](const bool& on) { ... })  // read where it stands
// A key's identity is its address: define each key once (an inline variable in a header).

#include <functional>
#include <memory>

namespace ui {

class Element;
struct Env;

template <typename T>
class EnvironmentKey {
  public:
    explicit EnvironmentKey(T defaultValue) : default_(std::move(defaultValue)) {}
    EnvironmentKey(const EnvironmentKey&) = delete;
    EnvironmentKey& operator=(const EnvironmentKey&) = delete;
    const T& defaultValue() const { return default_; }

  private:
    T default_;
};

namespace detail {
const void* findEnvironmentValue(const Env& env, const void* key);
}  // namespace detail

// The value of `key` in `env` (a node's environment), or the key's default.
template <typename T>
const T& environmentValue(const Env& env, const EnvironmentKey<T>& key) {
    const void* found = detail::findEnvironmentValue(env, &key);
    return found ? *static_cast<const T*>(found) : key.defaultValue();
}

// EnvironmentReader(key, content) is in Element.hpp.

}  // namespace ui
