#include "brivane/logger/LinePrefix.h"

#include <cstdio>
#include <ctime>

namespace brivane::logger {

namespace {

std::tm localParts(std::time_t seconds) {
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

// The local time zone as tzset() last read it: its names, standard offset and whether it has summer
// time. Another zone (TZ set and tzset() called) changes them, so a text cached in one zone is not
// handed out in another. (Before the first conversion reads the zone, the key is the library's
// default: the first text is then made once more.)
struct ZoneKey {
    const char* standardName = nullptr;
    const char* daylightName = nullptr;
    long offset = 0;
    int daylight = 0;

    static ZoneKey current() noexcept { return {::tzname[0], ::tzname[1], ::timezone, ::daylight}; }
    bool operator==(const ZoneKey&) const = default;
};

// Formatting the time is most of a line's cost; lines come many per second, so the text of the
// last second is kept per thread, for the zone it was formatted in. Nothing in it needs destroying:
// the hub's last report at exit may format a time after the thread's objects are gone.
struct SecondCache {
    std::time_t second = -1;
    ZoneKey zone;
    char text[64] = {};
};

} // namespace

std::string formatLocalDateTime(TimePoint at) {
    thread_local SecondCache cache;
    const auto seconds = std::chrono::system_clock::to_time_t(at);
    const ZoneKey zone = ZoneKey::current();
    if (seconds != cache.second || zone != cache.zone) {
        const std::tm t = localParts(seconds);
        std::snprintf(cache.text, sizeof cache.text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
        cache.second = seconds;
        cache.zone = zone;
    }
    return cache.text;
}

std::string formatLocalDay(TimePoint at) {
    const std::tm t = localParts(std::chrono::system_clock::to_time_t(at));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return buffer;
}

std::string linePrefix(Level level, TimePoint at) {
    std::string prefix;
    prefix.reserve(32);
    prefix += '[';
    prefix += levelText(level);
    prefix += ' ';
    prefix += formatLocalDateTime(at);
    prefix += ']';
    return prefix;
}

std::string linePrefix(Level level) {
    return linePrefix(level, std::chrono::system_clock::now());
}

} // namespace brivane::logger
