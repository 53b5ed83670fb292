#pragma once

#include "ui/GlowBorderRenderer.h"
#include "ui/GlowUnderlay.h"
#include "ui/GradientStopsTransition.h"

#include <QElapsedTimer>
#include <QGradientStops>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QImage;

namespace brivane::ui {

class GlowModel;

// The animated, multicoloured glowing border of the action bar and the answer windows.
// As a child it covers its parent's whole area and stays above its siblings; it lets mouse
// events through.
//
// It owns two repeating colour timers: every 1.25 s (the thin line's) and every 1.3 s (the blurred
// line's) the stops are redrawn at random and the border changes to them over 0.5 s or 0.9 s.
// When it comes on screen it starts them, unless another border over the same model already
// drives that line; the model can stop the running ones.
//
// Between changes nothing is drawn. A change is drawn at kFrameInterval, and a frame is the glow's
// own layer: the band's pixels below the glow, kept from the window's last paint, with the
// recoloured glow over them, written into the window's backing store and flushed, so the widgets
// below (an answer's text) are not painted again for it; a widget above the glow is drawn over
// it again. Where those pixels are not kept yet, or the window cannot be drawn into so, the frame
// is an ordinary update of the band.
class GlowBorder : public QWidget {
    Q_OBJECT
  public:
    enum class Line { thin, blurred };

    static constexpr std::chrono::milliseconds kThinLineInterval{1250};
    static constexpr std::chrono::milliseconds kBlurredLineInterval{1300};
    static constexpr std::chrono::milliseconds kThinLineChange{500};
    static constexpr std::chrono::milliseconds kBlurredLineChange{900};
    // A slow change of colour looks smooth at 30 frames a second; the screen's 60 would double
    // the cost and show nothing more.
    static constexpr std::chrono::milliseconds kFrameInterval{33};

    GlowBorder(QGradientStops initialStops, GlowModel* model, QWidget* parent = nullptr);
    ~GlowBorder() override;

    // The stop list the border shows, or is changing to.
    const QGradientStops& gradientStops() const noexcept { return gradientStops_; }
    // The stop list drawn at this moment of a running change.
    QGradientStops displayedStops() const;
    bool isAnimating() const noexcept { return changing_; }
    // Frames of changes drawn so far.
    int framesDrawn() const noexcept { return framesDrawn_; }

    // Changes the stops, animated over the given time (zero: at once).
    void setGradientStops(const QGradientStops& stops, std::chrono::milliseconds duration);

    // Starts this border's colour timer of the line, unless the model already has a running one
    // for that line.
    void startLineTimer(Line line);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    static constexpr int kPaintBandHeight = 48;

    void drawFrame();
    bool drawOnItsOwn();
    QImage* backingStoreImage() const;
    QImage* paintedBackingStore(QPainter& painter) const;
    int pixelScale() const;
    QList<QWidget*> widgetsAbove() const;
    void prepareRenderer();
    void forgetUnderlay();
    void stopOwnTimers();
    void followParent();

    QGradientStops gradientStops_;
    QPointer<GlowModel> model_;
    QTimer* thinLineTimer_;
    QTimer* blurredLineTimer_;
    GradientStopsTransition transition_;
    QTimer* frameTimer_;
    QElapsedTimer changeClock_;
    std::chrono::milliseconds changeDuration_{0};
    bool changing_ = false;
    GlowBorderRenderer renderer_;
    QGradientStops renderedStops_;
    bool stopsApplied_ = false;
    GlowUnderlay underlay_;
    // Where the kept pixels lie in the window; they are forgotten when it changes.
    QPoint underlayOrigin_;
    int underlayScale_ = 0;
    int framesDrawn_ = 0;
};

} // namespace brivane::ui
