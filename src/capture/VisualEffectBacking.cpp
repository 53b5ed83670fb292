/*
 * Paints a translucent backdrop with rounded corners for a widget. The setters store material,
 * blending mode, state, emphasis and the layer wish, and all but setWantsLayer schedule a repaint;
 * every setter then names its setting through settingAssigned. Painting first clears the widget to
 * transparent or to the window colour, then fills a continuous rounded rect whose alpha depends on
 * whether the effect counts as active. Activation and palette changes trigger a repaint, because
 * both feed the fill colour.
 */
#include "capture/VisualEffectBacking.h"

#include "capture/ContinuousRoundedRect.h"

#include <QEvent>
#include <QPainter>

namespace brivane::capture {

VisualEffectBacking::VisualEffectBacking(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void VisualEffectBacking::setMaterial(Material material) {
    material_ = material;
    update();
    emit settingAssigned(QStringLiteral("material"));
}

void VisualEffectBacking::setBlendingMode(BlendingMode mode) {
    blendingMode_ = mode;
    update();
    emit settingAssigned(QStringLiteral("blendingMode"));
}

void VisualEffectBacking::setState(State state) {
    state_ = state;
    update();
    emit settingAssigned(QStringLiteral("state"));
}

void VisualEffectBacking::setEmphasized(bool emphasized) {
    emphasized_ = emphasized;
    update();
    emit settingAssigned(QStringLiteral("emphasized"));
}

// No repaint here, since paintEvent does not read the layer wish.
void VisualEffectBacking::setWantsLayer(bool wantsLayer) {
    wantsLayer_ = wantsLayer;
    emit settingAssigned(QStringLiteral("wantsLayer"));
}

// followsWindowActiveState defers to the window's activation, so the result changes with focus;
// changeEvent repaints on ActivationChange to follow it.
bool VisualEffectBacking::isEffectActive() const {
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

QColor VisualEffectBacking::fillColor() const {
    QColor colour = palette().color(QPalette::Window);
    // Inactive material is the plain window colour; active material lets the backdrop through.
    // The emphasized look is a little denser.
    double alpha = 1.0;
    // For example, active and emphasized gives alpha 0.88, active alone gives 0.82, and an
    // inactive effect stays opaque at 1.0.
    if (isEffectActive()) alpha = emphasized_ ? 0.88 : 0.82;
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

void VisualEffectBacking::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode replaces pixels instead of blending, so the fill below really clears what was
    // there before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Only a translucent window can show through the rounded corners; an opaque one would show
    // black there, so it gets its own plain colour instead.
    const bool translucent = window()->testAttribute(Qt::WA_TranslucentBackground);
    painter.fillRect(rect(), translucent ? QColor(Qt::transparent) : palette().color(QPalette::Window));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), fillColor());
}

void VisualEffectBacking::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange) update();
}

} // namespace brivane::capture
