#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <unistd.h>

using brivane::platform::SingleInstance;
using Result = SingleInstance::Result;

namespace {

constexpr const char* kHelperVariable = "BRIVANE_SINGLE_INSTANCE_HELPER_LOCK";

// When this binary is started as the "other copy", it takes the lock, says so, and waits to be
// killed; it never runs the tests.
class OtherCopyEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override {
        const QString lockPath = qEnvironmentVariable(kHelperVariable);
        if (lockPath.isEmpty()) {
            return;
        }
        SingleInstance instance(lockPath);
        std::cout << (instance.tryAcquire() == Result::acquired ? "locked" : "refused") << std::endl;
        ::pause();
        ::_exit(0);
    }
};

[[maybe_unused]] const auto* const otherCopy = ::testing::AddGlobalTestEnvironment(new OtherCopyEnvironment);

// The other copy's answer line, past the test runner's own notes.
QByteArray answerOf(QProcess& process) {
    while (process.waitForReadyRead(30000) || process.canReadLine()) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line == "locked" || line == "refused") {
                return line;
            }
        }
    }
    return {};
}

} // namespace

TEST(SingleInstanceTest, SecondCopyIsRefusedUntilTheFirstLetsGo) {
    // GIVEN a first copy holding the lock
    QTemporaryDir runtime;
    const QString path = runtime.path() + "/brivane.lock";
    SingleInstance first(path);
    ASSERT_EQ(first.tryAcquire(), Result::acquired);

    // WHEN a second copy starts
    SingleInstance second(path);
    const Result refused = second.tryAcquire();

    // THEN it is refused and names the first copy's process
    EXPECT_EQ(refused, Result::alreadyRunning);
    EXPECT_FALSE(second.isAcquired());
    EXPECT_EQ(second.ownerPid(), QCoreApplication::applicationPid());
    EXPECT_EQ(second.alreadyRunningMessage(),
              QString("Brivane is already running (process %1).").arg(QCoreApplication::applicationPid()));

    // AND once the first copy ends, a new copy may run
    first.release();
    EXPECT_EQ(second.tryAcquire(), Result::acquired);
}

TEST(SingleInstanceTest, LockOfAKilledProcessIsTakenOver) {
    // GIVEN another process of this program holding the lock
    QTemporaryDir runtime;
    const QString path = runtime.path() + "/brivane.lock";
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kHelperVariable, path);
    other.setProcessEnvironment(environment);
    // The runner sets environments up only when some test is chosen; the helper stops before it runs.
    other.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SingleInstanceTest.SecondCopyIsRefusedUntilTheFirstLetsGo"});
    ASSERT_TRUE(other.waitForStarted());
    const auto stopOther = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
    });
    ASSERT_EQ(answerOf(other), "locked");

    // WHEN this process starts while it runs
    SingleInstance instance(path);
    const Result whileRunning = instance.tryAcquire();
    const qint64 owner = instance.ownerPid();

    // THEN it is refused, naming the other process
    EXPECT_EQ(whileRunning, Result::alreadyRunning);
    EXPECT_EQ(owner, other.processId());

    // WHEN the other process is killed without letting go
    other.kill();
    ASSERT_TRUE(other.waitForFinished());

    // THEN the lock is free again
    EXPECT_EQ(instance.tryAcquire(), Result::acquired);
}

TEST(SingleInstanceTest, AnUnusableLockIsUnavailableAndSaysWhy) {
    // GIVEN lock paths where no lock can be made or used: under a plain file (a data folder that
    // cannot be made), a folder, and a symbolic link, dangling or not
    QTemporaryDir root;
    QFile file(root.path() + "/not-a-folder");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir().mkpath(root.path() + "/folder.lock"));
    ASSERT_TRUE(QFile::link(root.path() + "/not-a-folder", root.path() + "/link.lock"));
    ASSERT_TRUE(QFile::link(root.path() + "/nowhere", root.path() + "/dangling.lock"));
    const struct {
        QString path;
        const char* why;
    } cases[] = {
        {root.path() + "/not-a-folder/brivane.lock", "Not a directory"},
        {root.path() + "/folder.lock", "is a folder"},
        {root.path() + "/link.lock", "is a symbolic link"},
        {root.path() + "/dangling.lock", "is a symbolic link"},
    };
    for (const auto& c : cases) {
        SingleInstance instance(c.path);

        // WHEN the lock is tried
        testing::internal::CaptureStderr();
        const Result result = instance.tryAcquire();
        const std::string printed = testing::internal::GetCapturedStderr();

        // THEN it is unavailable, not another running copy, and the reason names the lock and the cause
        EXPECT_EQ(result, Result::unavailable) << c.path.toStdString();
        EXPECT_FALSE(instance.isAcquired());
        EXPECT_TRUE(instance.failure().contains(c.path)) << instance.failure().toStdString();
        EXPECT_TRUE(instance.failure().contains(QString::fromUtf8(c.why)))
            << instance.failure().toStdString();
        EXPECT_NE(printed.find(instance.failure().toStdString()), std::string::npos) << printed;
    }
    // AND nothing was made in place of the dangling link's target
    EXPECT_FALSE(QFile::exists(root.path() + "/nowhere"));
}

TEST(SingleInstanceTest, TheLockLivesInTheDataFolderHoweverItsPathIsSpelled) {
    // GIVEN a data folder reached directly and through a symbolic link, with and without a runtime folder
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.path() + "/data"));
    ASSERT_TRUE(QFile::link(root.path() + "/data", root.path() + "/link"));
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", root.path().toUtf8());
    const QString direct = SingleInstance::defaultLockFilePath();
    qunsetenv("XDG_RUNTIME_DIR");
    const QString withoutRuntime = SingleInstance::defaultLockFilePath();
    qputenv("XDG_DATA_HOME", (root.path() + "/link/").toUtf8());
    const QString viaLink = SingleInstance::defaultLockFilePath();
    qunsetenv("XDG_DATA_HOME");

    // THEN the lock is a file of the data folder, whatever the runtime folder
    EXPECT_EQ(direct, root.path() + "/data/Brivane/instance.lock");
    EXPECT_EQ(withoutRuntime, direct);

    // AND a copy started through the link is refused while the first runs
    SingleInstance first(direct);
    ASSERT_EQ(first.tryAcquire(), Result::acquired);
    SingleInstance second(viaLink);
    EXPECT_EQ(second.tryAcquire(), Result::alreadyRunning);
}

TEST(SingleInstanceTest, APlantedSymbolicLinkIsNeverFollowed) {
    // GIVEN a symbolic link where the lock file would be, pointing at someone else's file
    QTemporaryDir root;
    const QString target = root.path() + "/victim";
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("precious\n");
    victim.close();
    ASSERT_TRUE(QFile::link(target, root.path() + "/brivane.lock"));
    SingleInstance instance(root.path() + "/brivane.lock");

    // WHEN the lock is tried
    testing::internal::CaptureStderr();
    const Result result = instance.tryAcquire();
    const std::string printed = testing::internal::GetCapturedStderr();

    // THEN it is not taken, the target is untouched, and standard error says why
    EXPECT_EQ(result, Result::unavailable);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("precious\n"));
    EXPECT_NE(printed.find("brivane.lock"), std::string::npos) << printed;
}

TEST(SingleInstanceTest, EveryLockFailureIsPrintedOnStandardError) {
    // GIVEN lock paths that cannot be a lock file: a folder, and a path under a plain file
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.path() + "/folder.lock"));
    QFile file(root.path() + "/plain");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& path : {root.path() + "/folder.lock", root.path() + "/plain/brivane.lock"}) {
        SingleInstance instance(path);

        // WHEN the lock is tried
        testing::internal::CaptureStderr();
        const Result result = instance.tryAcquire();
        const std::string printed = testing::internal::GetCapturedStderr();

        // THEN it is unavailable and standard error names the lock (no log output exists yet at start)
        EXPECT_EQ(result, Result::unavailable) << path.toStdString();
        EXPECT_NE(printed.find(path.toStdString()), std::string::npos) << printed;
    }
}
