/*
 * Helpers that drive the Qt event loop from a test thread. One waits on a condition until a
 * deadline, one waits for a fixed time, and one forces layout requests through until the
 * geometries of a window and all its descendant widgets stop changing.
 */
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRect>
#include <QThread>
#include <QWidget>

#include <vector>

namespace brivane::test {

bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) {
            // The condition is checked once more after the deadline, so a condition that turned
            // true during the last round still counts.
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void processEventsFor(std::chrono::milliseconds duration) {
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

bool settleLayouts(QWidget& window) {
    const auto geometries = [&window] {
        std::vector<QRect> all{window.geometry()};
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            all.push_back(widget->geometry());
        }
        return all;
    };
    // A request carried out in one round may post the next level's for the round after: rest
    // means two rounds in a row that moved nothing.
    constexpr int kMaxRounds = 200;
    std::vector<QRect> before = geometries();
    int quietRounds = 0;
    for (int round = 0; round < kMaxRounds && quietRounds < 2; ++round) {
        // Delivers the queued layout requests now instead of waiting for the loop to reach them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        std::vector<QRect> after = geometries();
        quietRounds = after == before ? quietRounds + 1 : 0;
        before = std::move(after);
    }
    return quietRounds >= 2;
}

} // namespace brivane::test
