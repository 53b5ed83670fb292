/*
 * Paints a rounded panel in the palette's window colour, with an alpha that depends on whether the
 * effect counts as active, and keeps five settings. Every setter stores its value and emits
 * settingAssigned with the setting's name, even when the value is unchanged; all setters except
 * setWantsLayer also schedule a repaint. Only state and emphasized affect the painted fill;
 * material, blending mode and wantsLayer are kept and reported but do not change what paintEvent
 * draws.
 */
#include "ui/TranslucentPanelBacking.h"

#include "ui/ContinuousRoundedRect.h"

#include <QEvent>
#include <QPainter>

namespace brivane::ui {

TranslucentPanelBacking::TranslucentPanelBacking(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void TranslucentPanelBacking::setMaterial(Material material) {
    material_ = material;
    update();
    emit settingAssigned(QStringLiteral("material"));
}

void TranslucentPanelBacking::setBlendingMode(BlendingMode mode) {
    blendingMode_ = mode;
    update();
    emit settingAssigned(QStringLiteral("blendingMode"));
}

void TranslucentPanelBacking::setState(State state) {
    state_ = state;
    update();
    emit settingAssigned(QStringLiteral("state"));
}

void TranslucentPanelBacking::setEmphasized(bool emphasized) {
    emphasized_ = emphasized;
    update();
    emit settingAssigned(QStringLiteral("emphasized"));
}

void TranslucentPanelBacking::setWantsLayer(bool wantsLayer) {
    // No update() here, because wantsLayer plays no part in painting.
    wantsLayer_ = wantsLayer;
    emit settingAssigned(QStringLiteral("wantsLayer"));
}

bool TranslucentPanelBacking::isEffectActive() const {
    switch (state_) {
    case State::active:
        return true;
    case State::inactive:
        return false;
    case State::followsWindowActiveState:
        break;
    }
    // With followsWindowActiveState the look tracks window activation; changeEvent repaints on
    // ActivationChange so the fill keeps up.
    return isActiveWindow();
}

QColor TranslucentPanelBacking::fillColor() const {
    QColor colour = palette().color(QPalette::Window);
    // Inactive material is the plain window colour; active material lets the backdrop through.
    // The emphasized look is a little denser.
    double alpha = 1.0;
    // The alpha comes out as 0.82 of 255, about 209, or 0.88, about 224, when emphasized, and
    // fully opaque when inactive.
    if (isEffectActive()) alpha = emphasized_ ? 0.88 : 0.82;
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

void TranslucentPanelBacking::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Source mode makes the next fill replace any earlier pixels instead of blending over them, so
    // the corners start out truly cleared.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Only a translucent window can show through the rounded corners; an opaque one would show
    // black there, so it gets its own plain colour instead.
    const bool translucent = window()->testAttribute(Qt::WA_TranslucentBackground);
    painter.fillRect(rect(), translucent ? QColor(Qt::transparent) : palette().color(QPalette::Window));
    // Back to SourceOver, so the rounded path blends its partial alpha over the cleared area
    // instead of punching through it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), fillColor());
}

void TranslucentPanelBacking::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // PaletteChange matters because fillColor reads the palette's window colour at paint time.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange) update();
}

} // namespace brivane::ui
