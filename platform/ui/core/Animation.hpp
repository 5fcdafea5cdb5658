#pragma once
// Animations: how drawn values move from their old to their new place. Model state always
// changes at once; only what is drawn (offsets, opacity, fixed frames, shape colours, scroll
// positions, transitions) follows it over time, frame by frame on the main queue's clock.
//     ui::withAnimation(ui::Animation::easeOut(0.5), [&] { offset_ = -240; });
//     content.offset(*offset_, 0).animation(ui::Animation::spring(), *open_);

#include <functional>
#include <optional>

namespace ui {

class Animation {
  public:
    enum class Curve { linear, easeIn, easeOut, easeInOut, spring };

    // The framework's default: an ease-in-out of 0.35 s.
    Animation() = default;
    static Animation linear(double duration = 0.35);
    static Animation easeIn(double duration = 0.35);
    static Animation easeOut(double duration = 0.35);
    static Animation easeInOut(double duration = 0.35);
    // A damped spring: `response` is the period of the undamped oscillation in seconds,
    // `dampingFraction` 1 settles without overshoot, less bounces. A spring keeps the velocity
    // of the motion it interrupts.
    static Animation spring(double response = 0.55, double dampingFraction = 0.825);
    // The spring for values following a finger: quick and barely bouncing.
    static Animation interactiveSpring(double response = 0.15, double dampingFraction = 0.86);
    // Starts after `seconds` (the value stays where it was until then).
    Animation delay(double seconds) const;

    Curve curve() const { return curve_; }
    double duration() const;  // seconds until the value rests (a spring: until it settles)
    double delayTime() const { return delay_; }
    double response() const { return response_; }
    double dampingFraction() const { return damping_; }

    // For the timing curves: the fraction of the way done after `elapsed` seconds (0…1).
    double fraction(double elapsed) const;
    // For springs: the remaining displacement and velocity `elapsed` seconds after starting at
    // displacement `from` (value − target) with velocity `velocity` (units per second).
    void springState(double elapsed, double from, double velocity, double& displacement,
                     double& speed) const;

    bool operator==(const Animation&) const = default;

  private:
    Animation(Curve curve, double duration) : curve_(curve), duration_(duration) {}
    Curve curve_ = Curve::easeInOut;
    double duration_ = 0.35;
    double response_ = 0.55;
    double damping_ = 0.825;
    double delay_ = 0;
};

// Runs `changes` (state changes) so that what they change on screen moves with `animation`.
void withAnimation(const Animation& animation, const std::function<void()>& changes);
void withAnimation(const std::function<void()>& changes);  // the default animation

// The animation of the withAnimation block running now, if any (hosts read it when the changes
// are made, for the update that shows them).
std::optional<Animation> currentTransaction();

}  // namespace ui
