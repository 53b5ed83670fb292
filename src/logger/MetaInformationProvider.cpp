/*
 * Answers the logger's questions about the program and a Linux host. Program facts are set through
 * setProgramFacts and shared process-wide under a mutex. The machine name comes from uname, the
 * system name from os-release with a uname fallback, uptime from the boot-time clock, and the
 * language from the message locale or the environment. The static parsing helpers work on plain
 * strings and touch no system state.
 */
#include "brivane/logger/MetaInformationProvider.h"

#include <sys/utsname.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>

namespace brivane::logger {

namespace {

// Reads the whole file as bytes. A path that cannot be opened yields nothing, while an empty file
// yields an empty string.
std::optional<std::string> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// os-release values are shell-style: optionally quoted, with backslash escapes inside double quotes.
std::string unquote(std::string_view value) {
    // Single-quoted values are stripped with no escape processing, so 'a\b' gives a\b.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
        std::string out;
        for (size_t i = 0; i < value.size(); ++i) {
            // A backslash is dropped and the next character kept literally, so "a\"b" gives a"b. A
            // lone trailing backslash is kept.
            if (value[i] == '\\' && i + 1 < value.size()) {
                ++i;
            }
            out += value[i];
        }
        return out;
    }
    return std::string(value);
}

std::mutex& programFactsMutex() {
    static std::mutex mutex;
    return mutex;
}

// A function-local static is initialized on its first call, which avoids initialization-order
// problems between translation units.
std::optional<MetaInformationProvider::BundleInfo>& programFacts() {
    static std::optional<MetaInformationProvider::BundleInfo> facts;
    return facts;
}

} // namespace

void MetaInformationProvider::setProgramFacts(BundleInfo facts) {
    std::lock_guard lock(programFactsMutex());
    programFacts() = std::move(facts);
}

std::optional<MetaInformationProvider::BundleInfo> MetaInformationProvider::bundleInfo() const {
    std::lock_guard lock(programFactsMutex());
    // Returns a copy, so the caller reads it outside the lock.
    return programFacts();
}

std::string MetaInformationProvider::modelIdentifier() const {
    utsname system{};
    // On failure the record stays zero and the name empty.
    (void)::uname(&system);
    // The whole fixed-size field is passed on; modelIdentifierFromBytes skips the NUL padding.
    return modelIdentifierFromBytes(std::string_view(system.machine, sizeof system.machine));
}

std::string MetaInformationProvider::operatingSystemVersion() const {
    // The first file with a non-empty PRETTY_NAME wins. Otherwise the result is uname's sysname
    // and release joined by a space.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (auto text = readFile(path)) {
            if (auto name = prettyNameFromOsRelease(*text)) {
                return *name;
            }
        }
    }
    utsname system{};
    if (::uname(&system) == 0) {
        return std::string(system.sysname) + " " + system.release;
    }
    return "Linux";
}

std::chrono::microseconds MetaInformationProvider::upTime() const {
    timespec since{};
    if (::clock_gettime(CLOCK_BOOTTIME, &since) != 0) {
        return std::chrono::microseconds{0};
    }
    // Seconds plus the nanosecond part truncated to microseconds: 12 s and 345678 ns give 12000345
    // µs.
    return std::chrono::seconds{since.tv_sec} +
           std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds{since.tv_nsec});
}

std::optional<std::string> MetaInformationProvider::languageCode() const {
    // The locale the program has set for messages; a program that never set one runs in "C" and
    // then the user's environment tells the language it would get.
    const char* current = std::setlocale(LC_MESSAGES, nullptr);
    if (current != nullptr) {
        if (auto code = languageCodeFromLocaleName(current)) {
            return code;
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            // The first set, non-empty variable decides even when it yields no code. LC_ALL=C, for
            // example, ends the search with nothing.
            return languageCodeFromLocaleName(value);
        }
    }
    return std::nullopt;
}

std::string MetaInformationProvider::modelIdentifierFromBytes(std::string_view bytes) {
    std::string name;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            continue;
        }
        if (byte < 0x80) {
            name += c;
        } else {
            // Each byte from 0x80 up is taken as Latin-1 and encoded as two UTF-8 bytes, so 0xE9
            // becomes 0xC3 0xA9.
            name += static_cast<char>(0xC0 | (byte >> 6));
            name += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return name;
}

std::optional<std::string> MetaInformationProvider::languageCodeFromLocaleName(std::string_view name) {
    // The language is the part before the first '_', '.' or '@', so "en_US.UTF-8" gives "en".
    const auto end = name.find_first_of("_.@");
    const std::string_view language = name.substr(0, end);
    if (language.empty() || language == "C" || language == "POSIX") {
        return std::nullopt;
    }
    for (char c : language) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return std::nullopt;
        }
    }
    return std::string(language);
}

std::optional<std::string> MetaInformationProvider::prettyNameFromOsRelease(std::string_view text) {
    constexpr std::string_view key = "PRETTY_NAME=";
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.starts_with(key)) {
            auto value = unquote(line.substr(key.size()));
            // An empty value, as in PRETTY_NAME="", counts as absent, so the caller goes on to the
            // next source.
            if (value.empty()) {
                return std::nullopt;
            }
            return value;
        }
    }
    return std::nullopt;
}

} // namespace brivane::logger
