#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace brivane::app {

// The program's tray item and its menu. Each entry runs a closure handed in by the delegate,
// except "Quit", which ends the program itself.
//
// Linux tray protocols (XEmbed, StatusNotifierItem) deliver no drag and drop to a tray icon, so the
// item accepts no drops.
class TrayMenu final : public QObject {
    Q_OBJECT
  public:
    using Action = std::function<void()>;

    TrayMenu(Action onCrosshairSnapshotAction, Action onShowSettingsAction, Action onShowOnboardingAction,
             Action onCheckForUpdatesAction, Action onVisitArchiveAction, QObject* parent = nullptr);
    ~TrayMenu() override;

    QSystemTrayIcon* statusBarItem() const noexcept { return statusBarItem_.get(); }
    QMenu* menu() const noexcept { return menu_.get(); }
    // Never read; kept for parity with the symbol the item is known by.
    static inline const char* const icon = "scope";

    // How "Quit" ends the program (tests replace it).
    void setQuitHandler(Action quit) { quit_ = std::move(quit); }

    void onHowItWorks();
    void onCheckForUpdates();
    void onVisitArchive();
    void onStartCapture();
    void onSettings();
    void onQuit();

  private:
    Action onCrosshairSnapshotAction_;
    Action onShowSettingsAction_;
    Action onShowOnboardingAction_;
    Action onCheckForUpdatesAction_;
    Action onVisitArchiveAction_;
    Action quit_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> statusBarItem_;
};

} // namespace brivane::app
