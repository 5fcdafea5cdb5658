// The .animation and .transition modifiers, and withAnimation's hand-over to the hosts.

#include "platform/ui/detail/AnimationNodes.hpp"

#include "platform/ui/detail/Animator.hpp"
#include "platform/ui/host/HostImpl.hpp"

namespace ui {

std::shared_ptr<AnimationScope> AnimationNode::scope() {
    return env_.host ? env_.host->persistent<AnimationScope>(identity_)
                     : std::make_shared<AnimationScope>();
}

void AnimationNode::onPrepare() {
    auto kept = scope();
    bool changed = kept->value.has_value() &&
                   (kept->value.type() != value_.type() || !equal_(kept->value, value_));
    if (changed && env_.host)
        kept->firedPass = env_.host->pass;
    kept->value = value_;
    kept->animation = animation_;
    kept->outer = env_.animationScope;
    Env inner = env_;
    inner.animationScope = kept;
    child().prepare(inner, childIdentity(child(), 0));
}

void AnimationNode::placeChildren() {
    scope();  // kept while laid out
    PassNode::placeChildren();
}

void TransitionNode::placeChildren() {
    Animator* animator = animatorOf(env_);
    std::uint64_t enclosing = 0;
    for (Node* up = parent(); up; up = up->parent())
        if (dynamic_cast<TransitionNode*>(up)) {
            enclosing = up->identity();
            break;
        }
    departing_ = false;
    progress_ = animator ? animator->present(*this, transition_, env_, enclosing, env_.layer) : 1;
    child().place(frame_.translated(Transition::offsetAt(effect(), frame_, progress_)));
}

void TransitionNode::draw(QPainter& painter) {
    double opacity = Transition::opacityAt(effect(), progress_);
    if (opacity >= 1 && !departing_) {
        child().paint(painter);
        return;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * std::max(0.0, opacity));
    if (departing_)
        painter.translate(Transition::offsetAt(effect(), frame_, progress_));
    child().paint(painter);
    painter.restore();
}

Element Element::animationErased(
    std::optional<Animation> animation, std::any value,
    std::function<bool(const std::any&, const std::any&)> equal) const {
    auto child = node_ ? node_ : std::shared_ptr<Node>(std::make_shared<EmptyNode>());
    return Element(
        std::make_shared<AnimationNode>(child, animation, std::move(value), std::move(equal)));
}

Element Element::transition(const Transition& transition) const {
    auto child = node_ ? node_ : std::shared_ptr<Node>(std::make_shared<EmptyNode>());
    return Element(std::make_shared<TransitionNode>(child, transition));
}

}  // namespace ui
