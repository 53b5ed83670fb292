#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace brivane::ui {

// The two running colour timers of the glow borders over one model (the first border on screen
// drives both lines), so that the owner of the window can stop them. The borders own their timers;
// the model only points at the running ones. Both start empty.
class GlowModel : public QObject {
    Q_OBJECT
  public:
    explicit GlowModel(QObject* parent = nullptr);
    ~GlowModel() override;

    QTimer* thinLineTimer() const { return thinLineTimer_.data(); }
    QTimer* blurredLineTimer() const { return blurredLineTimer_.data(); }
    // Points at a running timer; a timer pointed at before is stopped.
    void setThinLineTimer(QTimer* timer);
    void setBlurredLineTimer(QTimer* timer);

    // Stops and forgets the thin line's timer, then the blurred line's; an empty slot is skipped.
    // Safe to call repeatedly.
    void stopTimers();

  signals:
    void thinLineTimerChanged();
    void blurredLineTimerChanged();

  private:
    void replace(QPointer<QTimer>& slot, QTimer* timer);

    QPointer<QTimer> thinLineTimer_;
    QPointer<QTimer> blurredLineTimer_;
};

} // namespace brivane::ui
