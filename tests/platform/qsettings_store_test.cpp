#include "brivane/logger/FileLoggerManager.h"
#include "platform/QSettingsStore.h"

#include <QFile>

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

using brivane::platform::QSettingsStore;

TEST(QSettingsStore, ValuesSurviveAReloadFromDisk) {
    // GIVEN a store over a fresh INI file
    QTemporaryDir folder;
    const QString path = folder.filePath("Brivane/Brivane.conf");
    const auto moment = brivane::logger::TimePoint(std::chrono::milliseconds(1704164645123));
    {
        QSettingsStore store(path);
        store.setInteger("currentLogFileNumber", 3);
        store.setDate("dateOfLastLog", moment);
    }
    // WHEN another store reads the file back (INI hands numbers back as text)
    QSettingsStore reread(path);
    // THEN both values come back with their types
    EXPECT_EQ(reread.integer("currentLogFileNumber"), 3);
    EXPECT_EQ(reread.date("dateOfLastLog"), moment);
    // AND the keys sit in the [General] group of the file
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_TRUE(raw.contains("currentLogFileNumber"));
}

TEST(QSettingsStore, MissingOrWronglyTypedValuesReadAsAbsent) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Brivane.conf");
    {
        QSettings raw(path, QSettings::IniFormat);
        raw.setValue("numOfLogFiles", "four");
        raw.setValue("dateOfLastLog", "yesterday");
        raw.setValue("currentLogFileNumber", "12abc");
    }
    QSettingsStore store(path);
    EXPECT_EQ(store.integer("numOfLogFiles"), std::nullopt);
    EXPECT_EQ(store.integer("currentLogFileNumber"), std::nullopt);
    EXPECT_EQ(store.date("dateOfLastLog"), std::nullopt);
    EXPECT_EQ(store.integer("absent"), std::nullopt);
    EXPECT_EQ(store.integer("dateOfLastLog"), std::nullopt);
}

namespace {

void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

std::filesystem::perms modeOf(const QString& path) {
    return std::filesystem::status(path.toStdString()).permissions() & std::filesystem::perms::mask;
}

QByteArray readRaw(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(QSettingsStore, DatesTheClockCannotHoldReadAsAbsentAndAreRewritten) {
    struct Case {
        QDateTime stored;
        bool readable;
    };
    const std::vector<Case> table{
        {QDateTime(QDate(2500, 1, 1), QTime(0, 0), Qt::UTC), false},
        {QDateTime(QDate(1600, 1, 1), QTime(0, 0), Qt::UTC), false},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC), false},
        {QDateTime(QDate(-4000, 1, 1), QTime(0, 0), Qt::UTC), false},
        {QDateTime(QDate(2262, 1, 1), QTime(0, 0), Qt::UTC), true},
        {QDateTime(QDate(1678, 1, 1), QTime(0, 0), Qt::UTC), true},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.stored.toString(Qt::ISODate).toStdString());
        // GIVEN a stored date far from today
        QTemporaryDir folder;
        const QString path = folder.filePath("Brivane.conf");
        {
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue("dateOfLastLog", c.stored);
        }
        QSettingsStore store(path);
        // THEN it reads back only when the clock can hold it
        const auto date = store.date("dateOfLastLog");
        EXPECT_EQ(date.has_value(), c.readable);
        if (date) {
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(date->time_since_epoch()).count(),
                      c.stored.toMSecsSinceEpoch());
        }
        // AND the file sink starting over it writes the current moment in its place
        if (!c.readable) {
            auto settings = std::make_shared<QSettingsStore>(path);
            brivane::logger::FileLoggerManager manager({settings, std::nullopt, nullptr});
            const auto rewritten = settings->date("dateOfLastLog");
            ASSERT_TRUE(rewritten.has_value());
            EXPECT_LT(std::chrono::abs(*rewritten - std::chrono::system_clock::now()), std::chrono::hours(1));
        }
    }
}

TEST(QSettingsStore, ADamagedFileIsCopiedAsideOnceBeforeAnyWrite) {
    struct Case {
        const char* name;
        QByteArray content;
    };
    const std::vector<Case> table{
        {"garbage before the group", QByteArray("\x01\x02 garbage\n[General]\nhotKey=Meta+3\n")},
        {"a value with an unclosed quote", QByteArray("[General]\nname=\"unclosed\nhotKey=Meta+3\n")},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        // GIVEN a settings file that does not parse cleanly
        QTemporaryDir folder;
        const QString path = folder.filePath("Brivane.conf");
        writeRaw(path, c.content);
        // WHEN the program starts over it
        const auto report = QSettingsStore::setAsideIfDamaged(path);
        // THEN an exact copy lies beside it, and the report says where
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(readRaw(path + ".bad"), c.content);
        EXPECT_TRUE(report->contains(path + ".bad")) << report->toStdString();
        // AND a later start keeps that first copy, even after the file was rewritten
        QSettingsStore(path).setInteger("numOfLogFiles", 4);
        writeRaw(path, QByteArray("junk\x01 [General\n"));
        QSettingsStore::setAsideIfDamaged(path);
        EXPECT_EQ(readRaw(path + ".bad"), c.content);
    }
}

TEST(QSettingsStore, ACleanFileIsLeftAlone) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Brivane.conf");
    EXPECT_EQ(QSettingsStore::setAsideIfDamaged(path), std::nullopt); // no file yet
    QSettingsStore(path).setInteger("numOfLogFiles", 4);
    EXPECT_EQ(QSettingsStore::setAsideIfDamaged(path), std::nullopt);
    EXPECT_FALSE(QFile::exists(path + ".bad"));
}

TEST(QSettingsStore, TheFileIsTheUsersOnly) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Brivane/Brivane.conf");
    QSettingsStore store(path);
    store.setInteger("numOfLogFiles", 4);
    EXPECT_EQ(modeOf(path), std::filesystem::perms(0600));
    // A file left readable by others is tightened by the next store over it or the next write, and a
    // later write by anyone keeps it so.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QSettingsStore next(path);
    EXPECT_EQ(modeOf(path), std::filesystem::perms(0600));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    store.setDate("dateOfLastLog", std::chrono::system_clock::now());
    EXPECT_EQ(modeOf(path), std::filesystem::perms(0600));
    {
        QSettings other(path, QSettings::IniFormat);
        other.setValue("showOnboarding", false);
    }
    EXPECT_EQ(modeOf(path), std::filesystem::perms(0600));
}
