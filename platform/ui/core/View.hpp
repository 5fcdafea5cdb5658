#pragma once
// A view object. Its body() builds an Element tree; the layer evaluates it only when needed:
// when a State it read changed, when an object it observes published a change, or when its
// parent gave it different inputs. Otherwise the tree it built last time is used again.
// The parent keeps child view objects (made with child<V>() or embed<V>()) under a key while
// they are on screen (embedded in the tree that was last laid out) and drops them when they
// leave it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/Liveness.hpp"
#include "platform/foundation/Observable.hpp"
#include "platform/ui/core/Element.hpp"

namespace ui {

class View;
class EmbedNode;

// What state and deferred content hold on to a view by: it expires with the view.
struct ViewLink {
    View* view;
};

class View {
  public:
    View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View();

    virtual Element body() = 0;

    // A child view object without inputs, kept under `key`: made from `args` the first time (or
    // when a view of another type was kept under the key), then the same object while it stays
    // on screen. Embed it with Element(view).
    template <typename V, typename... Args>
    V& child(const std::string& key, Args&&... args) {
        if (V* kept = findChild<V>(key))
            return *kept;
        auto made = std::make_unique<V>(std::forward<Args>(args)...);
        V& result = *made;
        children_[key] = std::move(made);
        return result;
    }

    // A child view with inputs (a ViewWith<Inputs>), built in this body and kept under `key`:
    // the first time it is made from `inputs` and `firstTimeArgs`; afterwards it receives the
    // new inputs and is evaluated again only when they differ from the last ones (or its own
    // state changed). Its state lives as long as it stays on screen.
    template <typename V, typename... Args>
    Element embed(const std::string& key, typename V::Inputs inputs, Args&&... firstTimeArgs) {
        if (V* kept = findChild<V>(key)) {
            if (kept->receiveInputs(std::move(inputs)))
                static_cast<View*>(kept)->needsBody_ = true;
            return Element(*kept);
        }
        auto made = std::make_unique<V>(std::move(inputs), std::forward<Args>(firstTimeArgs)...);
        V& result = *made;
        children_[key] = std::move(made);
        return Element(result);
    }

    template <typename V>
    V* findChild(const std::string& key) const {
        auto it = children_.find(key);
        return it == children_.end() ? nullptr : dynamic_cast<V*>(it->second.get());
    }
    bool hasChild(const std::string& key) const { return children_.count(key) != 0; }
    std::size_t childCount() const { return children_.size(); }

    // Evaluates this view again (next main-loop turn) whenever `object` publishes a change.
    void observe(foundation::Observable& object);
    // Asks for this view's body to be evaluated again on the next update: for what the body
    // reads outside States and observed objects.
    void setNeedsBody();
    bool needsBody() const { return needsBody_; }

    // A custom environment value where the view was last placed (its default before that):
    // for actions. A body reads environment values with EnvironmentReader.
    template <typename T>
    const T& environment(const EnvironmentKey<T>& key) const {
        const Env* env = placedEnvironment();
        return env ? environmentValue(*env, key) : key.defaultValue();
    }

    // Expires when the view is destroyed: for deferred work that calls back into it.
    foundation::Liveness::Token alive() const { return link_; }
    const std::shared_ptr<ViewLink>& link() const { return link_; }

    // The view whose body (or deferred content it built) is being evaluated, or null.
    static View* evaluating();

    // --- the layer's own bookkeeping
    // The body's tree: the one built last time when nothing it depends on changed.
    std::shared_ptr<Node> evaluate();
    // Evaluates the body now.
    std::shared_ptr<Node> evaluateNow();
    EmbedNode* embedNode() const { return embed_; }
    void setEmbedNode(EmbedNode* node) { embed_ = node; }
    void markOnScreen(std::uint64_t pass) { onScreenPass_ = pass; }
    void pruneChildren(std::uint64_t pass);

  private:
    const Env* placedEnvironment() const;

    std::map<std::string, std::unique_ptr<View>> children_;
    std::vector<foundation::Subscription> subscriptions_;
    std::uint64_t onScreenPass_ = 0;
    std::shared_ptr<ViewLink> link_;
    bool needsBody_ = true;
    std::uint64_t epoch_ = 0;
    std::shared_ptr<Node> lastBody_;
    EmbedNode* embed_ = nullptr;
};

// A view whose parent gives it inputs each time it builds it: `View::embed<V>(key, inputs)`.
// Inputs are a value type with ==; actions in them are ui::Action (always equal, the newest
// kept), bindings are always equal too. Read them with inputs() in the body and in actions.
template <typename In>
class ViewWith : public View {
  public:
    using Inputs = In;
    explicit ViewWith(In inputs) : inputs_(std::move(inputs)) {}
    const In& inputs() const { return inputs_; }

    // Takes the inputs of a new build of the parent; whether they differ from the last ones.
    bool receiveInputs(In next) {
        bool differ = !(next == inputs_);
        inputs_ = std::move(next);
        return differ;
    }

  private:
    In inputs_;
};

// An action handed to a child as an input. Actions cannot be compared: any two count as equal,
// and the child keeps the newest, so it must call it through inputs() when it runs.
template <typename Signature>
class Action {
  public:
    Action() = default;
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Action>>>
    Action(F function) : function_(std::move(function)) {}
    template <typename... Args>
    auto operator()(Args&&... args) const {
        return function_(std::forward<Args>(args)...);
    }
    explicit operator bool() const { return static_cast<bool>(function_); }
    bool operator==(const Action&) const { return true; }

  private:
    std::function<Signature> function_;
};

// Makes `view` the evaluating view for the scope (null: none).
class EvaluationScope {
  public:
    explicit EvaluationScope(View* view);
    ~EvaluationScope();
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

  private:
    View* previous_;
};

// The view that made a node with deferred content (a geometry reader's, a lazy stack's rows,
// a scroll reader's, a sheet's): that content is evaluated as part of that view.
class ContentOwner {
  public:
    ContentOwner();  // the view being evaluated now
    template <typename F>
    auto run(F&& content) const {
        auto owner = link_.lock();
        EvaluationScope scope(owner ? owner->view : nullptr);
        return content();
    }

  private:
    std::weak_ptr<ViewLink> link_;
};

// Counts of body evaluations and lazy-row measurements, for tests and benchmarks.
struct EvaluationStats {
    std::uint64_t bodies = 0;
    std::unordered_map<std::type_index, std::uint64_t> bodiesByView;
    std::uint64_t rowMeasurements = 0;
};
const EvaluationStats& evaluationStats();
void resetEvaluationStats();
void countRowMeasurement();

// A view built from a closure (tests, small wrappers).
class BodyView : public View {
  public:
    explicit BodyView(std::function<Element()> body) : body_(std::move(body)) {}
    Element body() override { return body_(); }

  private:
    std::function<Element()> body_;
};

}  // namespace ui
