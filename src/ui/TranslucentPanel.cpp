#include "ui/TranslucentPanel.h"

#include <QEvent>
#include <QResizeEvent>

namespace brivane::ui {

TranslucentPanel::Coordinator::Coordinator(QWidget* host) : visualEffectView_(new TranslucentPanelBacking(host)) {
    visualEffectView_->setBlendingMode(BlendingMode::withinWindow);
}

TranslucentPanel::TranslucentPanel(Material material, BlendingMode blendingMode, State state, bool emphasized,
                                   QWidget* parent)
    : QWidget(parent), material_(material), blendingMode_(blendingMode), state_(state), emphasized_(emphasized),
      coordinator_(makeCoordinator(this)), view_(makeView()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    view_->setGeometry(rect());
    view_->lower();
}

TranslucentPanel::~TranslucentPanel() = default;

std::unique_ptr<TranslucentPanel::Coordinator> TranslucentPanel::makeCoordinator(QWidget* host) {
    return std::make_unique<Coordinator>(host);
}

TranslucentPanelBacking* TranslucentPanel::makeView() {
    return coordinator_->visualEffectView();
}

void TranslucentPanel::updatePlatformView() {
    TranslucentPanelBacking* view = coordinator_->visualEffectView();
    view->setMaterial(material_);
    view->setBlendingMode(blendingMode_);
    view->setState(state_);
    view->setEmphasized(emphasized_);
    view->setWantsLayer(true);
    updated_ = true;
}

void TranslucentPanel::setMaterial(Material material) {
    material_ = material;
    updatePlatformView();
}

void TranslucentPanel::setBlendingMode(BlendingMode mode) {
    blendingMode_ = mode;
    updatePlatformView();
}

void TranslucentPanel::setState(State state) {
    state_ = state;
    updatePlatformView();
}

void TranslucentPanel::setEmphasized(bool emphasized) {
    emphasized_ = emphasized;
    updatePlatformView();
}

bool TranslucentPanel::event(QEvent* event) {
    // The first update comes when the view is about to be shown.
    if (event->type() == QEvent::Polish && !updated_) updatePlatformView();
    return QWidget::event(event);
}

void TranslucentPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view_->setGeometry(QRect(QPoint(0, 0), event->size()));
}

} // namespace brivane::ui
