#pragma once

#include "brivane/logger/SettingsStore.h"

#include <QString>

namespace brivane::platform {

// The logging library's settings store over the program's user defaults (QSettings, INI).
// INI files hand back numbers as text after a reload, so an integer is any text that parses whole
// as one; anything else reads as absent.
class QSettingsStore final : public logger::SettingsStore {
  public:
    explicit QSettingsStore(QString filePath);

    std::optional<std::int64_t> integer(const std::string& key) const override;
    void setInteger(const std::string& key, std::int64_t value) override;
    std::optional<logger::TimePoint> date(const std::string& key) const override;
    void setDate(const std::string& key, logger::TimePoint value) override;

  private:
    QString filePath_;
};

} // namespace brivane::platform
