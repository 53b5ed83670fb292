#include "app/TrayMenu.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

using brivane::app::TrayMenu;

TEST(TrayMenu, MenuHasSixEntriesAndThreeSeparatorsInOrder) {
    TrayMenu controller({}, {}, {}, {}, {});
    QStringList layout;
    for (QAction* action : controller.menu()->actions()) {
        layout << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    EXPECT_EQ(layout, (QStringList{"How it works", "Check for updates...", "---", "Visit archive", "---",
                                   "Start capture", "Settings", "---", "Quit"}));
    EXPECT_FALSE(controller.statusBarItem()->icon().isNull());
    EXPECT_EQ(controller.statusBarItem()->contextMenu(), controller.menu());
}

TEST(TrayMenu, EachEntryRunsItsOwnClosure) {
    // GIVEN a controller whose closures record their names
    QStringList ran;
    const auto record = [&ran](const QString& name) { return [&ran, name] { ran << name; }; };
    TrayMenu controller(record("capture"), record("settings"), record("onboarding"), record("updates"),
                        record("archive"));
    bool quit = false;
    controller.setQuitHandler([&quit] { quit = true; });
    // WHEN every entry is chosen from the menu, top to bottom
    for (QAction* action : controller.menu()->actions()) {
        if (!action->isSeparator()) {
            action->trigger();
        }
    }
    // THEN each closure ran once, in menu order, and Quit quit
    EXPECT_EQ(ran, (QStringList{"onboarding", "updates", "archive", "capture", "settings"}));
    EXPECT_TRUE(quit);
}

TEST(TrayMenu, EntriesWithoutClosuresDoNothingAndQuitStillQuits) {
    TrayMenu controller({}, {}, {}, {}, {});
    bool quit = false;
    controller.setQuitHandler([&quit] { quit = true; });
    controller.onHowItWorks();
    controller.onCheckForUpdates();
    controller.onVisitArchive();
    controller.onStartCapture();
    controller.onSettings();
    EXPECT_FALSE(quit);
    controller.onQuit();
    EXPECT_TRUE(quit);
}
