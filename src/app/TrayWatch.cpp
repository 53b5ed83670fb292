/*
 * Polls trayAvailable every poll interval from start() until it answers true or the deadline set
 * by start() passes; either case stops the timer and emits once.
 */
#include "app/TrayWatch.h"

namespace brivane::app {

TrayWatch::TrayWatch(std::function<bool()> trayAvailable, std::chrono::milliseconds gracePeriod,
                     QObject* parent)
    : QObject(parent), trayAvailable_(std::move(trayAvailable)), gracePeriod_(gracePeriod) {
    poll_.setInterval(kPollInterval);
    connect(&poll_, &QTimer::timeout, this, &TrayWatch::look);
}

void TrayWatch::start() {
    deadline_ = std::chrono::steady_clock::now() + gracePeriod_;
    poll_.start();
    // Checks at once, so a tray that is already there is reported inside start().
    look();
}

void TrayWatch::look() {
    if (trayAvailable_()) {
        poll_.stop();
        emit trayFound();
    } else if (std::chrono::steady_clock::now() >= deadline_) {
        poll_.stop();
        emit noTray();
    }
}

} // namespace brivane::app
