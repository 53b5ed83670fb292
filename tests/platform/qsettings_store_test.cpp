#include "brivane/logger/FileLoggerManager.h"
#include "platform/QSettingsStore.h"
#include "platform/UserDefaults.h"
#include "support/RecordingLogSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

TEST(QSettingsStore, EveryDamageIsCopiedAsideBeforeAnyWrite) {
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
        // THEN an exact copy lies beside it, the user's only, and the report says where
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(readRaw(path + ".bad"), c.content);
        EXPECT_EQ(modeOf(path + ".bad"), std::filesystem::perms(0600));
        EXPECT_TRUE(report->contains(path + ".bad")) << report->toStdString();
        // AND a later start that finds other damage keeps the first copy and makes a new one, named
        // in its report
        QSettingsStore(path).setInteger("numOfLogFiles", 4);
        const QByteArray later("junk\x01 [General\n");
        writeRaw(path, later);
        const auto laterReport = QSettingsStore::setAsideIfDamaged(path);
        EXPECT_EQ(readRaw(path + ".bad"), c.content);
        EXPECT_EQ(readRaw(path + ".bad.2"), later);
        ASSERT_TRUE(laterReport.has_value());
        EXPECT_TRUE(laterReport->contains(path + ".bad.2")) << laterReport->toStdString();
        // AND the same damage found again is not copied again: the report names the copy that holds it
        const auto sameReport = QSettingsStore::setAsideIfDamaged(path);
        EXPECT_FALSE(QFile::exists(path + ".bad.3"));
        ASSERT_TRUE(sameReport.has_value());
        EXPECT_TRUE(sameReport->contains(path + ".bad.2")) << sameReport->toStdString();
    }
}

TEST(QSettingsStore, CopiesOfDamageAreBoundedAndTheOldestMakesWay) {
    // GIVEN a settings file damaged differently on more starts than copies are kept
    QTemporaryDir folder;
    const QString path = folder.filePath("Brivane.conf");
    const int starts = QSettingsStore::kMaxDamagedCopies + 3;
    for (int start = 1; start <= starts; ++start) {
        const QByteArray damage = "junk " + QByteArray::number(start) + " [General\n";
        writeRaw(path, damage);
        // WHEN the program starts over it
        const auto report = QSettingsStore::setAsideIfDamaged(path);
        // THEN each damage is kept, and the report names a copy that holds exactly it
        ASSERT_TRUE(report.has_value());
        const QString named = report->section(QStringLiteral(" kept at "), 1).section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(readRaw(named.endsWith('.') ? named.chopped(1) : named), damage) << report->toStdString();
    }
    // AND no more copies than the bound lie beside the file; the newest damage is among them
    const QStringList copies = QDir(folder.path()).entryList({QStringLiteral("Brivane.conf.bad*")});
    EXPECT_EQ(copies.size(), QSettingsStore::kMaxDamagedCopies) << copies.join(' ').toStdString();
}

TEST(QSettingsStore, ALinkInPlaceOfTheFileOrItsFolderIsNeverWrittenThrough) {
    // GIVEN the settings file, its folder, or a copy's place taken by symbolic links to files and
    // folders that are not the program's
    enum class Planted { file, folder, danglingFile, badCopy };
    for (const Planted planted : {Planted::file, Planted::folder, Planted::danglingFile, Planted::badCopy}) {
        SCOPED_TRACE(static_cast<int>(planted));
        QTemporaryDir root;
        const QString elsewhere = root.filePath("elsewhere");
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        const QByteArray original("[General]\nnumOfLogFiles=7\n");
        writeRaw(elsewhere + "/target.conf", original);
        QFile::setPermissions(elsewhere + "/target.conf",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        ASSERT_TRUE(QDir().mkpath(root.filePath("config")));
        QString path = root.filePath("config/Brivane/Brivane.conf");
        switch (planted) {
        case Planted::file:
            ASSERT_TRUE(QDir().mkpath(root.filePath("config/Brivane")));
            ASSERT_TRUE(QFile::link(elsewhere + "/target.conf", path));
            break;
        case Planted::folder:
            writeRaw(elsewhere + "/Brivane.conf", original);
            QFile::setPermissions(elsewhere + "/Brivane.conf",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            ASSERT_TRUE(QFile::link(elsewhere, root.filePath("config/Brivane")));
            break;
        case Planted::danglingFile:
            ASSERT_TRUE(QDir().mkpath(root.filePath("config/Brivane")));
            ASSERT_TRUE(QFile::link(elsewhere + "/not-yet", path));
            break;
        case Planted::badCopy:
            ASSERT_TRUE(QDir().mkpath(root.filePath("config/Brivane")));
            writeRaw(path, QByteArray("junk [General\n"));
            ASSERT_TRUE(QFile::link(elsewhere + "/target.conf", path + ".bad"));
            break;
        }
        auto log = brivane::test::RecordingLogSink::attach();

        // WHEN the program starts over it, keeps its ring state and its user defaults
        const auto report = QSettingsStore::setAsideIfDamaged(path);
        QSettingsStore store(path);
        store.setInteger("numOfLogFiles", 4);
        store.setDate("dateOfLastLog", std::chrono::system_clock::now());
        store.setInteger("currentLogFileNumber", 2);

        // THEN nothing outside the program's own files changed, content or mode, and no link was replaced
        EXPECT_EQ(readRaw(elsewhere + "/target.conf"), original);
        EXPECT_EQ(modeOf(elsewhere + "/target.conf"), std::filesystem::perms(0644));
        EXPECT_FALSE(QFile::exists(elsewhere + "/not-yet"));
        if (planted == Planted::folder) {
            EXPECT_EQ(readRaw(elsewhere + "/Brivane.conf"), original);
            EXPECT_EQ(modeOf(elsewhere + "/Brivane.conf"), std::filesystem::perms(0644));
        }
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files).size(), planted == Planted::folder ? 2 : 1)
            << QDir(elsewhere).entryList(QDir::Files).join(' ').toStdString();
        if (planted == Planted::badCopy) {
            // the damage went to a copy of the program's own beside the link
            EXPECT_TRUE(QFileInfo(path + ".bad").isSymLink());
            ASSERT_TRUE(report.has_value());
            EXPECT_EQ(readRaw(path + ".bad.2"), QByteArray("junk [General\n"));
        } else {
            // AND the values hold for this run, and the link is reported once, naming it
            EXPECT_EQ(store.integer("currentLogFileNumber"), 2);
            EXPECT_TRUE(
                QFileInfo(planted == Planted::folder ? root.filePath("config/Brivane") : path).isSymLink());
            ASSERT_TRUE(report.has_value());
            EXPECT_TRUE(report->contains(QStringLiteral("symbolic link"))) << report->toStdString();
            EXPECT_TRUE(log->linesContaining("symbolic link").empty()); // the report is start-up's to log
            QSettingsStore::setAsideIfDamaged(path);
            QSettingsStore(path).setInteger("numOfLogFiles", 5);
            EXPECT_TRUE(log->linesContaining("symbolic link").empty());
        }
    }
}

TEST(QSettingsStore, TheUserDefaultsAreNotWrittenThroughALinkEither) {
    // GIVEN the user defaults file as a symbolic link to a file that is not the program's
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
    const QString path = brivane::platform::UserDefaults::filePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    const QByteArray original("[General]\nSettingsShowOnboarding=false\n");
    writeRaw(root.filePath("dotfiles.conf"), original);
    ASSERT_TRUE(QFile::link(root.filePath("dotfiles.conf"), path));

    // WHEN the program reads a value and writes another
    const bool onboarding =
        brivane::platform::UserDefaults::open()->value("SettingsShowOnboarding", true).toBool();
    brivane::platform::UserDefaults::open()->setValue("FirebaseDebugEnabled", false);

    // THEN it read the file, the target is unchanged, and the written value holds for this run
    EXPECT_FALSE(onboarding);
    EXPECT_EQ(readRaw(root.filePath("dotfiles.conf")), original);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(brivane::platform::UserDefaults::open()->contains("FirebaseDebugEnabled"));
    qunsetenv("XDG_CONFIG_HOME");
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
