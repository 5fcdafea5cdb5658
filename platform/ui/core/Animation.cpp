/*
 * Models animation timing: four cubic-Bézier easing curves mapped from elapsed time to a fraction
 * of the way done, and a damped spring solved in closed form for displacement and velocity.
 * withAnimation sets a process-wide current animation only while its changes run, and
 * currentTransaction exposes it to readers. The previous value is restored afterwards, so nested
 * blocks unwind correctly.
 */
#include "platform/ui/core/Animation.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Cubic Bézier timing curves through (0,0), (x1,y1), (x2,y2), (1,1), as the platform's named
// curves are defined.
struct Bezier {
    double x1, y1, x2, y2;
    // One Bernstein coordinate of the cubic with end points 0 and 1, where a and b are the two
    // control-point coordinates.
    static double at(double a, double b, double t) {
        double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    }
    // Bisects t over 40 steps, leaving an interval of about 2⁻⁴⁰, so the curve's x matches the
    // requested x. It then returns y at that t. This relies on x(t) rising monotonically, which
    // holds for control x values in 0…1.
    double solve(double x) const {
        double low = 0, high = 1;
        for (int i = 0; i < 40; ++i) {
            double mid = (low + high) / 2;
            (at(x1, x2, mid) < x ? low : high) = mid;
        }
        return at(y1, y2, (low + high) / 2);
    }
};

// The settle threshold: by duration(), the envelope of the slowest motion has fallen to this share
// of its start.
const double settleFraction = 0.0005;  // of the starting distance, when a spring counts as still

std::optional<Animation>& transaction() {
    static std::optional<Animation> current;
    return current;
}
}  // namespace

Animation Animation::linear(double duration) {
    return {Curve::linear, std::max(0.0, duration)};
}
Animation Animation::easeIn(double duration) {
    return {Curve::easeIn, std::max(0.0, duration)};
}
Animation Animation::easeOut(double duration) {
    return {Curve::easeOut, std::max(0.0, duration)};
}
Animation Animation::easeInOut(double duration) {
    return {Curve::easeInOut, std::max(0.0, duration)};
}

Animation Animation::spring(double response, double dampingFraction) {
    // A spring's duration_ stays 0, so fraction returns 1 for it, and duration() derives its
    // length from response and damping instead.
    Animation a(Curve::spring, 0);
    // Both values are clamped to at least 0.01, which keeps ω = 2π/response finite and the damping
    // positive.
    a.response_ = std::max(0.01, response);
    a.damping_ = std::max(0.01, dampingFraction);
    return a;
}

Animation Animation::interactiveSpring(double response, double dampingFraction) {
    return spring(response, dampingFraction);
}

Animation Animation::delay(double seconds) const {
    Animation a = *this;
    a.delay_ = std::max(0.0, seconds);
    return a;
}

double Animation::duration() const {
    if (curve_ != Curve::spring)
        return duration_;
    // The envelope e^(−ζω t) of the slowest mode falls below the settle fraction.
    double omega = 2 * M_PI / response_;
    // An overdamped spring decays at its slow rate, ω(ζ − √(ζ² − 1)). With the defaults, ω ≈ 11.42
    // and decay ≈ 9.42, and −ln 0.0005 ≈ 7.60 gives about 0.81 s. The result is capped at 10 s.
    double decay =
        damping_ < 1 ? damping_ * omega : omega * (damping_ - std::sqrt(damping_ * damping_ - 1));
    return std::min(10.0, -std::log(settleFraction) / std::max(decay, 1e-3));
}

double Animation::fraction(double elapsed) const {
    // A zero duration, and every spring, reports finished at once. Negative elapsed time reports
    // not started.
    if (duration_ <= 0 || elapsed >= duration_)
        return 1;
    if (elapsed <= 0)
        return 0;
    double x = elapsed / duration_;
    switch (curve_) {
        case Curve::linear:
            return x;
        case Curve::easeIn:
            return Bezier{0.42, 0, 1, 1}.solve(x);
        case Curve::easeOut:
            return Bezier{0, 0, 0.58, 1}.solve(x);
        case Curve::easeInOut:
            return Bezier{0.42, 0, 0.58, 1}.solve(x);
        case Curve::spring:
            break;
    }
    return x;
}

void Animation::springState(double t, double x0, double v0, double& x, double& v) const {
    double w = 2 * M_PI / response_;
    double z = damping_;
    if (t <= 0) {
        x = x0;
        v = v0;
        return;
    }
    // The coefficients are chosen so that x(0) = x0 and v(0) = v0. The underdamped case oscillates
    // at wd inside the decaying envelope. The exactly critical case uses (x0 + bt)e^(−ωt). The
    // overdamped case sums two real exponentials.
    if (z < 1) {
        double wd = w * std::sqrt(1 - z * z);
        double e = std::exp(-z * w * t);
        double b = (v0 + z * w * x0) / wd;
        double c = std::cos(wd * t), s = std::sin(wd * t);
        x = e * (x0 * c + b * s);
        v = -z * w * x + e * (-x0 * wd * s + b * wd * c);
    } else if (z == 1) {
        double e = std::exp(-w * t);
        double b = v0 + w * x0;
        x = e * (x0 + b * t);
        v = e * (b - w * (x0 + b * t));
    } else {
        double root = w * std::sqrt(z * z - 1);
        double r1 = -z * w + root, r2 = -z * w - root;
        double c2 = (v0 - r1 * x0) / (r2 - r1);
        double c1 = x0 - c2;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
        v = c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
    }
}

void animateNextUpdate(const Animation& animation);  // Host.cpp

void withAnimation(const Animation& animation, const std::function<void()>& changes) {
    // The outer transaction is saved so that a nested withAnimation restores it instead of
    // clearing it. The update is then flagged with this block's animation after the block has run.
    auto outer = transaction();
    transaction() = animation;
    if (changes)
        changes();
    transaction() = outer;
    animateNextUpdate(animation);
}

void withAnimation(const std::function<void()>& changes) {
    withAnimation(Animation(), changes);
}

std::optional<Animation> currentTransaction() {
    return transaction();
}

}  // namespace ui
