#pragma once
// A host's animations (internal): per node identity and property, the value drawn now on its
// way to the value the layout asked for; views being removed while their transition plays; and
// the frame timer, which runs only while something moves.

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Transition.hpp"

namespace ui {

class Node;
class Layer;
class TransitionNode;
struct Env;

// The state of one .animation(animation, value) modifier, kept by its identity.
struct AnimationScope {
    std::optional<Animation> animation;  // none: changes inside jump
    std::uint64_t firedPass = 0;         // the update in which its value last changed
    std::any value;
    std::shared_ptr<AnimationScope> outer;  // the enclosing modifier's
};

// What each animated property of a node is called in the animator.
enum class MotionSlot : std::uint64_t {
    offset = 1,
    opacity,
    rotation,
    frameSize,
    fill,
    stroke,
    scroll,
    transition
};

class Animator {
  public:
    using Vec = std::array<double, 4>;
    explicit Animator(std::function<void()> frame);
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // Each update begins with its clock reading and the withAnimation animation it shows.
    void beginUpdate(std::uint64_t pass, std::optional<Animation> transaction);
    // Drops what no node asked for, starts removals, and runs the frame timer while needed.
    void endUpdate(const std::vector<std::unique_ptr<Layer>>& layers);

    // The animation that changes of a node in this environment move with, in this update.
    std::optional<Animation> animationFor(const Env& env) const;
    std::optional<Animation> animationFor(const std::shared_ptr<AnimationScope>& scope) const;
    // The value to draw for `target` (animated from the value drawn so far when it changed).
    Vec value(std::uint64_t identity, MotionSlot slot, const Vec& target,
              const std::optional<Animation>& animation);
    double value(std::uint64_t identity, MotionSlot slot, double target,
                 const std::optional<Animation>& animation);
    QPointF value(std::uint64_t identity, MotionSlot slot, QPointF target,
                  const std::optional<Animation>& animation);
    QColor value(std::uint64_t identity, MotionSlot slot, const QColor& target,
                 const std::optional<Animation>& animation);

    // A node with a transition placed in this update; returns how far in it is (1: in place).
    double present(TransitionNode& node, const Transition& transition, const Env& env,
                   std::uint64_t enclosingTransition, Layer* layer);
    void paintDeparting(Layer& layer, QPainter& painter);
    std::size_t departingCount() const { return departing_.size(); }

    bool animating() const;
    // A node whose layout size is moving: its kept sizes are dropped before each update's layout
    // until it stops, so the frames around it follow.
    void noteMovingSize(const std::shared_ptr<Node>& node);
    void dropSizesOfMovingNodes();
    // Every motion jumps to its end (tests that need the final frames).
    void finishAll();
    // Lets go of every node and stops the frame timer (the host is going).
    void clear();
    double now() const { return now_; }

  private:
    struct Track {
        Vec from{}, to{}, velocity{};
        double start = 0;
        std::optional<Animation> animation;
        bool running = false;
        std::uint64_t pass = 0;
    };
    struct Presence {
        std::shared_ptr<TransitionNode> node;
        Transition transition;
        std::uint64_t enclosing = 0;
        std::shared_ptr<AnimationScope> scope;  // what its removal moves with
        Layer* layer = nullptr;
    };
    struct Departure {
        std::shared_ptr<TransitionNode> node;
        Transition transition;
        Layer* layer = nullptr;
        Track track;  // progress from 1 to 0
    };

    Vec evaluate(Track& track) const;
    Vec velocityOf(const Track& track) const;
    bool finished(const Track& track) const;
    Track& touch(std::uint64_t key);
    void startDepartures();
    void scheduleFrame();

    std::function<void()> frame_;
    foundation::MainQueue::Ticket ticket_ = 0;
    std::uint64_t pass_ = 0;
    double now_ = 0;
    std::optional<Animation> transaction_;
    std::unordered_map<std::uint64_t, Track> tracks_;
    std::unordered_map<std::uint64_t, Presence> present_, previous_;
    std::vector<Departure> departing_;
    std::vector<std::weak_ptr<Node>> movingSizes_;
};

// The host's animator of a node (null when the node is not hosted).
Animator* animatorOf(const Env& env);

}  // namespace ui
