/*
 * Builds the stops of a glow gradient: each colour of kGlowColorHexes gets a random position in
 * [0, 1), and the stops are then put in ascending order.
 */
#include "capture/GenerateGradientStops.h"

#include "app/ColorFromHex.h"

#include <QRandomGenerator>

#include <algorithm>

namespace brivane::capture {

QGradientStops generateGradientStops() {
    QGradientStops stops;
    stops.reserve(kGlowColorHexes.size());
    for (const QString& hex : kGlowColorHexes) {
        stops.append({QRandomGenerator::global()->generateDouble(), app::colorFromHex(hex)});
    }
    // Gradient stops must be in increasing position order; the stable sort keeps colours that draw
    // the same position in list order.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    return stops;
}

} // namespace brivane::capture
