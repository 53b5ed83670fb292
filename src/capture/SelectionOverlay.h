#pragma once

#include "actions/CaptureAction.h"
#include "capture/SelectionModel.h"

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <QScreen>

namespace brivane::capture {

// The selection layer over the frozen screen: dims everything outside the box, draws the corner
// handles and forwards the mouse to the selection model. The box's pixels are cut from the frozen
// frame itself, so what the user boxed is exactly what is captured.
class SelectionOverlay final : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kDimAlpha = 0.6;
    static constexpr double kHandleWidth = 4.0;

    // `frame`: the frozen picture of `screen` (pixels at the screen's density).
    SelectionOverlay(QScreen* screen, QImage frame, QWidget* parent = nullptr);
    ~SelectionOverlay() override;

    SelectionModel& model() noexcept { return model_; }
    QScreen* screen() const { return screen_; }

    // The bar's size, read when it is placed (the bar window's own size).
    void setActionBarSize(QSizeF size) { barSize_ = size; }

    // Cuts the box out of the frozen frame, puts it on the clipboard and reports it with the prompt.
    // Without a box nothing happens; a box that yields no picture ends the capture (logged).
    void captureSelection(const actions::CaptureAction& prompt);

  signals:
    // Every left-button press (the capture window hides its instruction then).
    void mousePressed();
    // After every mouse-up with a box: where the action bar's top-left corner goes (global).
    void actionBarPlacement(QPointF globalTopLeft);
    void selectionCaptured(const QImage& image, const brivane::actions::CaptureAction& prompt);
    void captureFailed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void applyCursor();
    QRectF screenGeometry() const;

    SelectionModel model_;
    QPointer<QScreen> screen_;
    QImage frame_;
    QSizeF barSize_{350.0, 45.0};
};

} // namespace brivane::capture
