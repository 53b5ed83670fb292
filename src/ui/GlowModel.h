#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace brivane::ui {

// The two running timers of the glow borders over one model (the first border on screen drives
// both lines), so that the owner of the window can stop them. The borders own their timers; the
// model only points at the running ones. Both start empty.
class GlowModel : public QObject {
    Q_OBJECT
  public:
    explicit GlowModel(QObject* parent = nullptr);
    ~GlowModel() override;

    QTimer* timer1() const { return timer1_.data(); }
    QTimer* timer2() const { return timer2_.data(); }
    // Points at a running timer; a timer pointed at before is stopped.
    void setTimer1(QTimer* timer);
    void setTimer2(QTimer* timer);

    // Stops and forgets timer1, then timer2; an empty slot is skipped. Safe to call repeatedly.
    void stopTimers();

  signals:
    void timer1Changed();
    void timer2Changed();

  private:
    void replace(QPointer<QTimer>& slot, QTimer* timer);

    QPointer<QTimer> timer1_;
    QPointer<QTimer> timer2_;
};

} // namespace brivane::ui
