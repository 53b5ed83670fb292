/*
 * Owns the tray icon and its menu. Each entry's triggered signal reaches a private slot that runs
 * the matching stored action, so an empty action makes its entry do nothing. Quit is stored like
 * the others and calls QApplication::quit(). The icon is tinted once, with the palette's
 * window-text colour at construction.
 */
#include "app/BVStatusBarController.h"

#include "app/SymbolIcons.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace brivane::app {

namespace {
// An empty std::function would throw std::bad_function_call when called, so it is checked first.
void run(const BVStatusBarController::Action& action) {
    if (action) {
        action();
    }
}
} // namespace

BVStatusBarController::BVStatusBarController(Action onCrosshairSnapshotAction, Action onShowSettingsAction,
                                             Action onShowOnboardingAction, Action onCheckForUpdatesAction,
                                             Action onVisitArchiveAction, QObject* parent)
    : QObject(parent),
      onCrosshairSnapshotAction_(std::move(onCrosshairSnapshotAction)),
      onShowSettingsAction_(std::move(onShowSettingsAction)),
      onShowOnboardingAction_(std::move(onShowOnboardingAction)),
      onCheckForUpdatesAction_(std::move(onCheckForUpdatesAction)),
      onVisitArchiveAction_(std::move(onVisitArchiveAction)),
      quit_([] { QApplication::quit(); }),
      menu_(std::make_unique<QMenu>()),
      statusBarItem_(std::make_unique<QSystemTrayIcon>()) {
    // A monochrome template image, tinted for the panel the way the desktop draws its own icons.
    statusBarItem_->setIcon(SymbolIcons::artwork(QStringLiteral("StatusBar"),
                                                 QApplication::palette().color(QPalette::WindowText)));
    statusBarItem_->setToolTip(QStringLiteral("Brivane"));

    // Entries appear in the order they are added, and the separators between the calls group them.
    const auto entry = [this](const QString& title, void (BVStatusBarController::*pressed)()) {
        QAction* action = menu_->addAction(title);
        connect(action, &QAction::triggered, this, pressed);
    };
    entry(QStringLiteral("How it works"), &BVStatusBarController::onShowOnboardingItemPressed);
    entry(QStringLiteral("Check for updates..."), &BVStatusBarController::onCheckForUpdatesItemPressed);
    menu_->addSeparator();
    entry(QStringLiteral("Visit archive"), &BVStatusBarController::onVistiArchiveItemPressed);
    menu_->addSeparator();
    entry(QStringLiteral("Start capture"), &BVStatusBarController::crosshairSnapshotMenuItemPressed);
    entry(QStringLiteral("Settings"), &BVStatusBarController::showSettingsWindowMenuItemPressed);
    menu_->addSeparator();
    entry(QStringLiteral("Quit"), &BVStatusBarController::quitAppMenuItemPressed);

    // The menu stays owned by menu_; the tray icon only shows it.
    statusBarItem_->setContextMenu(menu_.get());
    // A left click opens the same menu, as the item's only purpose is that menu.
    connect(statusBarItem_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Context, DoubleClick and MiddleClick are ignored here; a right click reaches the menu
        // through setContextMenu.
        if (reason == QSystemTrayIcon::Trigger) {
            menu_->popup(QCursor::pos());
        }
    });
    // Shown last, once the icon, tooltip and menu are all in place.
    statusBarItem_->show();
}

// Defaulted out of line, where QMenu and QSystemTrayIcon are complete types for the unique_ptr
// deleters.
BVStatusBarController::~BVStatusBarController() = default;

void BVStatusBarController::onShowOnboardingItemPressed() { run(onShowOnboardingAction_); }
void BVStatusBarController::onCheckForUpdatesItemPressed() { run(onCheckForUpdatesAction_); }
void BVStatusBarController::onVistiArchiveItemPressed() { run(onVisitArchiveAction_); }
void BVStatusBarController::crosshairSnapshotMenuItemPressed() { run(onCrosshairSnapshotAction_); }
void BVStatusBarController::showSettingsWindowMenuItemPressed() { run(onShowSettingsAction_); }
void BVStatusBarController::quitAppMenuItemPressed() { run(quit_); }

} // namespace brivane::app
