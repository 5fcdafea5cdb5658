#pragma once
// The nodes of .animation(animation, value) and .transition() (internal).

#include <any>
#include <functional>
#include <optional>

#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Nodes.hpp"
#include "platform/ui/core/Transition.hpp"

namespace ui {

struct AnimationScope;

// Changes inside move with `animation` in the update in which `value` differs from before.
class AnimationNode : public PassNode {
  public:
    AnimationNode(std::shared_ptr<Node> child, std::optional<Animation> animation, std::any value,
                  std::function<bool(const std::any&, const std::any&)> equal)
        : PassNode(std::move(child)),
          animation_(animation),
          value_(std::move(value)),
          equal_(std::move(equal)) {}

  protected:
    void onPrepare() override;
    void placeChildren() override;

  private:
    std::shared_ptr<AnimationScope> scope();
    std::optional<Animation> animation_;
    std::any value_;
    std::function<bool(const std::any&, const std::any&)> equal_;
};

class TransitionNode : public PassNode {
  public:
    TransitionNode(std::shared_ptr<Node> child, Transition transition)
        : PassNode(std::move(child)), transition_(transition) {}
    // Drawn on its way out at `progress` (1: where it was, 0: gone).
    void depart(double progress) {
        departing_ = true;
        progress_ = progress;
    }

  protected:
    void placeChildren() override;
    void draw(QPainter& painter) override;

  private:
    const Transition::Effect& effect() const {
        return departing_ ? transition_.removal() : transition_.insertion();
    }
    Transition transition_;
    double progress_ = 1;
    bool departing_ = false;
};

}  // namespace ui
