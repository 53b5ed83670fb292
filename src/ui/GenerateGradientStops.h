#pragma once

#include <QGradientStops>
#include <QStringList>

namespace brivane::ui {

// The six glow colours, in the order the stops are made.
inline const QStringList kGlowColorHexes{QStringLiteral("BC82F3"), QStringLiteral("F5B9EA"),
                                         QStringLiteral("8D9FFF"), QStringLiteral("FF6778"),
                                         QStringLiteral("FFBA71"), QStringLiteral("C686FF")};

// Six stops, one per glow colour, each at a random location in 0...1, sorted by location.
QGradientStops generateGradientStops();

} // namespace brivane::ui
