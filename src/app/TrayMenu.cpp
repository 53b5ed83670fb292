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
    entry(QStringLiteral("How it works"), &TrayMenu::onHowItWorks);
    entry(QStringLiteral("Check for updates..."), &TrayMenu::onCheckForUpdates);
    menu_->addSeparator();
    entry(QStringLiteral("Visit archive"), &TrayMenu::onVisitArchive);
    menu_->addSeparator();
    entry(QStringLiteral("Start capture"), &TrayMenu::onStartCapture);
    entry(QStringLiteral("Settings"), &TrayMenu::onSettings);
    menu_->addSeparator();
    entry(QStringLiteral("Quit"), &TrayMenu::onQuit);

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

void TrayMenu::onHowItWorks() {
    run(onShowOnboardingAction_);
}
void TrayMenu::onCheckForUpdates() {
    run(onCheckForUpdatesAction_);
}
void TrayMenu::onVisitArchive() {
    run(onVisitArchiveAction_);
}
void TrayMenu::onStartCapture() {
    run(onCrosshairSnapshotAction_);
}
void TrayMenu::onSettings() {
    run(onShowSettingsAction_);
}
void TrayMenu::onQuit() {
    run(quit_);
}

} // namespace brivane::app
