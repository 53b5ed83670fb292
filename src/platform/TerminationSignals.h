#pragma once

#include <QObject>

class QSocketNotifier;

namespace brivane::platform {

// Turns SIGTERM, SIGINT and SIGHUP (a session logging out, Ctrl+C, the terminal the program was
// started from closing) into an orderly quit of the event loop, so that start-up's counterpart
// runs: queued log lines reach the disk.
class TerminationSignals final : public QObject {
    Q_OBJECT
  public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

  signals:
    void terminationRequested(int signalNumber);

  private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace brivane::platform
