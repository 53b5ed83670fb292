#pragma once

namespace brivane::ui {

// A damped spring that moves a value towards a target, described the way the toolkit's
// springs are: response (period of the undamped spring, seconds) and damping fraction
// (1 = no overshoot, below 1 = bounces). Retargeting keeps the current position and velocity.
class SpringMotion {
  public:
    SpringMotion(double response, double dampingFraction, double initialValue = 0.0);

    // Moves towards a new target from the state at time `now` (seconds).
    void retarget(double target, double now);

    double valueAt(double now) const;
    double velocityAt(double now) const;
    double target() const noexcept { return target_; }
    // Close enough to the target, and slow enough, to stop animating.
    bool isSettledAt(double now) const;

  private:
    double omega_;
    double damping_;
    double target_;
    double start_ = 0.0;
    double startOffset_ = 0.0;
    double startVelocity_ = 0.0;
};

} // namespace brivane::ui
