#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace brivane::platform {

// The program's user defaults: an INI file at $XDG_CONFIG_HOME/Brivane/Brivane.conf, keys in [General].
class UserDefaults {
  public:
    static QString filePath();
    // A settings object over that file. QSettings objects of one file share their data within the
    // process, so one per thread (or per use) is safe.
    static std::unique_ptr<QSettings> open();
};

} // namespace brivane::platform
