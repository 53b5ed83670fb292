#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

namespace brivane::ui {

// One run of the desktop's opener (`xdg-open ADDRESS`), watched until it ends so that its exit
// status is seen: it reports once, with an empty text when the desktop took the address, else why
// not. xdg-open waits for some browsers to quit, so a run still going after the settling time has
// opened something and counts as taken; its later end is not reported. The run deletes itself
// when the opener has ended; one still running when the program quits is stopped (what it opened
// stays open: xdg-open's children are not ours).
class DesktopOpenerRun final : public QObject {
    Q_OBJECT
  public:
    using Done = std::function<void(const QString& failure)>;

    // Starts the opener for `url` (a folder goes as its path). The run lives on its own until the
    // opener ends; `done` runs on this thread, never from within start().
    static DesktopOpenerRun* start(const QUrl& url, Done done, std::chrono::milliseconds settleTime,
                                   const QString& program = QStringLiteral("xdg-open"));
    ~DesktopOpenerRun() override;

    // Why an opener that ended with `exitCode` did not open the address (xdg-open's documented codes).
    static QString exitCodeText(int exitCode);

  private:
    DesktopOpenerRun(Done done, std::chrono::milliseconds settleTime);
    void report(const QString& failure);

    QProcess process_;
    QTimer settled_;
    Done done_;
    QString program_;
};

} // namespace brivane::ui
