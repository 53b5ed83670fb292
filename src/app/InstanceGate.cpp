#include "app/InstanceGate.h"

#include "app/ShortcutNames.h"
#include "app/StartupNotices.h"
#include "platform/DesktopNotifier.h"
#include "platform/ShortcutStore.h"
#include "platform/SingleInstance.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace brivane::app {

namespace {

// Longer than the notifier's own wait for an answer: the process ends right after.
constexpr int kNotificationWaitMs = 6000;

// The shortcut the running copy listens to: the recorded one, none when the user cleared it, else
// the default (which the running copy stored at its start).
std::optional<QKeySequence> runningShortcut() {
    if (platform::ShortcutStore::cleared(kCaptureShortcut)) {
        return std::nullopt;
    }
    return platform::ShortcutStore::read(kCaptureShortcut).value_or(kDefaultCaptureKeys);
}

} // namespace

InstanceGate::InstanceGate(platform::SingleInstance& lock, platform::DesktopNotifier& notifier)
    : lock_(lock), notifier_(notifier) {}

bool InstanceGate::admit() {
    switch (lock_.tryAcquire()) {
    case platform::SingleInstance::Result::acquired:
        return true;
    case platform::SingleInstance::Result::alreadyRunning: {
        std::fprintf(stderr, "%s\n", lock_.alreadyRunningMessage().toUtf8().constData());
        const StartupNotices::Notice notice = StartupNotices::alreadyRunning(runningShortcut());
        notify(notice.summary, notice.body);
        return false;
    }
    case platform::SingleInstance::Result::unavailable: {
        // The lock has printed its reason on standard error already.
        const StartupNotices::Notice notice = StartupNotices::notStarted(lock_.failure());
        notify(notice.summary, notice.body);
        return false;
    }
    }
    return false;
}

void InstanceGate::notify(const QString& summary, const QString& body) {
    QEventLoop loop;
    QObject::connect(&notifier_, &platform::DesktopNotifier::delivered, &loop, &QEventLoop::quit);
    QObject::connect(&notifier_, &platform::DesktopNotifier::failed, &loop, &QEventLoop::quit);
    if (!notifier_.notify(summary, body)) {
        return; // no session bus: standard error is all there is
    }
    QTimer::singleShot(kNotificationWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace brivane::app
