// The permission window through the window controller: the button's texts, the grant that closes
// the window and continues start-up once, and closing by hand that quits only without access.
#include "WindowControllerDoubles.h"
#include "app/AppWindow.h"
#include "app/PermissionGate.h"
#include "app/PermissionView.h"
#include "app/ScreenRecordingPermission.h"
#include "app/WindowController.h"
#include "support/EventLoopWait.h"
#include "support/FakeScreenCaptureAccess.h"
#include "support/WindowManagerClose.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

using brivane::app::AppWindow;
using brivane::app::PermissionGate;
using brivane::app::PermissionView;
using brivane::app::ScreenRecordingPermission;
using brivane::app::WindowController;
using brivane::test::FakeScreenCaptureAccess;
using brivane::test::processEventsFor;
using brivane::test::processEventsUntil;
using brivane::test::WindowManagerClose;

class PermissionWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        permission.setPollInterval(10ms);
        controller.setTerminateHandler([this] { ++terminated; });
    }

    PermissionView* viewOf(AppWindow* window) { return window->findChild<PermissionView*>(); }

    brivane::test::WindowControllerDoubles doubles;
    FakeScreenCaptureAccess* access = doubles.access.get();
    ScreenRecordingPermission& permission = doubles.permission;
    PermissionGate& permissions = doubles.permissions;
    WindowController controller{doubles.parts()};
    int terminated = 0;
};

TEST_F(PermissionWindowTest, ShowsTheHeadingTheExplanationAndTheAllowButton) {
    // GIVEN access missing at launch
    // WHEN the permission window opens
    QPointer<AppWindow> window = controller.showPermissionWindow([] {});

    // THEN it shows the heading, the one explanation line and "Allow Screen Recording"
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(448, 310));
    QStringList texts;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains("Enable Screen Recording Permissions"));
    EXPECT_TRUE(texts.contains("This enables Brivane to take a screenshot for analyzing your requests."));
    EXPECT_EQ(viewOf(window)->allowButton()->text(), "Allow Screen Recording");
    EXPECT_TRUE(viewOf(window)->isLoading());
    delete window;
}

TEST_F(PermissionWindowTest, GrantAfterTwoPollsClosesTheWindowAndContinuesOnce) {
    // GIVEN the permission window, and access that the button's check and one poll deny, the second poll
    // grants
    int continued = 0;
    QPointer<AppWindow> window = controller.showPermissionWindow([&] { ++continued; });
    access->grantAfterDenials(access->preflightCount() + 2);

    // WHEN the user clicks "Allow Screen Recording"
    QTest::mouseClick(viewOf(window)->allowButton(), Qt::LeftButton);

    // THEN the system is asked, and on the grant start-up continues and the window goes away
    EXPECT_EQ(access->requestCount(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return continued > 0; }));
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
    processEventsFor(100ms);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(access->preflightCount(), 4); // launch, button, a denied poll, the granting poll
    EXPECT_TRUE(permissions.hasPermission());
    EXPECT_FALSE(permission.isPolling());
    // AND closing by the continuation did not quit the program
    EXPECT_EQ(terminated, 0);
}

// Records the moments a window is raised.
class RaiseRecorder final : public QObject {
  public:
    explicit RaiseRecorder(std::vector<std::string>& steps) : steps_(steps) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange) {
            steps_.push_back("raised");
        }
        return false;
    }

  private:
    std::vector<std::string>& steps_;
};

TEST_F(PermissionWindowTest, TheViewIsACentredFrameAndTheGrantBringsTheProgramForwardFirst) {
    // GIVEN another window of the program, and the permission window
    std::vector<std::string> steps;
    QWidget other;
    other.show();
    QPointer<AppWindow> window = controller.showPermissionWindow([&] { steps.push_back("continue"); });
    PermissionView* view = viewOf(window);
    // THEN its view is framed 400 x 270, centred in the 448 x 310 window
    EXPECT_EQ(view->size(), QSize(400, 270));
    EXPECT_EQ(view->geometry().center(), window->rect().center());

    // WHEN access is granted after the button
    RaiseRecorder recorder(steps);
    other.installEventFilter(&recorder);
    access->grantAfterDenials(access->preflightCount() + 1);
    QTest::mouseClick(view->allowButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !steps.empty() && steps.back() == "continue"; }));

    // THEN the program's windows come to the front before start-up continues
    EXPECT_EQ(steps, (std::vector<std::string>{"raised", "continue"}));
}

TEST_F(PermissionWindowTest, ClosingByHandWhileAccessIsMissingQuits) {
    // GIVEN the permission window polling after the button
    int continued = 0;
    QPointer<AppWindow> window = controller.showPermissionWindow([&] { ++continued; });
    QTest::mouseClick(viewOf(window)->allowButton(), Qt::LeftButton);
    ASSERT_TRUE(permission.isPolling());

    // WHEN the user closes the window
    WindowManagerClose::send(*window);

    // THEN the program quits, and start-up does not continue
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(window && window->isVisible());
    EXPECT_EQ(continued, 0);
    permission.stopObserving();
    processEventsFor(20ms);
    delete window;
}

TEST_F(PermissionWindowTest, ClosingByHandWithAccessKeepsTheProgramRunning) {
    // GIVEN the permission window, and access granted meanwhile in the system settings
    QPointer<AppWindow> window = controller.showPermissionWindow([] {});
    access->setGranted(true);
    permission.setHasPermission(true);
    ASSERT_TRUE(permissions.hasPermission());

    // WHEN the user closes the window
    WindowManagerClose::send(*window);

    // THEN the window closes and the program keeps running
    EXPECT_EQ(terminated, 0);
    processEventsUntil([&] { return window.isNull(); });
    EXPECT_TRUE(window.isNull());
}

} // namespace
