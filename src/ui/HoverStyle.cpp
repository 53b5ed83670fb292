/*
 * Turns a button into a flat label and paints a rounded hover background behind it, with the
 * corner radius chosen by the subclass. The event filter on the button maps enter and leave events
 * to setHovering, which either fades progress_ towards 0 or 1 or sets it at once, and each change
 * repaints the button. On every paint event the background is filled first, with the hover
 * colour's alpha scaled by progress_, and the button then draws its label over it.
 */
#include "ui/HoverStyle.h"

#include "ui/ContinuousRoundedRect.h"
#include "ui/GradientStopsTransition.h"
#include "ui/SharedColors.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

namespace brivane::ui {

HoverStyle::HoverStyle(QAbstractButton* button, ColorScheme scheme, int animatedMs)
    : QObject(button), button_(button), target_(button), colorScheme_(scheme) {
    if (animatedMs > 0) {
        // Made only for a positive duration; without it setHovering sets progress_ directly.
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(animatedMs);
        fade_->setEasingCurve(GradientStopsTransition::easeInOut());
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            progress_ = value.toDouble();
            if (button_)
                button_->update();
        });
    }
    if (!button)
        return;
    // Plain style: the label only, no chrome in any state.
    button->setAttribute(Qt::WA_Hover);
    if (auto* push = qobject_cast<QPushButton*>(button))
        push->setFlat(true);
    if (auto* tool = qobject_cast<QToolButton*>(button))
        tool->setAutoRaise(true);
    // An existing style sheet is left as it is, so the caller's own sheet wins over the
    // transparent default.
    if (button->styleSheet().isEmpty())
        button->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    button->installEventFilter(this);
    // A pointer already over the button would otherwise go unnoticed until the next enter event.
    if (button->underMouse())
        setHovering(true);
}

HoverStyle::~HoverStyle() = default;

QColor HoverStyle::hoverBackground(ColorScheme scheme) {
    QColor colour = ui::SharedColors::hoverColor();
    colour.setAlphaF(
        static_cast<float>(colour.alphaF() * (scheme == ColorScheme::dark ? kDarkOpacity : kLightOpacity)));
    return colour;
}

void HoverStyle::setColorScheme(ColorScheme scheme) {
    if (scheme == colorScheme_)
        return;
    colorScheme_ = scheme;
    if (button_)
        button_->update();
}

QColor HoverStyle::backgroundColor() const {
    QColor colour = hoverBackground(colorScheme_);
    // Halfway through a dark-scheme fade, 0.54 × 0.5 gives alpha 0.27.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * progress_));
    return colour;
}

void HoverStyle::setHovering(bool hovering) {
    if (hovering == isHovering_)
        return;
    isHovering_ = hovering;
    const double target = hovering ? 1.0 : 0.0;
    if (fade_) {
        // A fade that turns round starts from where the running one is.
        fade_->stop();
        // Starting from progress_ means a reversed fade picks up where the running one stopped,
        // with no jump.
        fade_->setStartValue(progress_);
        fade_->setEndValue(target);
        fade_->start();
    } else {
        progress_ = target;
    }
    if (button_)
        button_->update();
    emit hoveringChanged(hovering);
}

bool HoverStyle::eventFilter(QObject* watched, QEvent* event) {
    // Compared as plain objects: converting `watched` to a button while it is being destroyed
    // (child widgets still send events then) is undefined.
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::Enter:
            setHovering(true);
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            setHovering(false);
            break;
        case QEvent::Paint:
            // Drawn before the button paints its label over it.
            paintBackground();
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the button still handles its hover and paint events
    // itself.
    return QObject::eventFilter(watched, event);
}

void HoverStyle::paintBackground() {
    const QColor colour = backgroundColor();
    // At zero alpha nothing is painted, which covers both the resting state and a fade that has
    // fully ended.
    if (!button_ || colour.alpha() == 0)
        return;
    QPainter painter(button_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(button_->rect()), cornerRadius()), colour);
}

} // namespace brivane::ui
