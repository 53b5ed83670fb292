// The log window's content: every record in the ring's order from the current file, one row each,
// and "Open logs directory" opening the Documents folder.
#include "app/AppWindow.h"
#include "app/WindowController.h"
#include "app/LogRecordDelegate.h"
#include "app/LogViewer.h"
#include "app/LogViewerModel.h"
#include "brivane/logger/FileLogger.h"
#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/MemorySettingsStore.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using brivane::app::AppWindow;
using brivane::app::WindowController;
using brivane::app::LogRecordDelegate;
using brivane::app::LogViewer;
using brivane::app::LogViewerModel;
using brivane::logger::FileLogger;
using brivane::logger::FileLoggerEnvironment;
using brivane::logger::FileLoggerManager;
using brivane::logger::LogClock;
using brivane::logger::MemorySettingsStore;

void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray record(const char* header, const char* body) {
    return QByteArray("[Selvo-Logger] ") + header + " " + body + "\n";
}

FileLogger fileLoggerAt(const QString& documents, int currentLogFileNumber) {
    auto settings = std::make_shared<MemorySettingsStore>();
    settings->setInteger(FileLoggerManager::kCurrentLogFileNumberKey, currentLogFileNumber);
    settings->setInteger(FileLoggerManager::kNumOfLogFilesKey, 4);
    settings->setDate(FileLoggerManager::kDateOfLastLogKey, LogClock::system()->now());
    return FileLogger(std::make_shared<FileLoggerManager>(
        FileLoggerEnvironment{settings, documents.toStdString(), LogClock::system()}));
}

TEST(LogViewerTest, RowsComeFromTheCurrentFileThenAroundTheRing) {
    // GIVEN four log files, the current file number 2, and two equal records in one file
    QTemporaryDir documents;
    ASSERT_TRUE(QDir().mkpath(documents.path() + "/logs"));
    const QString logs = documents.path() + "/logs/";
    writeFile(logs + "0.log", record("[INFO 2024-01-03 10:00:00]", "zero"));
    writeFile(logs + "1.log", record("[INFO 2024-01-04 10:00:00]", "one"));
    writeFile(logs + "2.log",
              record("[ERROR 2024-01-05 10:00:00]", "two") + record("[ERROR 2024-01-05 10:00:00]", "two"));
    writeFile(logs + "3.log", record("[INFO 2024-01-02 10:00:00]", "three\nsecond line"));
    const FileLogger fileLogger = fileLoggerAt(documents.path(), 2);

    // WHEN the log view is made and shown
    LogViewer view(fileLogger);
    view.resize(500, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // THEN the list shows 2.log (both equal records), then 3.log, 0.log and 1.log
    QAbstractItemModel* model = view.listView()->model();
    ASSERT_EQ(model->rowCount(), 5);
    std::vector<std::string> bodies;
    for (int row = 0; row < model->rowCount(); ++row) {
        bodies.push_back(model->index(row, 0).data(LogViewerModel::BodyRole).toString().toStdString());
    }
    EXPECT_EQ(bodies,
              (std::vector<std::string>{"two\n", "two\n", "three\nsecond line\n", "zero\n", "one\n"}));
    EXPECT_EQ(model->index(2, 0).data(LogViewerModel::HeaderRole).toString(),
              "[INFO 2024-01-02 10:00:00]");
    // AND rows are alike in height, the first one laid out at the top
    EXPECT_TRUE(view.listView()->uniformItemSizes());
    EXPECT_EQ(view.listView()->indexAt(QPoint(5, 5)).row(), 0);
    // AND a record of several lines reads on one row
    EXPECT_EQ(LogRecordDelegate::oneLineBody("three\nsecond line\n"),
              QString::fromUtf8("three \u23CE second line"));
}

TEST(LogViewerTest, NoLogFilesShowAnEmptyListAboveTheButton) {
    // GIVEN a Documents folder without logs
    QTemporaryDir documents;
    const FileLogger fileLogger = fileLoggerAt(documents.path(), 0);

    // WHEN the view is made
    LogViewer view(fileLogger);

    // THEN the list is empty and the button is there
    EXPECT_EQ(view.listView()->model()->rowCount(), 0);
    EXPECT_EQ(view.openLogsDirectoryButton()->text(), "Open logs directory");
}

TEST(LogViewerTest, OpenLogsDirectoryOpensTheDocumentsFolder) {
    // GIVEN the view with a recording opener
    LogViewer view(new LogViewerModel(std::vector<brivane::logger::LogFileRecord>{}));
    std::vector<QUrl> opened;
    view.setUrlOpener([&](const QUrl& url) { opened.push_back(url); });

    // WHEN the button is clicked
    QTest::mouseClick(view.openLogsDirectoryButton(), Qt::LeftButton);

    // THEN the Documents folder opens, not the log folder inside it
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(brivane::platform::AppPaths::documentsDirectory()));
    EXPECT_FALSE(opened[0].path().endsWith("/logs"));
}

TEST(LogViewerTest, EveryOpenLogsMakesOneMoreWindow) {
    // GIVEN the window controller
    WindowController controller;

    // WHEN the log window is asked for twice
    QPointer<AppWindow> first = controller.showLogsWindow();
    QPointer<AppWindow> second = controller.showLogsWindow();

    // THEN two titled 500 x 600 windows are open, each with its log view
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(first->size(), QSize(500, 600));
    EXPECT_NE(first->findChild<LogViewer*>(), nullptr);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    // AND a closed one is freed
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    delete second;
}

} // namespace
