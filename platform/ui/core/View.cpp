/*
 * Decides when view bodies are rebuilt and keeps the last built tree. A file-static current view,
 * set by EvaluationScope, lets State reads and ContentOwner attach to the view being evaluated.
 * Readers and deferred content hold weak ViewLinks, which the destructor nulls.
 */
#include "platform/ui/core/View.hpp"

#include <algorithm>

#include "platform/ui/core/HostServices.hpp"
#include "platform/ui/core/Nodes.hpp"

namespace ui {

namespace {
View*& current() {
    static View* view = nullptr;
    return view;
}
EvaluationStats& stats() {
    static EvaluationStats counts;
    return counts;
}
}  // namespace

View::View() : link_(std::make_shared<ViewLink>(ViewLink{this})) {}

View::~View() {
    // Code that still holds the shared link now sees the view as gone.
    link_->view = nullptr;
}

View* View::evaluating() {
    return current();
}

void View::observe(foundation::Observable& object) {
    subscriptions_.push_back(object.subscribe([this] { setNeedsBody(); }));
}

void View::setNeedsBody() {
    // Several changes before the next evaluation schedule it only once.
    if (needsBody_)
        return;
    needsBody_ = true;
    scheduleEvaluation(link_);
}

std::shared_ptr<Node> View::evaluate() {
    // A new evaluationEpoch() forces a rebuild even when nothing marked this view.
    if (!needsBody_ && lastBody_ && epoch_ == evaluationEpoch())
        return lastBody_;
    return evaluateNow();
}

std::shared_ptr<Node> View::evaluateNow() {
    needsBody_ = false;
    epoch_ = evaluationEpoch();
    auto& counts = stats();
    ++counts.bodies;
    ++counts.bodiesByView[std::type_index(typeid(*this))];
    EvaluationScope scope(this);
    Element built = body();
    // Callers always get a non-null tree.
    lastBody_ = built.empty() ? std::make_shared<EmptyNode>() : built.shared();
    return lastBody_;
}

const Env* View::placedEnvironment() const {
    return embed_ ? &embed_->env() : nullptr;
}

void View::pruneChildren(std::uint64_t pass) {
    for (auto it = children_.begin(); it != children_.end();) {
        // A child not marked in this pass is erased with its whole subtree.
        if (it->second->onScreenPass_ != pass) {
            it = children_.erase(it);
        } else {
            it->second->pruneChildren(pass);
            ++it;
        }
    }
}

// Saving the previous view lets nested scopes restore the outer one.
EvaluationScope::EvaluationScope(View* view) : previous_(current()) {
    current() = view;
}

EvaluationScope::~EvaluationScope() {
    current() = previous_;
}

ContentOwner::ContentOwner() {
    if (View* view = current())
        link_ = view->link();
}

// --- state readers

void Readers::noteRead() const {
    View* view = current();
    if (!view)
        return;
    const auto& link = view->link();
    // Comparing owners both ways matches the same link, so each view is recorded once.
    for (const auto& known : views_)
        if (!known.owner_before(link) && !link.owner_before(known))
            return;
    views_.push_back(link);
}

void Readers::changed() const {
    // Links of destroyed views are dropped first, so the list does not keep growing.
    views_.erase(std::remove_if(views_.begin(), views_.end(),
                                [](const std::weak_ptr<ViewLink>& v) { return v.expired(); }),
                 views_.end());
    for (const auto& reader : views_)
        if (auto link = reader.lock(); link && link->view)
            link->view->setNeedsBody();
    // Layout is requested even when no reader is recorded.
    requestLayout();
}

// --- counts

const EvaluationStats& evaluationStats() {
    return stats();
}

void resetEvaluationStats() {
    stats() = {};
}

void countRowMeasurement() {
    ++stats().rowMeasurements;
}

}  // namespace ui
