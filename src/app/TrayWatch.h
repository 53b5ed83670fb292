#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace brivane::app {

// Waits a few seconds for a system tray before the program says it has none: at login it often
// starts before the panel, whose tray then comes a moment later. Reports once: trayFound() as soon
// as a tray runs, or noTray() when none came within the grace period.
class TrayWatch final : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kGracePeriod{8000};
    static constexpr std::chrono::milliseconds kPollInterval{250};

    explicit TrayWatch(std::function<bool()> trayAvailable,
                       std::chrono::milliseconds gracePeriod = kGracePeriod, QObject* parent = nullptr);

    // Looks at once, then every poll interval until a tray runs or the grace period is over.
    void start();
    bool isWaiting() const noexcept { return poll_.isActive(); }

  signals:
    void trayFound();
    void noTray();

  private:
    void look();

    std::function<bool()> trayAvailable_;
    std::chrono::milliseconds gracePeriod_;
    std::chrono::steady_clock::time_point deadline_;
    QTimer poll_;
};

} // namespace brivane::app
