/*
 * Keeps animated values as tracks of four numbers, one track per identity and motion slot, and
 * plays the entrances and removals of transitions. Each host update brackets its use: beginUpdate
 * fixes the pass, the clock reading and the withAnimation transaction, and layout then calls value
 * and present, which touch tracks and record what is on screen. endUpdate starts removals for what
 * left, drops the tracks no call touched in that pass, and prunes removals that ended or lost
 * their layer. It then schedules a frame callback while anything still moves, or cancels it.
 * Leaving views are drawn per layer by paintDeparting.
 */
#include "platform/ui/detail/Animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.hpp"
#include "platform/ui/detail/AnimationNodes.hpp"
#include "platform/ui/host/HostImpl.hpp"

namespace ui {

namespace {
// Seconds between frames while anything animates, about sixty per second.
const double frameInterval = 1.0 / 60;

// Mixes identity and slot into one map key, so each slot of one identity has its own track.
std::uint64_t keyOf(std::uint64_t identity, MotionSlot slot) {
    std::uint64_t s = static_cast<std::uint64_t>(slot);
    return (identity ^ (s * 0x9e3779b97f4a7c15ULL + (identity << 6) + (identity >> 2))) *
           0xff51afd7ed558ccdULL;
}

// Compares all four components with a tolerance, so rounding noise in a target does not restart an
// animation.
bool same(const Animator::Vec& a, const Animator::Vec& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-9)
            return false;
    return true;
}

// A colour moves as its RGBA channels in the 0 to 1 range, each interpolated on its own.
Animator::Vec colorVec(const QColor& c) {
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}
}  // namespace

// Null without a host; callers then show targets at once, as TransitionNode does with progress 1.
Animator* animatorOf(const Env& env) {
    return env.host ? &env.host->animations() : nullptr;
}

Animator::Animator(std::function<void()> frame) : frame_(std::move(frame)) {}

Animator::~Animator() {
    // Cancels a pending frame, whose callback captures this object and must not run after it is
    // gone.
    if (ticket_)
        foundation::MainQueue::cancel(ticket_);
}

void Animator::beginUpdate(std::uint64_t pass, std::optional<Animation> transaction) {
    pass_ = pass;
    // The clock is read once per update, so every track evaluated in one pass sees the same time.
    now_ = foundation::Clock::monotonic();
    transaction_ = transaction;
}

std::optional<Animation> Animator::animationFor(const Env& env) const {
    return animationFor(env.animationScope);
}

std::optional<Animation> Animator::animationFor(
    const std::shared_ptr<AnimationScope>& inner) const {
    // Walks from the innermost scope outward; the first scope whose value changed in this pass
    // decides. For example, when the inner scope fired in pass 7 and pass_ is 7, its animation is
    // used even if an outer one also fired. When none fired, the withAnimation transaction
    // applies, which may be nullopt.
    for (auto scope = inner; scope; scope = scope->outer)
        if (scope->firedPass == pass_)
            return scope->animation;
    return transaction_;
}

bool Animator::finished(const Track& track) const {
    if (!track.running || !track.animation)
        return true;
    // A microsecond short of the end is the end (clock readings are sums of steps).
    return now_ - track.start >= track.animation->delayTime() + track.animation->duration() - 1e-6;
}

// Returns the target once finished, marking the track stopped, and the start value during the
// delay. A spring is solved from the displacement from minus to and the carried velocity, and
// shown as to plus the offset. Other curves interpolate: from 0 to 10 at fraction 0.3 shows 3.
Animator::Vec Animator::evaluate(Track& track) const {
    if (finished(track)) {
        track.running = false;
        return track.to;
    }
    const Animation& animation = *track.animation;
    double elapsed = now_ - track.start - animation.delayTime();
    if (elapsed <= 0)
        return track.from;
    Vec shown{};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (animation.curve() == Animation::Curve::spring) {
            double x = 0, v = 0;
            animation.springState(elapsed, track.from[i] - track.to[i], track.velocity[i], x, v);
            shown[i] = track.to[i] + x;
        } else {
            shown[i] = track.from[i] + (track.to[i] - track.from[i]) * animation.fraction(elapsed);
        }
    }
    return shown;
}

// Gives the current speed per component, so a retargeted track starts with the motion it already
// had. Springs report their own velocity; other curves take a backward difference over one
// millisecond. With from 0 and to 10, a fraction moving from 0.500 to 0.502 gives 10 × 0.002 /
// 0.001 = 20 per second.
Animator::Vec Animator::velocityOf(const Track& track) const {
    Vec speed{};
    if (finished(track))
        return speed;
    const Animation& animation = *track.animation;
    double elapsed = now_ - track.start - animation.delayTime();
    if (elapsed <= 0)
        return speed;
    for (std::size_t i = 0; i < speed.size(); ++i) {
        if (animation.curve() == Animation::Curve::spring) {
            double x = 0, v = 0;
            animation.springState(elapsed, track.from[i] - track.to[i], track.velocity[i], x, v);
            speed[i] = v;
        } else {
            double step = 1e-3;
            double a = animation.fraction(elapsed - step), b = animation.fraction(elapsed);
            speed[i] = (track.to[i] - track.from[i]) * (b - a) / step;
        }
    }
    return speed;
}

// Creates the track if it is absent and stamps it with this pass, so endUpdate keeps it.
Animator::Track& Animator::touch(std::uint64_t key) {
    Track& track = tracks_[key];
    track.pass = pass_;
    return track;
}

Animator::Vec Animator::value(std::uint64_t identity, MotionSlot slot, const Vec& target,
                              const std::optional<Animation>& animation) {
    std::uint64_t key = keyOf(identity, slot);
    // Presence must be checked before touch, which inserts. A first sighting jumps straight to the
    // target.
    bool known = tracks_.count(key) != 0;
    Track& track = touch(key);
    if (!known) {
        track.from = track.to = target;
        return target;
    }
    // A new target with an animation restarts from what is shown now and at its current speed, so
    // an interrupted motion has no jump. Without one it snaps. An unchanged target just keeps
    // playing.
    if (!same(track.to, target)) {
        if (animation) {
            Vec shown = evaluate(track);
            Vec speed = velocityOf(track);
            track.from = shown;
            track.velocity = speed;
            track.to = target;
            track.start = now_;
            track.animation = animation;
            track.running = true;
        } else {
            // Fields in order: from, to, velocity, start, animation, running, pass.
            track = Track{target, target, {}, now_, std::nullopt, false, pass_};
        }
    }
    return evaluate(track);
}

double Animator::value(std::uint64_t identity, MotionSlot slot, double target,
                       const std::optional<Animation>& animation) {
    // Scalars travel in the first component; the others stay zero.
    return value(identity, slot, Vec{target, 0, 0, 0}, animation)[0];
}

QPointF Animator::value(std::uint64_t identity, MotionSlot slot, QPointF target,
                        const std::optional<Animation>& animation) {
    Vec shown = value(identity, slot, Vec{target.x(), target.y(), 0, 0}, animation);
    return {shown[0], shown[1]};
}

QColor Animator::value(std::uint64_t identity, MotionSlot slot, const QColor& target,
                       const std::optional<Animation>& animation) {
    Vec shown = value(identity, slot, colorVec(target), animation);
    // Channels are clamped because curves such as springs can overshoot beyond 0 and 1.
    auto channel = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(shown[0])), float(channel(shown[1])),
                            float(channel(shown[2])), float(channel(shown[3])));
}

// Returns the node's entrance progress, 0 to 1 in the first component. It also records the node's
// presence for this pass, which startDepartures compares with the previous pass. A node counts as
// arriving only when it was absent last pass and has no track.
double Animator::present(TransitionNode& node, const Transition& transition, const Env& env,
                         std::uint64_t enclosing, Layer* layer) {
    std::uint64_t identity = node.identity();
    auto self = std::static_pointer_cast<TransitionNode>(node.shared_from_this());
    present_[identity] = Presence{self, transition, enclosing, env.animationScope, layer};
    auto animation = animationFor(env);
    std::uint64_t key = keyOf(identity, MotionSlot::transition);
    bool arriving = !previous_.count(identity) && !tracks_.count(key);
    // A view coming back while its removal plays is the same view again: no second entrance.
    departing_.erase(
        std::remove_if(departing_.begin(), departing_.end(),
                       [&](const Departure& d) { return d.node->identity() == identity; }),
        departing_.end());
    // With no movement and full opacity, an entrance would look like nothing, so no track is made
    // and the node shows at 1.
    if (arriving && animation && !transition.insertion().moveTo &&
        transition.insertion().opacity == 1)
        arriving = false;  // nothing to show of an identity entrance
    if (arriving && animation) {
        Track& track = touch(key);
        track = Track{{0, 0, 0, 0}, {1, 0, 0, 0}, {}, now_, animation, true, pass_};
        return evaluate(track)[0];
    }
    // Without a track the node is fully present; with one, its entrance keeps playing.
    if (!tracks_.count(key))
        return 1;
    Track& track = touch(key);
    return evaluate(track)[0];
}

// For each identity present last pass but not in this one, a removal track running from 1 to 0 is
// started. It needs an animation resolved through the scope recorded when the node was last
// present, so a removal animates only when that scope fired in this pass or a transaction is open.
// Identity removals are skipped.
void Animator::startDepartures() {
    for (auto& [identity, presence] : previous_) {
        auto animation = animationFor(presence.scope);
        if (present_.count(identity) || !animation)
            continue;
        // Inside another leaving view: that one carries it out.
        if (presence.enclosing && previous_.count(presence.enclosing) &&
            !present_.count(presence.enclosing))
            continue;
        const auto& removal = presence.transition.removal();
        if (!removal.moveTo && removal.opacity == 1)
            continue;
        Departure departure{presence.node, presence.transition, presence.layer,
                            Track{{1, 0, 0, 0}, {0, 0, 0, 0}, {}, now_, animation, true, pass_}};
        departing_.push_back(std::move(departure));
    }
}

void Animator::endUpdate(const std::vector<std::unique_ptr<Layer>>& layers) {
    // Must run before previous_ is replaced, since it compares the two passes.
    startDepartures();
    previous_ = std::move(present_);
    present_.clear();
    // Tracks not touched in this pass belong to nodes no longer laid out and go.
    for (auto it = tracks_.begin(); it != tracks_.end();)
        it = it->second.pass == pass_ ? std::next(it) : tracks_.erase(it);
    departing_.erase(std::remove_if(departing_.begin(), departing_.end(),
                                    [&](Departure& d) {
                                        bool layerKept = std::any_of(
                                            layers.begin(), layers.end(),
                                            [&](auto& l) { return l.get() == d.layer; });
                                        // A removal is dropped once finished, or when its layer no
                                        // longer exists.
                                        return !layerKept || finished(d.track);
                                    }),
                     departing_.end());
    if (animating()) {
        scheduleFrame();
    } else if (ticket_) {
        foundation::MainQueue::cancel(ticket_);
        ticket_ = 0;
    }
}

// Each leaving node is told its removal progress and then painted into its own layer.
void Animator::paintDeparting(Layer& layer, QPainter& painter) {
    for (auto& departure : departing_)
        if (departure.layer == &layer) {
            departure.node->depart(evaluate(departure.track)[0]);
            departure.node->paint(painter);
        }
}

bool Animator::animating() const {
    if (!departing_.empty())
        return true;
    return std::any_of(tracks_.begin(), tracks_.end(),
                       [&](const auto& entry) { return !finished(entry.second); });
}

// Snaps every track to its target and drops all removals; start times are left as they are.
void Animator::finishAll() {
    for (auto& [key, track] : tracks_) {
        track.from = track.to;
        track.running = false;
    }
    departing_.clear();
}

// Drops all state and any pending frame; the host's destructor calls it first.
void Animator::clear() {
    if (ticket_)
        foundation::MainQueue::cancel(ticket_);
    ticket_ = 0;
    departing_.clear();
    present_.clear();
    previous_.clear();
    tracks_.clear();
}

// A nonzero ticket means a frame is pending, so at most one is queued. The ticket is reset before
// frame_ runs, so that frame can schedule the next.
void Animator::scheduleFrame() {
    if (ticket_)
        return;
    ticket_ = foundation::MainQueue::schedule(frameInterval, [this] {
        ticket_ = 0;
        frame_();
    });
}

void Animator::noteMovingSize(const std::shared_ptr<Node>& node) {
    movingSizes_.push_back(node);
}

// Held weakly, so nodes already gone are skipped. std::exchange empties the list before
// contentChanged runs, so nodes can be noted again for the next update. The host calls this before
// layout.
void Animator::dropSizesOfMovingNodes() {
    for (auto& weak : std::exchange(movingSizes_, {}))
        if (auto node = weak.lock())
            node->contentChanged();
}

}  // namespace ui
