/*
 * Lays a dimming layer over the frozen picture and hands every left-button event to its
 * SelectionModel. It repaints when the model reports a change, and after each release with a box
 * it emits where the action bar goes. captureSelection crops the normalised box straight from the
 * frozen frame it was given, so the captured pixels are the ones shown. It puts the crop on the
 * clipboard and reports it, or reports failure.
 */
#include "capture/SelectionOverlay.h"

#include "capture/ActionBarPlacement.h"
#include "capture/PictureMimeData.h"
#include "capture/ScreenPicture.h"

#include "brivane/logger/Log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cstdio>

namespace brivane::capture {

SelectionOverlay::SelectionOverlay(QScreen* screen, QImage frame, QWidget* parent)
    : QWidget(parent), screen_(screen), frame_(std::move(frame)) {
    setMouseTracking(true); // hover moves reach the view for the cursor rules
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::CrossCursor);
    // Covers the parent exactly; without a parent it is sized to the screen.
    if (parent != nullptr) {
        setGeometry(parent->rect());
    } else if (screen != nullptr) {
        resize(screen->geometry().size());
    }
}

SelectionOverlay::~SelectionOverlay() {
    // Prints a fixed trace line to stdout on destruction.
    std::fputs("######## - GettingImageView deinit call\n", stdout);
    std::fflush(stdout);
}

QRectF SelectionOverlay::screenGeometry() const {
    // If the screen is gone, the overlay's own global rectangle stands in for the area the bar
    // must fit.
    if (screen_) {
        return screen_->geometry();
    }
    return QRectF(mapToGlobal(QPoint(0, 0)), size());
}

void SelectionOverlay::applyCursor() {
    setCursor(model_.cursor() == SelectionModel::Cursor::crosshair ? Qt::CrossCursor : Qt::ArrowCursor);
}

void SelectionOverlay::mousePressEvent(QMouseEvent* event) {
    // Other buttons are ignored, so they propagate to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    model_.mouseDown(event->position());
    applyCursor();
    emit mousePressed();
    // No repaint: the previous box stays until the first drag or the release.
}

void SelectionOverlay::mouseMoveEvent(QMouseEvent* event) {
    // With the left button held, a move is a drag and only repaints when the box changed. Hover
    // only updates the cursor.
    if (event->buttons() & Qt::LeftButton) {
        if (model_.mouseDragged(event->position())) {
            update();
        }
        return;
    }
    model_.mouseMoved(event->position());
    applyCursor();
}

void SelectionOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The model has just normalised the box, so the placement uses the final rectangle.
    if (model_.mouseUp(event->position())) {
        if (const auto box = model_.box()) {
            emit actionBarPlacement(ActionBarPlacement::origin(*box, screenGeometry(), barSize_));
        }
    }
    update();
}

void SelectionOverlay::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // 255 × 0.6 + 0.5 = 153.5, which truncates to alpha 153.
    const QColor dim(0, 0, 0, static_cast<int>(255 * kDimAlpha + 0.5));
    const auto box = model_.normalizedBox();
    if (!box) {
        painter.fillRect(rect(), dim);
        return;
    }
    // Everything but the box: the frozen picture shows undimmed through the hole.
    QPainterPath outside;
    // The box lies inside both rectangles, so even-odd filling leaves it unpainted, forming the
    // hole.
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(QRectF(rect()));
    outside.addRect(*box);
    painter.fillPath(outside, dim);

    if (!model_.handlesVisible()) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, kHandleWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    for (const auto& handle : model_.handles()) {
        painter.drawPolyline(handle.data(), static_cast<int>(handle.size()));
    }
}

void SelectionOverlay::captureSelection(const actions::CaptureAction& prompt) {
    // The box is in the overlay's points, which cropFrame maps through the frame's pixel ratio.
    const auto box = model_.normalizedBox();
    if (!box) {
        return;
    }
    const auto image = ScreenPicture::cropFrame(frame_, *box);
    if (!image) {
        logger::log("The boxed area gave no picture; the capture ends", logger::Level::error);
        emit captureFailed();
        return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        // setMimeData takes ownership of the new object, so it is not deleted here.
        clipboard->setMimeData(new PictureMimeData(*image));
    }
    emit selectionCaptured(*image, prompt);
}

} // namespace brivane::capture
