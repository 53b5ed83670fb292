#pragma once

#include "brivane/logger/SettingsStore.h"

#include <map>
#include <mutex>
#include <variant>

namespace brivane::logger {

// Settings kept in memory: for tests, and for a program that keeps no user defaults.
class MemorySettingsStore final : public SettingsStore {
  public:
    std::optional<std::int64_t> integer(const std::string& key) const override;
    void setInteger(const std::string& key, std::int64_t value) override;
    std::optional<TimePoint> date(const std::string& key) const override;
    void setDate(const std::string& key, TimePoint value) override;

    // Stores a text, which reads as neither an integer nor a date.
    void setText(const std::string& key, std::string value);
    bool contains(const std::string& key) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::variant<std::int64_t, TimePoint, std::string>> values_;
};

} // namespace brivane::logger
