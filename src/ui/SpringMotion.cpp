/*
 * Models an under-damped spring in closed form. retarget samples the current position and
 * velocity, then restarts the solution from them around the new target, so the motion stays smooth
 * when the target changes.
 */
#include "ui/SpringMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivane::ui {

SpringMotion::SpringMotion(double response, double dampingFraction, double initialValue)
    : omega_(2.0 * std::numbers::pi / std::max(response, 1e-3)),
      damping_(std::clamp(dampingFraction, 0.0, 0.999)), target_(initialValue) {}

void SpringMotion::retarget(double target, double now) {
    const double value = valueAt(now);
    const double velocity = velocityAt(now);
    start_ = now;
    // The offset is stored relative to the new target, so valueAt decays it towards zero around
    // target_.
    startOffset_ = value - target;
    startVelocity_ = velocity;
    target_ = target;
}

// Under-damped solution x(t) = e^(-z w t) (A cos(wd t) + B sin(wd t)) around the target.
double SpringMotion::valueAt(double now) const {
    // Times before the start are clamped to it, which returns the starting state.
    const double t = std::max(0.0, now - start_);
    const double decay = damping_ * omega_;
    const double wd = omega_ * std::sqrt(1.0 - damping_ * damping_);
    const double a = startOffset_;
    const double b = (startVelocity_ + decay * a) / wd;
    return target_ + std::exp(-decay * t) * (a * std::cos(wd * t) + b * std::sin(wd * t));
}

double SpringMotion::velocityAt(double now) const {
    const double t = std::max(0.0, now - start_);
    const double decay = damping_ * omega_;
    const double wd = omega_ * std::sqrt(1.0 - damping_ * damping_);
    const double a = startOffset_;
    const double b = (startVelocity_ + decay * a) / wd;
    const double e = std::exp(-decay * t);
    // This is the time derivative of the expression in valueAt, so at t = 0 it gives back
    // startVelocity_.
    return e * ((b * wd - decay * a) * std::cos(wd * t) - (a * wd + decay * b) * std::sin(wd * t));
}

bool SpringMotion::isSettledAt(double now) const {
    return std::abs(valueAt(now) - target_) < 1e-3 && std::abs(velocityAt(now)) < 1e-2;
}

} // namespace brivane::ui
