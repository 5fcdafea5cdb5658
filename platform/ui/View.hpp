#pragma once
// A view object. Its body() builds a fresh Element tree at every evaluation; state that must
// survive evaluations lives in the object (State<T> members). The parent keeps child view
// objects, made with child<V>(key, ...), as long as they are on screen (embedded in the tree
// that was last laid out) and drops them when they leave it.

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/foundation/Observable.hpp"
#include "platform/ui/Element.hpp"

namespace ui {

class View {
  public:
    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View();

    virtual Element body() = 0;

    // The child view object kept under `key`: made from `args` the first time (or when a view
    // of another type was kept under the key), then the same object while it stays on screen.
    template <typename V, typename... Args>
    V& child(const std::string& key, Args&&... args) {
        auto it = children_.find(key);
        if (it != children_.end()) {
            if (auto* kept = dynamic_cast<V*>(it->second.get()))
                return *kept;
        }
        auto made = std::make_unique<V>(std::forward<Args>(args)...);
        V& result = *made;
        children_[key] = std::move(made);
        return result;
    }
    bool hasChild(const std::string& key) const { return children_.count(key) != 0; }
    std::size_t childCount() const { return children_.size(); }

    // Rebuild (next main-loop turn, coalesced) whenever `object` publishes a change.
    void observe(foundation::Observable& object);

    // Host bookkeeping: marks views embedded in the current tree, drops the others.
    void markOnScreen(std::uint64_t pass) { onScreenPass_ = pass; }
    void pruneChildren(std::uint64_t pass);

  private:
    std::map<std::string, std::unique_ptr<View>> children_;
    std::vector<foundation::Subscription> subscriptions_;
    std::uint64_t onScreenPass_ = 0;
};

// A view built from a closure (tests, small wrappers).
class BodyView : public View {
  public:
    explicit BodyView(std::function<Element()> body) : body_(std::move(body)) {}
    Element body() override { return body_(); }

  private:
    std::function<Element()> body_;
};

}  // namespace ui
