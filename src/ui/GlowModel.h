#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace brivane::ui {

// Owns the two repeating timers of a glow border, so that the owner of the window can stop
// them. Both start empty; a glow border fills them when it comes on screen.
class GlowModel : public QObject {
    Q_OBJECT
public:
    explicit GlowModel(QObject* parent = nullptr);
    ~GlowModel() override;

    QTimer* timer1() const { return timer1_.data(); }
    QTimer* timer2() const { return timer2_.data(); }
    // Stores a timer and takes ownership of it; a timer stored before is stopped and released.
    void setTimer1(QTimer* timer);
    void setTimer2(QTimer* timer);

    // Stops and clears timer1, then timer2; an empty slot is skipped. Safe to call repeatedly.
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
