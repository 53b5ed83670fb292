#pragma once

#include "ui/GlowBorderRenderer.h"
#include "ui/GradientStopsTransition.h"

#include <QGradientStops>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace brivane::ui {

class GlowModel;

// The animated, multicoloured glowing border of the action bar and the answer windows.
// As a child it covers its parent's whole area and stays above its siblings; it lets mouse
// events through.
//
// It owns two repeating timers: every 1.25 s and every 1.3 s the stops are redrawn at random and
// the border changes to them over 0.5 s or 0.9 s. When it comes on screen it starts them, unless
// another border over the same model already drives that line; the model can stop the running
// ones. It repaints only while such a change runs.
class GlowBorder : public QWidget {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kTimer1Interval{1250};
    static constexpr std::chrono::milliseconds kTimer2Interval{1300};
    static constexpr std::chrono::milliseconds kTimer1Animation{500};
    static constexpr std::chrono::milliseconds kTimer2Animation{900};

    GlowBorder(QGradientStops initialStops, GlowModel* model, QWidget* parent = nullptr);
    ~GlowBorder() override;

    // The stop list the border shows, or is changing to.
    const QGradientStops& gradientStops() const noexcept { return gradientStops_; }
    // The stop list drawn at this moment of a running change.
    QGradientStops displayedStops() const;
    bool isAnimating() const;

    // Changes the stops, animated over the given time (zero: at once).
    void setGradientStops(const QGradientStops& stops, std::chrono::milliseconds duration);

    // Starts this border's timer of the thin or the blurred line, unless the model already has a
    // running one for that line.
    void startTimer1();
    void startTimer2();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    static constexpr int kPaintBandHeight = 48;

    void startTimer(bool first);
    void stopOwnTimers();
    void followParent();

    QGradientStops gradientStops_;
    QPointer<GlowModel> model_;
    QTimer* thinLineTimer_;
    QTimer* blurredLineTimer_;
    GradientStopsTransition transition_;
    QVariantAnimation* animation_ = nullptr;
    GlowBorderRenderer renderer_;
    QGradientStops renderedStops_;
    bool stopsApplied_ = false;
};

} // namespace brivane::ui
