/*
 * Shows the app icon artwork in a fixed 100 x 100 label with a zero-offset drop shadow of blur
 * radius 16, black at alpha 84 of 255.
 */
#include "ui/ShadowedAppIcon.h"

#include "ui/SymbolIcons.h"

#include <QGraphicsDropShadowEffect>

namespace brivane::ui {

ShadowedAppIcon::ShadowedAppIcon(QWidget* parent) : QLabel(parent) {
    setFixedSize(kSize, kSize);
    setPixmap(SymbolIcons::artwork(QStringLiteral("AppIcon")).pixmap(kSize, kSize));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 84));
    setGraphicsEffect(shadow);
}

} // namespace brivane::ui
