#pragma once

#include <QString>

namespace brivane::platform {

// The settings file as QSettings may use it without writing through a symbolic link: QSettings
// saves into a link's target, and Qt offers no way to stop it. When the file or its folder is a
// link (or the file is no plain file), QSettings gets a private copy for the rest of the run
// instead: settings are read from the file, and changes last until the program quits.
//
// The check is made each time the file is opened, so between it and QSettings' write there is a
// short window in which a link put in place would still be followed.
class SettingsFile {
  public:
    // The file or its folder is a symbolic link, or the file exists and is not a plain file.
    static bool isUnsafe(const QString& path);
    // `path` itself when it is safe, else the private copy (made once per run from what `path`
    // reads). An unsafe place is reported once, on standard error and in the log, unless start-up
    // reported it already (markReported()).
    static QString usablePath(const QString& path);
    // Marks the unsafe `path` as reported; true only the first time.
    static bool markReported(const QString& path);
    // What is wrong with the unsafe `path` and what the program does about it.
    static QString unsafeText(const QString& path);
    // Makes a plain file readable by its user only, without following a link (one is left alone).
    static void keepPrivate(const QString& path);
};

} // namespace brivane::platform
