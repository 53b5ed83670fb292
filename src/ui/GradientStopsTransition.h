#pragma once

#include <QEasingCurve>
#include <QGradientStops>

namespace brivane::ui {

// The change of a stop list from one value to another, stop by stop (colour and location),
// timed with the standard ease-in-out curve, cubic Bezier (0.42, 0)-(0.58, 1).
class GradientStopsTransition {
  public:
    GradientStopsTransition() = default;
    GradientStopsTransition(QGradientStops from, QGradientStops to);

    // The stop list at linear progress 0...1 of the transition's duration.
    QGradientStops stopsAt(double progress) const;

    const QGradientStops& from() const noexcept { return from_; }
    const QGradientStops& to() const noexcept { return to_; }

    static QEasingCurve easeInOut();

  private:
    QGradientStops from_;
    QGradientStops to_;
    QEasingCurve easing_ = easeInOut();
};

} // namespace brivane::ui
