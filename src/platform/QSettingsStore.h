#pragma once

#include "brivane/logger/SettingsStore.h"

#include <QString>

#include <optional>

namespace brivane::platform {

// The logging library's settings store over the program's user defaults (QSettings, INI).
// INI files hand back numbers as text after a reload, so an integer is any text that parses whole
// as one; anything else reads as absent, and so does a date the logging clock cannot hold (about
// 292 years either side of 1970). The file is kept readable by the user only, and never written
// or re-moded through a symbolic link (see SettingsFile).
class QSettingsStore final : public logger::SettingsStore {
  public:
    // Copies of damaged settings kept beside the file ("<file>.bad", "<file>.bad.2", ...).
    static constexpr int kMaxDamagedCopies = 10;

    explicit QSettingsStore(QString filePath);

    // QSettings drops what follows damage in a file and writes the file back without it. When the
    // file does not parse cleanly, it is copied aside unless a copy holds that very content: to
    // "<file>.bad", then "<file>.bad.2" and on, the oldest making way once kMaxDamagedCopies are
    // kept. The returned text, for the log, names the copy. A file or folder that is a symbolic
    // link is left alone instead, and the text says so (once per run). Call before anything
    // writes the file.
    static std::optional<QString> setAsideIfDamaged(const QString& filePath);

    std::optional<std::int64_t> integer(const std::string& key) const override;
    void setInteger(const std::string& key, std::int64_t value) override;
    std::optional<logger::TimePoint> date(const std::string& key) const override;
    void setDate(const std::string& key, logger::TimePoint value) override;

  private:
    // The file QSettings may use now (a private copy while the real one is a link).
    QString usablePath() const;

    QString filePath_;
};

} // namespace brivane::platform
