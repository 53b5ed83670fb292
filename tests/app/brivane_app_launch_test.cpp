#include "AppDelegateTestSupport.h"
#include "app/Application.h"
#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/LogManager.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace brivane;

namespace {

bool hasRecord(const std::vector<logger::LogFileRecord>& records, const std::string& headerStart,
               const std::string& bodyPart) {
    return std::any_of(records.begin(), records.end(), [&](const logger::LogFileRecord& record) {
        return record.header.starts_with(headerStart) && record.body.find(bodyPart) != std::string::npos;
    });
}

} // namespace

TEST(Application, LaunchEventsAndADamagedSettingsFileReachTheLog) {
    // GIVEN a settings file damaged by hand: garbage before its group
    QTemporaryDir folder;
    test::useFreshFolders(folder);
    const QString settingsPath = platform::UserDefaults::filePath();
    QDir().mkpath(QFileInfo(settingsPath).path());
    const QByteArray damaged("\x01 garbage\n[General]\nKeyboardShortcuts_captureScreen=Meta+3\n");
    {
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    // WHEN the program starts
    app::Application brivane;
    brivane.start();
    logger::LogManager::shared().flush();
    // THEN the file was copied aside untouched before anything wrote it
    QFile copy(settingsPath + ".bad");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
    // AND the log holds the launch event and an error line that says where the copy is
    const auto records = logger::FileLoggerManager::shared()->logFileRecords();
    EXPECT_TRUE(hasRecord(records, "[DEBUG", "NSApplication: WillFinishLaunching"));
    EXPECT_TRUE(hasRecord(records, "[ERROR", (settingsPath + ".bad").toStdString()));
}
