/*
 * Builds a new random gradient by placing each glow colour at a uniformly random position.
 */
#include "ui/GenerateGradientStops.h"

#include "ui/ColorFromHex.h"

#include <QRandomGenerator>

#include <algorithm>

namespace brivane::ui {

QGradientStops generateGradientStops() {
    QGradientStops stops;
    stops.reserve(kGlowColorHexes.size());
    for (const QString& hex : kGlowColorHexes) {
        stops.append({QRandomGenerator::global()->generateDouble(), ui::colorFromHex(hex)});
    }
    // The stable sort keeps colour order for stops that land on equal positions.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    return stops;
}

} // namespace brivane::ui
