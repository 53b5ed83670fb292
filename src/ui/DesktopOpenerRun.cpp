#include "ui/DesktopOpenerRun.h"

#include <QCoreApplication>

namespace brivane::ui {

DesktopOpenerRun::DesktopOpenerRun(Done done, std::chrono::milliseconds settleTime)
    : QObject(QCoreApplication::instance()), done_(std::move(done)) {
    settled_.setSingleShot(true);
    settled_.setInterval(settleTime);
}

DesktopOpenerRun::~DesktopOpenerRun() {
    // The program quits while the opener still waits for what it started: stop only the opener.
    process_.disconnect(this);
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}

DesktopOpenerRun* DesktopOpenerRun::start(const QUrl& url, Done done, std::chrono::milliseconds settleTime,
                                          const QString& program) {
    auto* run = new DesktopOpenerRun(std::move(done), settleTime);
    run->program_ = program;
    // The opener and what it starts write where the program writes: no pipe of ours that could
    // fill up, or close under a browser when the program quits.
    run->process_.setProcessChannelMode(QProcess::ForwardedChannels);
    run->process_.setStandardInputFile(QProcess::nullDevice());
    connect(&run->process_, &QProcess::errorOccurred, run, [run](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            // May come from within start(): the caller hears of it from the event loop.
            QTimer::singleShot(0, run, [run] {
                run->report(tr("%1 could not be started (is it installed?)").arg(run->program_));
                run->deleteLater();
            });
        }
    });
    connect(&run->process_, &QProcess::finished, run, [run](int exitCode, QProcess::ExitStatus status) {
        run->report(status == QProcess::CrashExit ? tr("%1 stopped unexpectedly").arg(run->program_)
                                                  : exitCodeText(exitCode));
        run->deleteLater();
    });
    connect(&run->settled_, &QTimer::timeout, run, [run] { run->report({}); });
    run->settled_.start();
    // A folder goes as its path: xdg-open hands paths to the file manager as they are.
    const QString argument = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    run->process_.start(program, {argument});
    return run;
}

void DesktopOpenerRun::report(const QString& failure) {
    settled_.stop();
    if (done_) {
        const Done done = std::exchange(done_, nullptr);
        done(failure);
    }
}

QString DesktopOpenerRun::exitCodeText(int exitCode) {
    switch (exitCode) {
    case 0:
        return {};
    case 1:
        return tr("the opener did not understand the address");
    case 2:
        return tr("it does not exist");
    case 3:
        return tr("no program is set up to open it (choose a default web browser and file manager "
                  "for your desktop)");
    case 4:
        return tr("the program that should open it failed");
    default:
        return tr("the opener ended with error code %1").arg(exitCode);
    }
}

} // namespace brivane::ui
