#include "ui/TranslucentPanel.h"

#include "ui/ContinuousRoundedRect.h"

#include <QEvent>
#include <QPainter>

namespace brivane::ui {

TranslucentPanel::TranslucentPanel(bool emphasized, QWidget* parent)
    : QWidget(parent), emphasized_(emphasized) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void TranslucentPanel::setState(State state) {
    state_ = state;
    update();
}

bool TranslucentPanel::isEffectActive() const {
    switch (state_) {
    case State::active:
        return true;
    case State::inactive:
        return false;
    case State::followsWindowActiveState:
        break;
    }
    return isActiveWindow();
}

QColor TranslucentPanel::fillColor() const {
    QColor colour = palette().color(QPalette::Window);
    // Inactive, the panel is the plain window colour; active, it lets the backdrop through.
    double alpha = 1.0;
    if (isEffectActive()) {
        alpha = emphasized_ ? 0.88 : 0.82;
    }
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

void TranslucentPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Only a translucent window can show through the rounded corners; an opaque one would show
    // black there, so it gets its own plain colour instead.
    const bool translucent = window()->testAttribute(Qt::WA_TranslucentBackground);
    painter.fillRect(rect(), translucent ? QColor(Qt::transparent) : palette().color(QPalette::Window));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), fillColor());
}

void TranslucentPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange) {
        update();
    }
}

} // namespace brivane::ui
