// The program's short messages: they block no other window and stay above the program's windows
// that stay on top.
#include "ui/DesktopOpener.h"

#include "support/EventLoopWait.h"
#include "support/TopLevelWindows.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using brivane::ui::DesktopOpener;

TEST(MessageWindowTest, AnOpenMessageBlocksNoOtherWindowAndStaysAboveTheProgramsWindows) {
    // GIVEN a window of the program that stays on top, as the login window does, with a text field
    QLineEdit login;
    login.setWindowFlag(Qt::WindowStaysOnTopHint);
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));

    // WHEN the opener's default message is shown
    DesktopOpener::showMessageBox(QStringLiteral("The folder could not be opened"),
                                  QStringLiteral("/tmp/x could not be opened: it does not exist."));
    QPointer<QWidget> message = brivane::test::TopLevelWindows::openTitled("The folder could not be opened");
    ASSERT_NE(message, nullptr);

    // THEN it is not modal and stays on top itself, so it does not open under the login window
    EXPECT_EQ(message->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(message->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // AND the other window still takes typing while the message is open
    login.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    QTest::keyClicks(&login, QStringLiteral("me@example.com"));
    EXPECT_EQ(login.text(), QStringLiteral("me@example.com"));

    // WHEN its OK is pressed THEN it goes and is freed
    QTest::mouseClick(message->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_TRUE(brivane::test::processEventsUntil([&message] { return message == nullptr; }));
}
