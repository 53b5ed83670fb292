/*
 * Draws the icon-and-text row of an ExpandableButton and sizes it from its expansion. Widths are
 * whole pixels built from the padding constants, the icon frame and the font's advance for the
 * text. setExpansion interpolates between the collapsed and expanded widths and fixes the widget
 * to that width. paintEvent draws the icon at a fixed left position and draws the text only after
 * setTextShown has turned it on.
 */
#include "ui/ExpandableButtonLabel.h"

#include "ui/SymbolIcons.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brivane::ui {

ExpandableButtonLabel::ExpandableButtonLabel(QString systemImage, QSizeF iconSize, QWidget* parent)
    : QAbstractButton(parent), systemImage_(std::move(systemImage)), iconFrame_(iconSize) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    // The icon is tinted with the palette's ButtonText colour, so it is rebuilt whenever the
    // palette changes.
    icon_ = ui::symbolIcon(systemImage_, palette().color(QPalette::ButtonText));
}

int ExpandableButtonLabel::collapsedWidth() const {
    // For example, an icon 17.3 wide gives ceil 18 + 4 + 2·4 = 30.
    return static_cast<int>(std::ceil(iconFrame_.width())) + kIconLeading + 2 * kSidePadding;
}

int ExpandableButtonLabel::expandedWidth() const {
    // An empty text still takes its padding and the spacing.
    return collapsedWidth() + kSpacing + 2 * kTextPadding + fontMetrics().horizontalAdvance(text());
}

void ExpandableButtonLabel::setExpansion(double expansion) {
    expansion_ = expansion;
    // Linear in expansion. With collapsed 30 and expanded 86, expansion 0.5 gives 58, and an
    // overshoot of 1.05 gives 88.8, rounded to 89, beyond the expanded width.
    const int width =
        static_cast<int>(std::lround(collapsedWidth() + (expandedWidth() - collapsedWidth()) * expansion));
    // A spring undershoot below 0 would shrink the row past its icon, so the width is held at
    // collapsedWidth.
    setFixedWidth(std::max(collapsedWidth(), width));
    update();
}

void ExpandableButtonLabel::setTextShown(bool shown) {
    if (shown == textShown_)
        return;
    textShown_ = shown;
    update();
}

QSize ExpandableButtonLabel::sizeHint() const {
    // For example, an icon 16 high gives 16 + 2·10 = 36.
    const int height = static_cast<int>(std::ceil(iconFrame_.height())) + 2 * kIconVertical;
    // Uses the current width() so the layout follows the animated width, never below collapsed.
    return {std::max(collapsedWidth(), width()), height};
}

QSize ExpandableButtonLabel::minimumSizeHint() const {
    return {collapsedWidth(), sizeHint().height()};
}

void ExpandableButtonLabel::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        icon_ = ui::symbolIcon(systemImage_, palette().color(QPalette::ButtonText));
        update();
    }
}

void ExpandableButtonLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double iconLeft = kSidePadding + kIconLeading;
    const QRectF iconRect(iconLeft, (height() - iconFrame_.height()) / 2.0, iconFrame_.width(),
                          iconFrame_.height());
    icon_.paint(&painter, iconRect.toAlignedRect(), Qt::AlignCenter,
                isEnabled() ? QIcon::Normal : QIcon::Disabled);
    if (!textShown_)
        return;
    painter.setPen(palette().color(QPalette::ButtonText));
    // With the icon's right edge at 25.3, the text starts at 26 + 8 + 4 = 38.
    const int textLeft = static_cast<int>(std::ceil(iconRect.right())) + kSpacing + kTextPadding;
    // Clipping at the right padding cuts the text at the row's current edge while the width
    // animates.
    painter.setClipRect(QRect(0, 0, width() - kSidePadding, height()));
    painter.drawText(QRect(textLeft, 0, fontMetrics().horizontalAdvance(text()) + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace brivane::ui
