#include "app/TrayMenu.h"

#include "ui/SymbolIcons.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace brivane::app {

namespace {
void run(const TrayMenu::Action& action) {
    if (action) {
        action();
    }
}
} // namespace

TrayMenu::TrayMenu(Action onCrosshairSnapshotAction, Action onShowSettingsAction,
                   Action onShowOnboardingAction, Action onCheckForUpdatesAction, Action onVisitArchiveAction,
                   QObject* parent)
    : QObject(parent), onCrosshairSnapshotAction_(std::move(onCrosshairSnapshotAction)),
      onShowSettingsAction_(std::move(onShowSettingsAction)),
      onShowOnboardingAction_(std::move(onShowOnboardingAction)),
      onCheckForUpdatesAction_(std::move(onCheckForUpdatesAction)),
      onVisitArchiveAction_(std::move(onVisitArchiveAction)), quit_([] { QApplication::quit(); }),
      menu_(std::make_unique<QMenu>()), statusBarItem_(std::make_unique<QSystemTrayIcon>()) {
    // A monochrome template image, tinted for the panel the way the desktop draws its own icons.
    statusBarItem_->setIcon(ui::SymbolIcons::artwork(QStringLiteral("StatusBar"),
                                                     QApplication::palette().color(QPalette::WindowText)));
    statusBarItem_->setToolTip(QStringLiteral("Brivane"));

    const auto entry = [this](const QString& title, void (TrayMenu::*pressed)()) {
        QAction* action = menu_->addAction(title);
        connect(action, &QAction::triggered, this, pressed);
    };
    entry(QStringLiteral("How it works"), &TrayMenu::onShowOnboardingItemPressed);
    entry(QStringLiteral("Check for updates..."), &TrayMenu::onCheckForUpdatesItemPressed);
    menu_->addSeparator();
    entry(QStringLiteral("Visit archive"), &TrayMenu::onVistiArchiveItemPressed);
    menu_->addSeparator();
    entry(QStringLiteral("Start capture"), &TrayMenu::crosshairSnapshotMenuItemPressed);
    entry(QStringLiteral("Settings"), &TrayMenu::showSettingsWindowMenuItemPressed);
    menu_->addSeparator();
    entry(QStringLiteral("Quit"), &TrayMenu::quitAppMenuItemPressed);

    statusBarItem_->setContextMenu(menu_.get());
    // A left click opens the same menu, as the item's only purpose is that menu.
    connect(statusBarItem_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    menu_->popup(QCursor::pos());
                }
            });
    statusBarItem_->show();
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::onShowOnboardingItemPressed() {
    run(onShowOnboardingAction_);
}
void TrayMenu::onCheckForUpdatesItemPressed() {
    run(onCheckForUpdatesAction_);
}
void TrayMenu::onVistiArchiveItemPressed() {
    run(onVisitArchiveAction_);
}
void TrayMenu::crosshairSnapshotMenuItemPressed() {
    run(onCrosshairSnapshotAction_);
}
void TrayMenu::showSettingsWindowMenuItemPressed() {
    run(onShowSettingsAction_);
}
void TrayMenu::quitAppMenuItemPressed() {
    run(quit_);
}

} // namespace brivane::app
