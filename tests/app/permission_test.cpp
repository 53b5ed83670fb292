#include "app/Permission.h"
#include "app/PermissionGate.h"
#include "app/ScreenRecordingPermission.h"
#include "platform/X11ScreenCaptureAccess.h"
#include "support/EventLoopWait.h"
#include "support/FakeScreenCaptureAccess.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using brivane::app::Permission;
using brivane::app::PermissionGate;
using brivane::app::ScreenRecordingPermission;
using brivane::test::FakeScreenCaptureAccess;
using brivane::test::processEventsFor;
using brivane::test::processEventsUntil;

namespace {

constexpr auto kFastPoll = 10ms;

// A permission whose system answers nothing: only its flag is assigned by hand.
class HandSetPermission final : public Permission {
  public:
    QString title() const override { return {}; }
    QStringList details() const override { return {}; }

  protected:
    bool check() const override { return false; }
    void request() override {}
};

// Counts the grants a permission announces.
void countGrants(Permission& permission, int& grants) {
    QObject::connect(&permission, &Permission::granted, [&grants] { ++grants; });
}

} // namespace

TEST(PermissionTest, AccessGrantedAtLaunchIsMirroredByTheController) {
    // GIVEN access that the system already granted
    auto access = std::make_shared<FakeScreenCaptureAccess>();
    access->setGranted(true);

    // WHEN the permission and its controller are made
    ScreenRecordingPermission permission(access);
    PermissionGate controller(permission);

    // THEN both flags are true at once, after one check and no request
    EXPECT_TRUE(permission.hasPermission());
    EXPECT_TRUE(controller.hasPermission());
    EXPECT_EQ(access->preflightCount(), 1);
    EXPECT_EQ(access->requestCount(), 0);
    EXPECT_FALSE(permission.isPolling());
}

TEST(PermissionTest, ScreenRecordingTexts) {
    // GIVEN the screen-recording permission
    auto access = std::make_shared<FakeScreenCaptureAccess>();
    ScreenRecordingPermission permission(access);

    // THEN it names itself and explains why it is needed in one line
    EXPECT_EQ(permission.title(), "Screen Recording");
    EXPECT_EQ(permission.details(),
              QStringList{"This enables Brivane to take a screenshot for analyzing your requests."});
    EXPECT_TRUE(permission.notes().isEmpty());
}

TEST(PermissionTest, GrantAfterTwoPollsContinuesExactlyOnce) {
    // GIVEN access missing at launch, granted once the button's check and two polls have said no
    auto access = std::make_shared<FakeScreenCaptureAccess>();
    ScreenRecordingPermission permission(access);
    PermissionGate controller(permission);
    permission.setPollInterval(kFastPoll);
    ASSERT_FALSE(controller.hasPermission());
    access->grantAfterDenials(access->preflightCount() + 3);
    int continued = 0;
    countGrants(permission, continued);

    // WHEN the button asks for access
    permission.requestAccess();

    // THEN the system is asked once and polling runs until the grant
    EXPECT_EQ(access->requestCount(), 1);
    EXPECT_TRUE(permission.isPolling());
    ASSERT_TRUE(processEventsUntil([&] { return continued > 0; }));

    // AND start-up continues exactly once, polling ends and the controller sees the grant
    processEventsFor(10 * kFastPoll);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(permission.isPolling());
    EXPECT_FALSE(permission.isObservingGrant());
    EXPECT_TRUE(permission.hasPermission());
    EXPECT_TRUE(controller.hasPermission());
    EXPECT_EQ(access->preflightCount(), 5); // launch, button, two denied polls, the granting poll
}

TEST(PermissionTest, PressingTwiceWhilePollingKeepsOneTimer) {
    // GIVEN a permission polling after a first press
    auto access = std::make_shared<FakeScreenCaptureAccess>();
    ScreenRecordingPermission permission(access);
    permission.setPollInterval(kFastPoll);
    int continued = 0;
    countGrants(permission, continued);
    permission.requestAccess();

    // WHEN the button is pressed again and access is then granted
    permission.requestAccess();
    const auto timers = permission.findChildren<QTimer*>();
    access->setGranted(true);
    ASSERT_TRUE(processEventsUntil([&] { return continued > 0; }));
    processEventsFor(10 * kFastPoll);

    // THEN exactly one timer existed, and the grant is announced once, not once per press
    EXPECT_EQ(timers.size(), 1);
    EXPECT_EQ(access->requestCount(), 2);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(permission.isPolling());
}

TEST(PermissionTest, AlreadyGrantedAtThePressContinuesAtOnce) {
    // GIVEN access missing at launch but granted in the system settings before the button
    auto access = std::make_shared<FakeScreenCaptureAccess>();
    ScreenRecordingPermission permission(access);
    PermissionGate controller(permission);
    access->setGranted(true);
    int continued = 0;
    countGrants(permission, continued);

    // WHEN the button is pressed
    permission.requestAccess();

    // THEN start-up continues at once, without asking and without polling
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(access->requestCount(), 0);
    EXPECT_FALSE(permission.isPolling());
    EXPECT_TRUE(controller.hasPermission());
}

TEST(PermissionTest, GrantedWhilePollingThenPressedContinuesOnce) {
    // GIVEN a permission polling after a press, and access granted before the next tick
    auto access = std::make_shared<FakeScreenCaptureAccess>();
    ScreenRecordingPermission permission(access);
    permission.setPollInterval(1h); // no tick during this test
    int continued = 0;
    countGrants(permission, continued);
    permission.requestAccess();
    access->setGranted(true);

    // WHEN the button is pressed again
    permission.requestAccess();
    processEventsFor(5 * kFastPoll);

    // THEN start-up continues once, not once per press
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(permission.isPolling());
}

TEST(PermissionTest, DeniedAccessKeepsPollingWithoutContinuing) {
    // GIVEN a user who never grants access
    auto access = std::make_shared<FakeScreenCaptureAccess>();
    ScreenRecordingPermission permission(access);
    permission.setPollInterval(kFastPoll);
    int continued = 0;
    countGrants(permission, continued);

    // WHEN the button is pressed and several polls go by
    permission.requestAccess();
    const int checksBefore = access->preflightCount();
    ASSERT_TRUE(processEventsUntil([&] { return access->preflightCount() >= checksBefore + 3; }));

    // THEN nothing continues and polling goes on; stopObserving ends it
    EXPECT_EQ(continued, 0);
    EXPECT_TRUE(permission.isPolling());
    EXPECT_FALSE(permission.hasPermission());
    permission.stopObserving();
    EXPECT_FALSE(permission.isPolling());
    EXPECT_FALSE(permission.isObservingGrant());
}

TEST(PermissionTest, FreedWhilePollingDropsThePendingResult) {
    // GIVEN a permission polling with a result queued for the event loop
    auto access = std::make_shared<FakeScreenCaptureAccess>();
    auto permission = std::make_unique<ScreenRecordingPermission>(access);
    permission->setPollInterval(kFastPoll);
    int continued = 0;
    countGrants(*permission, continued);
    permission->requestAccess();
    const int checksBefore = access->preflightCount();
    ASSERT_TRUE(processEventsUntil([&] { return access->preflightCount() > checksBefore; },
                                   std::chrono::seconds(10)));
    access->setGranted(true);

    // WHEN it is freed and the event loop runs on
    permission.reset();
    processEventsFor(5 * kFastPoll);

    // THEN nothing continues and nothing touches the freed object
    EXPECT_EQ(continued, 0);
}

TEST(PermissionTest, ControllerFollowsEveryLaterAssignment) {
    // GIVEN a controller over a permission without access
    HandSetPermission permission;
    PermissionGate controller(permission);
    std::vector<bool> seen;
    QObject::connect(&controller, &PermissionGate::hasPermissionChanged,
                     [&](bool granted) { seen.push_back(granted); });

    // WHEN the permission's flag is assigned true, true, false
    permission.setHasPermission(true);
    permission.setHasPermission(true);
    permission.setHasPermission(false);

    // THEN the controller's flag follows, announcing each change once
    EXPECT_FALSE(controller.hasPermission());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(PermissionTest, X11GrantsAccessWithoutAsking) {
    // GIVEN the X11 access layer
    brivane::platform::X11ScreenCaptureAccess access;

    // THEN the screen may be read
    EXPECT_TRUE(access.preflight());
}
