/*
 * Checks how application callback types map to notification names, log messages and text forms,
 * and how ApplicationCallbackLogger turns notifications posted on an ApplicationNotificationCenter
 * into lines for its delegate. Each test builds a center, attaches a logger and a recording
 * delegate or a LogManager hub with a sink, posts notifications and then reads what arrived. The
 * tests cover the level the lines carry, a delegate that has been released, changes to the list of
 * observed types, and a hub whose callback level is raised above what its sink accepts.
 */
#include "LoggerTestSupport.h"
#include "brivane/logger/ApplicationCallbackLogger.h"
#include "brivane/logger/LogManager.h"

#include <gtest/gtest.h>

using namespace brivane::logger;
using namespace brivane::logger::test_support;

namespace {

// Keeps every line the logger hands over, in arrival order, so a test can check both text and
// level; it has no lock, so it is read only after posts made on the test's own thread.
struct RecordingDelegate final : LogSourceDelegate {
    void log(std::string message, Level level) override { lines.emplace_back(std::move(message), level); }
    std::vector<std::pair<std::string, Level>> lines;
};

using T = ApplicationCallbackType;

} // namespace

TEST(ApplicationCallbackType, NamesAndMessages) {
    // The rows follow the order of kAllApplicationCallbackTypes, because the loop below compares
    // by index; adding a type in one place and not the other fails the size check.
    const std::vector<std::pair<T, std::string>> table{
        {T::didBecomeActiveNotification, "NSApplication: DidBecomeActive"},
        {T::didChangeOcclusionStateNotification, "NSApplication: DidChangeOcclusionState"},
        {T::didChangeScreenParametersNotification, "NSApplication: DidChangeScreenParameters"},
        {T::didFinishLaunchingNotification, "NSApplication: DidFinishLaunching"},
        {T::didFinishRestoringWindowsNotification, "NSApplication: DidFinishRestoringWindows"},
        {T::didHideNotification, "NSApplication: DidHide"},
        {T::didResignActiveNotification, "NSApplication: DidResignActive"},
        {T::didUnhideNotification, "NSApplication: DidUnhide"},
        {T::willBecomeActiveNotification, "NSApplication: WillBecomeActive"},
        {T::willFinishLaunchingNotification, "NSApplication: WillFinishLaunching"},
        {T::willHideNotification, "NSApplication: WillHide"},
        {T::willResignActiveNotification, "NSApplication: WillResignActive"},
        {T::willTerminateNotification, "NSApplication: WillTerminate"},
        {T::willUnhideNotification, "NSApplication: WillUnhide"},
    };
    // Checking the sizes first keeps the indexed loop from reading past the end of either
    // sequence.
    ASSERT_EQ(table.size(), kAllApplicationCallbackTypes.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(kAllApplicationCallbackTypes[i], table[i].first);
        // The message is looked up from the notification name, so this also checks that each
        // type's name leads to its own message.
        EXPECT_EQ(
            ApplicationCallbackLogger::messageForNotification(applicationNotificationName(table[i].first)),
            table[i].second);
        // A round trip: the text form of each type must parse back to that same type.
        EXPECT_EQ(applicationCallbackTypeFromText(applicationCallbackTypeText(table[i].first)),
                  table[i].first);
    }
    EXPECT_EQ(applicationNotificationName(T::didHideNotification), "NSApplicationDidHideNotification");
    // Text that is not exactly a type's text form gives no type at all, with no nearest match.
    EXPECT_EQ(applicationCallbackTypeFromText("DidHideNotification"), std::nullopt);
}

TEST(ApplicationCallbackLogger, ActiveThenInactiveLogsTwoDebugLines) {
    ApplicationNotificationCenter center;
    auto delegate = std::make_shared<RecordingDelegate>();
    ApplicationCallbackLogger source(center);
    source.setDelegate(delegate);
    // Both lines are checked right after the posts with no wait, so delivery happens inside post.
    center.post(T::didBecomeActiveNotification);
    center.post(T::didResignActiveNotification);
    ASSERT_EQ(delegate->lines.size(), 2U);
    EXPECT_EQ(delegate->lines[0],
              std::make_pair(std::string("NSApplication: DidBecomeActive"), Level::debug));
    EXPECT_EQ(delegate->lines[1],
              std::make_pair(std::string("NSApplication: DidResignActive"), Level::debug));
}

TEST(ApplicationCallbackLogger, LevelChangeAndMissingDelegate) {
    ApplicationNotificationCenter center;
    auto delegate = std::make_shared<RecordingDelegate>();
    ApplicationCallbackLogger source(center);
    source.setDelegate(delegate);
    // The level set on the source is the level every later line carries, whatever the
    // notification.
    source.setLevel(Level::warn);
    center.post(T::willTerminateNotification);
    ASSERT_EQ(delegate->lines.size(), 1U);
    EXPECT_EQ(delegate->lines[0].second, Level::warn);
    // WHEN the delegate goes away and another notification comes
    std::weak_ptr<RecordingDelegate> watched = delegate;
    delegate.reset();
    // Both streams are captured so the test can show that a post with no delegate prints nothing
    // anywhere.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    center.post(T::willTerminateNotification);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // THEN the source kept no hold on the delegate, and the notification is dropped without output
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST(ApplicationCallbackLogger, ChangingTheListStopsAndStartsObserving) {
    ApplicationNotificationCenter center;
    auto delegate = std::make_shared<RecordingDelegate>();
    ApplicationCallbackLogger source(center);
    source.setDelegate(delegate);
    // WHEN the list shrinks to one type
    source.setCallbacks(std::vector<T>{T::didHideNotification});
    center.post(T::didBecomeActiveNotification);
    center.post(T::didHideNotification);
    // THEN only that type is logged, once
    ASSERT_EQ(delegate->lines.size(), 1U);
    EXPECT_EQ(delegate->lines[0].first, "NSApplication: DidHide");
    // WHEN the list is cleared entirely and one type added back
    source.setCallbacks(std::nullopt);
    center.post(T::didHideNotification);
    EXPECT_EQ(delegate->lines.size(), 1U);
    source.setCallbacks(std::vector<T>{T::didUnhideNotification});
    center.post(T::didUnhideNotification);
    EXPECT_EQ(delegate->lines.size(), 2U);
}

TEST(ApplicationCallbackLogger, HubLogsNotificationsWithoutSourcePlace) {
    ApplicationNotificationCenter center;
    auto hub = LogManager::create(center);
    auto sink = std::make_shared<RecordingSink<1>>();
    // The sink takes only debug lines; the first notification arrives at the hub's starting
    // callback level, and after the level is raised to warn the second one does not reach it.
    sink->setLevels({Level::debug});
    hub->add(sink);
    center.post(T::didBecomeActiveNotification);
    hub->setApplicationCallbackLevel(Level::warn);
    center.post(T::didResignActiveNotification);
    // The sink is read only after flush, so any lines the hub still holds reach it first.
    hub->flush();
    ASSERT_EQ(sink->messages().size(), 1U);
    // An exact match: the hub adds no source location to the notification's text.
    EXPECT_EQ(sink->messages()[0].first, "NSApplication: DidBecomeActive");
}
