// The shell's login window: made on first demand, then the same window and form for the whole run,
// brought forward with the keyboard in the e-mail field. (The form itself: tests/account.)
#include "WindowControllerDoubles.h"
#include "account/LoginView.h"
#include "app/AppWindow.h"
#include "app/WindowController.h"
#include "support/EventLoopWait.h"
#include "support/FakeAuth.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using brivane::account::LoginView;
using brivane::app::AppWindow;
using brivane::app::WindowController;
using brivane::test::FakeAuth;
using brivane::test::processEventsUntil;

TEST(LoginWindowTest, ASignedInFormComesBackAsTheSameWindowWithItsTexts) {
    // GIVEN the login window of a controller over the fake backend
    brivane::test::WindowControllerDoubles doubles;
    WindowController controller{doubles.parts()};
    AppWindow* window = controller.showLoginWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(controller.loginWindow(), window);
    auto* view = qobject_cast<LoginView*>(window->contentView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(view->emailField()->hasFocus());

    // WHEN the user signs in there, the window closes
    QTest::keyClicks(view->emailField(), QString::fromStdString(*FakeAuth::kAlice.email));
    QTest::keyClicks(view->passwordField(), QString::fromStdString(FakeAuth::kAlice.password));
    QTest::mouseClick(view->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !window->isVisible(); }));

    // AND the login window is asked for again
    AppWindow* again = controller.showLoginWindow();

    // THEN it is the same window, shown and active, with the same texts and the e-mail field focused
    EXPECT_EQ(again, window);
    EXPECT_EQ(controller.loginWindow(), window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(view->emailField()->text(), QString::fromStdString(*FakeAuth::kAlice.email));
    EXPECT_TRUE(view->emailField()->hasFocus());
    delete window;
}

} // namespace
