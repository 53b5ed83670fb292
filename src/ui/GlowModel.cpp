#include "ui/GlowModel.h"

#include <cstdio>

namespace brivane::ui {

GlowModel::GlowModel(QObject* parent) : QObject(parent) {}

GlowModel::~GlowModel() {
    std::puts("👽 Glow deinit call");
    std::fflush(stdout);
}

void GlowModel::replace(QPointer<QTimer>& slot, QTimer* timer) {
    if (slot) {
        slot->stop();
    }
    slot = timer;
}

void GlowModel::setTimer1(QTimer* timer) {
    if (timer == timer1_)
        return;
    replace(timer1_, timer);
    emit timer1Changed();
}

void GlowModel::setTimer2(QTimer* timer) {
    if (timer == timer2_)
        return;
    replace(timer2_, timer);
    emit timer2Changed();
}

void GlowModel::stopTimers() {
    if (timer1_)
        setTimer1(nullptr);
    if (timer2_)
        setTimer2(nullptr);
}

} // namespace brivane::ui
