/*
 * Blends two gradient stop lists stop by stop at an eased fraction, mixing each location and each
 * RGBA channel linearly. The ease-in-out Bezier built here also times HoverStyle's fade.
 */
#include "ui/GradientStopsTransition.h"

#include <QPointF>

#include <algorithm>
#include <utility>

namespace brivane::ui {
namespace {

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// Channels are mixed as floating-point RGB, with alpha mixed like the other channels rather than
// premultiplied.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        static_cast<float>(mix(a.redF(), b.redF(), t)), static_cast<float>(mix(a.greenF(), b.greenF(), t)),
        static_cast<float>(mix(a.blueF(), b.blueF(), t)), static_cast<float>(mix(a.alphaF(), b.alphaF(), t)));
}

} // namespace

GradientStopsTransition::GradientStopsTransition(QGradientStops from, QGradientStops to)
    : from_(std::move(from)), to_(std::move(to)) {}

QEasingCurve GradientStopsTransition::easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QGradientStops GradientStopsTransition::stopsAt(double progress) const {
    const double linear = std::clamp(progress, 0.0, 1.0);
    // Lists of different lengths cannot be paired stop by stop, so they jump to the target list at
    // any progress.
    if (linear >= 1.0 || from_.size() != to_.size())
        return to_;
    if (linear <= 0.0)
        return from_;
    // The curve is symmetric, so linear 0.5 gives 0.5: a location moving from 0.2 to 0.6 then sits
    // at 0.4.
    const double t = easing_.valueForProgress(linear);
    QGradientStops stops;
    stops.reserve(to_.size());
    for (qsizetype i = 0; i < to_.size(); ++i) {
        stops.append({mix(from_[i].first, to_[i].first, t), mix(from_[i].second, to_[i].second, t)});
    }
    return stops;
}

} // namespace brivane::ui
