#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brivane::logger {

// Where the meta-information source reads its facts. The defaults read this machine and the
// program's facts as the program handed them in; tests override single facts.
class MetaInformationProvider {
  public:
    using BundleInfo = std::map<std::string, std::string>;

    virtual ~MetaInformationProvider() = default;

    // The program's own facts under their bundle keys ("CFBundleIdentifier", "DTCompiler",
    // "CFBundleShortVersionString", "CFBundleVersion"), as the program handed them in; nothing when
    // it has not.
    virtual std::optional<BundleInfo> bundleInfo() const;
    // The program hands in its identifier, compiler, version and build number once at start,
    // before anything is logged: the library knows no program of its own.
    static void setProgramFacts(BundleInfo facts);
    // The machine field of uname, for example "x86_64".
    virtual std::string modelIdentifier() const;
    // The operating system's release description, for example "Debian GNU/Linux 12 (bookworm)".
    virtual std::string operatingSystemVersion() const;
    // How long the system has been running, suspended time included.
    virtual std::chrono::microseconds upTime() const;
    // The language of the process locale, for example "de"; nothing for the C locale.
    virtual std::optional<std::string> languageCode() const;

    // The machine name from the raw bytes of uname's field: zero bytes are skipped, not taken as the
    // end, and a byte above ASCII becomes the Latin-1 character of that code (in UTF-8).
    static std::string modelIdentifierFromBytes(std::string_view bytes);
    // "de_DE.UTF-8" gives "de", "pt_BR@euro" gives "pt"; "C", "POSIX", "C.UTF-8" and "" give nothing.
    static std::optional<std::string> languageCodeFromLocaleName(std::string_view name);
    // PRETTY_NAME of an os-release text, unquoted; nothing when it is missing or empty.
    static std::optional<std::string> prettyNameFromOsRelease(std::string_view text);
};

} // namespace brivane::logger
