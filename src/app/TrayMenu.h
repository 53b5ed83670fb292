#pragma once

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace brivane::app {

// The program's tray item and its menu. Each entry reports its choice as a signal; the delegate
// connects them to what they do, "Quit" included.
//
// Linux tray protocols (XEmbed, StatusNotifierItem) deliver no drag and drop to a tray icon, so the
// item accepts no drops.
class TrayMenu final : public QObject {
    Q_OBJECT
  public:
    explicit TrayMenu(QObject* parent = nullptr);
    ~TrayMenu() override;

    QSystemTrayIcon* trayIcon() const noexcept { return trayIcon_.get(); }
    QMenu* menu() const noexcept { return menu_.get(); }

  signals:
    // One per entry, in menu order.
    void howItWorksRequested();
    void updateCheckRequested();
    void archiveRequested();
    void captureRequested();
    void settingsRequested();
    void quitRequested();

  private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
};

} // namespace brivane::app
