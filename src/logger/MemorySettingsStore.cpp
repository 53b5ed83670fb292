/*
 * Keeps typed settings in one map of variants behind one mutex, so each getter and setter can be
 * called from several threads. A getter returns nothing both for a missing key and for a key
 * holding another type.
 */
#include "brivane/logger/MemorySettingsStore.h"

namespace brivane::logger {

namespace {
template <class T, class Map> std::optional<T> read(const Map& values, const std::string& key) {
    const auto it = values.find(key);
    if (it == values.end()) {
        return std::nullopt;
    }
    // A key last set with setText reads as nothing through integer() or date(), since get_if
    // matches only the alternative actually stored.
    if (const auto* value = std::get_if<T>(&it->second)) {
        return *value;
    }
    return std::nullopt;
}
} // namespace

std::optional<std::int64_t> MemorySettingsStore::integer(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return read<std::int64_t>(values_, key);
}

void MemorySettingsStore::setInteger(const std::string& key, std::int64_t value) {
    std::lock_guard lock(mutex_);
    // Replaces any earlier value under the key, whatever its type.
    values_[key] = value;
}

std::optional<TimePoint> MemorySettingsStore::date(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return read<TimePoint>(values_, key);
}

void MemorySettingsStore::setDate(const std::string& key, TimePoint value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
}

void MemorySettingsStore::setText(const std::string& key, std::string value) {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
}

bool MemorySettingsStore::contains(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

} // namespace brivane::logger
