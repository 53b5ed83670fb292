#include "AppDelegateTestSupport.h"
#include "app/AppDelegate.h"
#include "app/PermissionView.h"
#include "app/TrayMenu.h"
#include "support/EventLoopWait.h"
#include "support/FakeScreenCaptureAccess.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace brivane;

TEST(AppDelegate, WithoutAccessNothingButThePermissionWindowUntilGranted) {
    // GIVEN no screen-capture access, granted after two more checks
    auto access = std::make_shared<test::FakeScreenCaptureAccess>();
    access->setGranted(false);
    test::FreshStart start({.screenAccess = access});
    app::AppDelegate& delegate = start.delegate;
    int setups = 0;
    QObject::connect(&delegate, &app::AppDelegate::initialSetupFinished, [&setups] { ++setups; });
    // WHEN launching finishes
    delegate.checkScreenAccessAndStart();
    // THEN only the permission window shows: no tray item yet
    EXPECT_EQ(delegate.trayMenu(), nullptr);
    ASSERT_EQ(test::countVisibleWindowsWith<app::PermissionView>(), 1);
    // WHEN the user asks for access and it is granted while the window polls
    access->grantAfterDenials(2);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* view = window->findChild<app::PermissionView*>(); view && window->isVisible()) {
            view->allowButton()->click();
        }
    }
    // THEN start-up continues exactly once and the tray item exists
    ASSERT_TRUE(
        test::processEventsUntil([&] { return delegate.trayMenu() != nullptr; }, std::chrono::seconds(10)));
    test::processEventsFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(test::countVisibleWindowsWith<app::PermissionView>(), 0);
}
