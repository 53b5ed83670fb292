#include "app/TrayMenu.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

using brivane::app::TrayMenu;

TEST(TrayMenu, MenuHasSixEntriesAndThreeSeparatorsInOrder) {
    TrayMenu tray;
    QStringList layout;
    for (QAction* action : tray.menu()->actions()) {
        layout << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    EXPECT_EQ(layout, (QStringList{"How it works", "Check for updates...", "---", "Visit archive", "---",
                                   "Start capture", "Settings", "---", "Quit"}));
    EXPECT_FALSE(tray.trayIcon()->icon().isNull());
    EXPECT_EQ(tray.trayIcon()->contextMenu(), tray.menu());
}

TEST(TrayMenu, EachEntryReportsItsOwnChoiceOnce) {
    // GIVEN the tray menu, with every entry's signal recorded
    TrayMenu tray;
    QStringList chosen;
    const auto record = [&](void (TrayMenu::*signal)(), const QString& name) {
        QObject::connect(&tray, signal, [&chosen, name] { chosen << name; });
    };
    record(&TrayMenu::howItWorksRequested, "onboarding");
    record(&TrayMenu::updateCheckRequested, "updates");
    record(&TrayMenu::archiveRequested, "archive");
    record(&TrayMenu::captureRequested, "capture");
    record(&TrayMenu::settingsRequested, "settings");
    record(&TrayMenu::quitRequested, "quit");
    // WHEN every entry is chosen from the menu, top to bottom
    for (QAction* action : tray.menu()->actions()) {
        if (!action->isSeparator()) {
            action->trigger();
        }
    }
    // THEN each entry reported once, in menu order, and nothing else
    EXPECT_EQ(chosen, (QStringList{"onboarding", "updates", "archive", "capture", "settings", "quit"}));
}
