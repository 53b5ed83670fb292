#include "platform/NotificationCenter.h"

#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using brivane::platform::Notification;
using brivane::platform::NotificationCenter;

TEST(NotificationCenterTest, PostReachesObserversOfThatNameInOrder) {
    // GIVEN two observers of the login notification and one of another name
    NotificationCenter center;
    std::vector<std::string> calls;
    QObject sender;
    center.addObserver("brivane.showLoginWindow", nullptr, [&](const Notification& n) {
        calls.push_back("first:" + n.name.toStdString());
        EXPECT_EQ(n.sender.data(), &sender);
        EXPECT_EQ(n.userInfo.value("reason").toString(), "sign in");
    });
    center.addObserver("brivane.showLoginWindow", nullptr, [&](const Notification&) { calls.push_back("second"); });
    center.addObserver("other", nullptr, [&](const Notification&) { calls.push_back("other"); });

    // WHEN the login notification is posted on the main thread
    center.post("brivane.showLoginWindow", &sender, {{"reason", "sign in"}});

    // THEN its two observers ran at once, in the order they were added
    EXPECT_EQ(calls, (std::vector<std::string>{"first:brivane.showLoginWindow", "second"}));
}

TEST(NotificationCenterTest, RemovedObserversAreNotCalled) {
    // GIVEN an observer that is removed, and one whose context object is destroyed
    NotificationCenter center;
    int removedCalls = 0;
    int contextCalls = 0;
    const auto id = center.addObserver("n", nullptr, [&](const Notification&) { ++removedCalls; });
    auto context = std::make_unique<QObject>();
    center.addObserver("n", context.get(), [&](const Notification&) { ++contextCalls; });
    center.removeObserver(id);
    context.reset();

    // WHEN the notification is posted
    center.post("n");

    // THEN neither runs and no observer is left
    EXPECT_EQ(removedCalls, 0);
    EXPECT_EQ(contextCalls, 0);
    EXPECT_EQ(center.observerCount(), 0);
}

TEST(NotificationCenterTest, ObserverRemovedDuringDeliveryGetsNoFurtherCall) {
    // GIVEN a first observer that removes the second, and a context-wide removal
    NotificationCenter center;
    QObject owner;
    int secondCalls = 0;
    NotificationCenter::ObserverId second = 0;
    center.addObserver("n", nullptr, [&](const Notification&) { center.removeObserver(second); });
    second = center.addObserver("n", &owner, [&](const Notification&) { ++secondCalls; });
    int thirdCalls = 0;
    center.addObserver("n", &owner, [&](const Notification&) { ++thirdCalls; });
    center.removeObservers(&owner);

    // WHEN posted
    center.post("n");

    // THEN the removed observers are not called
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(thirdCalls, 0);
    EXPECT_EQ(center.observerCount(), 1);
}

TEST(NotificationCenterTest, PostFromAnotherThreadIsDeliveredOnTheMainThread) {
    // GIVEN an observer on the default centre
    auto& center = NotificationCenter::defaultCenter();
    QThread* deliveredOn = nullptr;
    QObject context;
    center.addObserver("brivane.showLoginWindow", &context,
                       [&](const Notification&) { deliveredOn = QThread::currentThread(); });

    // WHEN a worker thread posts
    std::thread worker([&] { center.post("brivane.showLoginWindow"); });
    worker.join();

    // THEN it arrives through the event loop on the main thread
    EXPECT_EQ(deliveredOn, nullptr);
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return deliveredOn != nullptr; }));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}

TEST(NotificationCenterTest, EmptyNameObservesEverything) {
    // GIVEN an observer without a name
    NotificationCenter center;
    std::vector<QString> names;
    center.addObserver({}, nullptr, [&](const Notification& n) { names.push_back(n.name); });

    // WHEN two different notifications are posted
    center.post("a");
    center.post("b");

    // THEN it saw both
    EXPECT_EQ(names, (std::vector<QString>{"a", "b"}));
}
