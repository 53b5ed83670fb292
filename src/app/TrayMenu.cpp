#include "app/TrayMenu.h"

#include "ui/SymbolIcons.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace brivane::app {

TrayMenu::TrayMenu(QObject* parent)
    : QObject(parent), menu_(std::make_unique<QMenu>()), trayIcon_(std::make_unique<QSystemTrayIcon>()) {
    // Linux trays do not say what colour their panel is, so the icon brings its own contrast: a
    // dark tile with a light rim and a white mark stands out on dark and light panels alike.
    trayIcon_->setIcon(ui::SymbolIcons::artwork(QStringLiteral("StatusBar")));
    trayIcon_->setToolTip(QStringLiteral("Brivane"));

    const auto entry = [this](const QString& title, void (TrayMenu::*chosen)()) {
        QAction* action = menu_->addAction(title);
        connect(action, &QAction::triggered, this, chosen);
    };
    entry(QStringLiteral("How it works"), &TrayMenu::howItWorksRequested);
    entry(QStringLiteral("Check for updates..."), &TrayMenu::updateCheckRequested);
    menu_->addSeparator();
    entry(QStringLiteral("Visit archive"), &TrayMenu::archiveRequested);
    menu_->addSeparator();
    entry(QStringLiteral("Start capture"), &TrayMenu::captureRequested);
    entry(QStringLiteral("Settings"), &TrayMenu::settingsRequested);
    menu_->addSeparator();
    entry(QStringLiteral("Quit"), &TrayMenu::quitRequested);

    trayIcon_->setContextMenu(menu_.get());
    // A left click opens the same menu, as the item's only purpose is that menu.
    connect(trayIcon_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    menu_->popup(QCursor::pos());
                }
            });
    trayIcon_->show();
}

TrayMenu::~TrayMenu() = default;

} // namespace brivane::app
