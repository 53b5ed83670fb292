#include "app/LogViewerModel.h"

#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/MemorySettingsStore.h"
#include "brivane/logger/sinks/FileSink.h"
#include "support/EventLoopWait.h"
#include "support/LogFileText.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using brivane::app::LogViewerModel;
using brivane::logger::FileLoggerEnvironment;
using brivane::logger::FileLoggerManager;
using brivane::logger::FileSink;
using brivane::logger::LogClock;
using brivane::logger::LogFileRecord;
using brivane::logger::MemorySettingsStore;
using brivane::test::LogFileText;

namespace {

// A file sink over a temporary Documents folder whose ring stands at the given file.
std::unique_ptr<FileSink> fileSinkAt(const QString& documents, int currentLogFileNumber) {
    auto settings = std::make_shared<MemorySettingsStore>();
    settings->setInteger(FileLoggerManager::kCurrentLogFileNumberKey, currentLogFileNumber);
    settings->setInteger(FileLoggerManager::kNumOfLogFilesKey, 4);
    settings->setDate(FileLoggerManager::kDateOfLastLogKey, LogClock::system()->now());
    auto manager = std::make_shared<FileLoggerManager>(
        FileLoggerEnvironment{settings, documents.toStdString(), LogClock::system()});
    return std::make_unique<FileSink>(manager);
}

// Waits until the model has read its records.
void waitUntilLoaded(const LogViewerModel& model) {
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return !model.isLoading(); }));
}

} // namespace

TEST(LogViewerModelTest, RowsFollowTheRingFromTheCurrentFile) {
    // GIVEN four log files and the ring standing at file 2
    QTemporaryDir documents;
    ASSERT_TRUE(QDir().mkpath(documents.path() + "/logs"));
    const QString logs = documents.path() + "/logs/";
    LogFileText::write(logs + "0.log", LogFileText::record("[INFO 2024-01-03 10:00:00]", "zero"));
    LogFileText::write(logs + "1.log", LogFileText::record("[INFO 2024-01-04 10:00:00]", "one"));
    LogFileText::write(logs + "2.log",
                       LogFileText::record("[ERROR 2024-01-05 10:00:00]", "two a") +
                           LogFileText::record("[DEBUG 2024-01-05 10:00:01]", "two b\nsecond line"));
    LogFileText::write(logs + "3.log", LogFileText::record("[INFO 2024-01-02 10:00:00]", "three"));
    const auto fileSink = fileSinkAt(documents.path(), 2);

    // WHEN the log window's model is made and has read the files
    LogViewerModel model(*fileSink);
    waitUntilLoaded(model);

    // THEN the rows come from 2.log, then 3.log, 0.log and 1.log, each with header and body
    ASSERT_EQ(model.rowCount(), 5);
    const auto header = [&](int row) {
        return model.data(model.index(row), LogViewerModel::HeaderRole).toString();
    };
    const auto body = [&](int row) {
        return model.data(model.index(row), LogViewerModel::BodyRole).toString();
    };
    EXPECT_EQ(header(0), "[ERROR 2024-01-05 10:00:00]");
    EXPECT_EQ(body(0), "two a\n");
    EXPECT_EQ(header(1), "[DEBUG 2024-01-05 10:00:01]");
    EXPECT_EQ(body(1), "two b\nsecond line\n");
    EXPECT_EQ(body(2), "three\n");
    EXPECT_EQ(body(3), "zero\n");
    EXPECT_EQ(body(4), "one\n");

    // AND the display text is the header over the body, without the closing line feed
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(),
              "[DEBUG 2024-01-05 10:00:01]\ntwo b\nsecond line");
    EXPECT_EQ(model.roleNames().value(LogViewerModel::HeaderRole), "header");
    EXPECT_EQ(model.roleNames().value(LogViewerModel::BodyRole), "body");
}

TEST(LogViewerModelTest, NoLogFilesGiveAnEmptyList) {
    // GIVEN a Documents folder without log files
    QTemporaryDir documents;
    const auto fileSink = fileSinkAt(documents.path(), 0);

    // WHEN the model is made and shown in a list
    LogViewerModel model(*fileSink);
    waitUntilLoaded(model);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);

    // THEN it has no rows, and asking outside it gives nothing
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0), LogViewerModel::HeaderRole).isValid());
}

TEST(LogViewerModelTest, IsASnapshotOfTheFilesWhenMade) {
    // GIVEN a model made over one record
    QTemporaryDir documents;
    ASSERT_TRUE(QDir().mkpath(documents.path() + "/logs"));
    LogFileText::write(documents.path() + "/logs/0.log",
                       LogFileText::record("[INFO 2024-01-03 10:00:00]", "first"));
    const auto fileSink = fileSinkAt(documents.path(), 0);
    LogViewerModel model(*fileSink);
    waitUntilLoaded(model);

    // WHEN a record is written afterwards
    LogFileText::write(documents.path() + "/logs/0.log",
                       LogFileText::record("[INFO 2024-01-03 10:00:00]", "first") +
                           LogFileText::record("[INFO 2024-01-03 10:00:01]", "later"));

    // THEN the open model keeps what it read; a new one sees both
    EXPECT_EQ(model.rowCount(), 1);
    LogViewerModel later(*fileSink);
    waitUntilLoaded(later);
    EXPECT_EQ(later.rowCount(), 2);
}

TEST(LogViewerModelTest, EqualRecordsKeepARowEach) {
    // GIVEN two equal records (same message in the same second) and one that differs in the body
    const LogFileRecord a{"[INFO 2024-01-02 03:04:05]", "hello\n"};
    const LogFileRecord sameAsA{"[INFO 2024-01-02 03:04:05]", "hello\n"};
    const LogFileRecord otherBody{"[INFO 2024-01-02 03:04:05]", "bye\n"};
    ASSERT_EQ(std::hash<LogFileRecord>{}(a), std::hash<LogFileRecord>{}(sameAsA));

    // THEN the model shows each record in order
    LogViewerModel model({a, sameAsA, otherBody});
    EXPECT_EQ(model.rowCount(), 3);
}

TEST(LogViewerModelTest, OpenLogsDirectoryPointsAtDocuments) {
    // GIVEN a data folder
    qputenv("XDG_DATA_HOME", "/tmp/brivane-logs-view");

    // THEN the button opens the Documents folder, not the log folder inside it
    EXPECT_EQ(LogViewerModel::logsDirectoryButtonUrl(),
              QUrl::fromLocalFile("/tmp/brivane-logs-view/Brivane/Documents"));
    qunsetenv("XDG_DATA_HOME");
}
