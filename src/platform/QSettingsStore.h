#pragma once

#include "brivane/logger/SettingsStore.h"

#include <QString>

#include <optional>

namespace brivane::platform {

// The logging library's settings store over the program's user defaults (QSettings, INI).
// INI files hand back numbers as text after a reload, so an integer is any text that parses whole
// as one; anything else reads as absent, and so does a date the logging clock cannot hold (about
// 292 years either side of 1970). The file is kept readable by the user only.
class QSettingsStore final : public logger::SettingsStore {
  public:
    explicit QSettingsStore(QString filePath);

    // QSettings drops what follows damage in a file and writes the file back without it. When the
    // file does not parse cleanly, it is copied to "<file>.bad" (once: an existing copy is kept)
    // and the returned text says so, for the log. Call before anything writes the file.
    static std::optional<QString> setAsideIfDamaged(const QString& filePath);

    std::optional<std::int64_t> integer(const std::string& key) const override;
    void setInteger(const std::string& key, std::int64_t value) override;
    std::optional<logger::TimePoint> date(const std::string& key) const override;
    void setDate(const std::string& key, logger::TimePoint value) override;

  private:
    void keepPrivate() const;

    QString filePath_;
};

} // namespace brivane::platform
