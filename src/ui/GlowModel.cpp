/*
 * Keeps weak pointers to the two colour timers of the glow lines. Pointing a slot at a different
 * timer first stops the old one and then emits that slot's change signal. stopTimers empties both
 * slots through the same setters.
 */
#include "ui/GlowModel.h"

#include <cstdio>

namespace brivane::ui {

GlowModel::GlowModel(QObject* parent) : QObject(parent) {}

GlowModel::~GlowModel() {
    std::puts("👽 Glow deinit call");
    std::fflush(stdout);
}

// QPointer becomes null once the timer is destroyed, so a deleted timer is never stopped through a
// dangling pointer.
void GlowModel::replace(QPointer<QTimer>& slot, QTimer* timer) {
    if (slot) {
        slot->stop();
    }
    slot = timer;
}

void GlowModel::setThinLineTimer(QTimer* timer) {
    if (timer == thinLineTimer_)
        return;
    replace(thinLineTimer_, timer);
    emit thinLineTimerChanged();
}

void GlowModel::setBlurredLineTimer(QTimer* timer) {
    if (timer == blurredLineTimer_)
        return;
    replace(blurredLineTimer_, timer);
    emit blurredLineTimerChanged();
}

void GlowModel::stopTimers() {
    if (thinLineTimer_)
        setThinLineTimer(nullptr);
    if (blurredLineTimer_)
        setBlurredLineTimer(nullptr);
}

} // namespace brivane::ui
