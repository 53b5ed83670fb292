#include "app/TrayMenu.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

namespace {

double luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The share of the icon's square that stands out from the panel (contrast of at least 3:1, the
// least for a graphic to be seen), with the icon drawn over the panel's colour.
double visibleShare(const QIcon& icon, int size, const QColor& panel) {
    QImage drawn(size, size, QImage::Format_RGB32);
    drawn.fill(panel);
    QPainter painter(&drawn);
    icon.paint(&painter, QRect(0, 0, size, size));
    painter.end();
    int visible = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            visible += contrast(drawn.pixelColor(x, y), panel) >= 3.0 ? 1 : 0;
        }
    }
    return static_cast<double>(visible) / (size * size);
}

} // namespace

TEST(TrayMenu, TheIconStandsOutOnDarkAndLightPanels) {
    // GIVEN the tray icon, whatever the program's own palette is
    TrayMenu tray;
    const QIcon icon = tray.trayIcon()->icon();
    const QString shots = qEnvironmentVariable("BRIVANE_TEST_SCREENSHOTS");
    // WHEN it is drawn at the sizes trays ask for on the panels people use (most Linux panels are
    // dark grey; some are light, some mid grey)
    for (const char* panel : {"#222222", "#000000", "#3c3c3c", "#808080", "#d6d6d6", "#eeeeee", "#ffffff"}) {
        for (const int size : {16, 22, 24, 32, 48}) {
            // THEN a good part of it stands out from the panel
            EXPECT_GE(visibleShare(icon, size, QColor(panel)), 0.12) << panel << " at " << size << " px";
        }
        if (!shots.isEmpty()) {
            QImage strip(5 * 56, 56, QImage::Format_RGB32);
            strip.fill(QColor(panel));
            QPainter painter(&strip);
            int x = 4;
            for (const int size : {16, 22, 24, 32, 48}) {
                icon.paint(&painter, QRect(x, (56 - size) / 2, size, size));
                x += size + 12;
            }
            painter.end();
            strip.save(shots + "/tray-icon-" + QString::fromLatin1(panel + 1) + ".png");
        }
    }
}
