#include "platform/QSettingsStore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
