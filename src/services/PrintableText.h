#pragma once

#include <QString>

namespace brivane::services {

// Text from an outside service made safe to log or show:
// - every C0 and C1 control character (and DEL) but tab, and the line and paragraph separators
//   (U+2028, U+2029), become a space, so no escape sequence or line break reaches a terminal, a log
//   file or a label;
// - the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) are taken
//   out, so no text shows in another order than it was sent in. Right-to-left letters stay.
class PrintableText {
  public:
    static QString of(QString text);
    static bool isControl(char16_t unit) noexcept {
        return (unit < 0x20 && unit != u'\t') || (unit >= 0x7F && unit <= 0x9F);
    }
    static bool isLineSeparator(char16_t unit) noexcept { return unit == 0x2028 || unit == 0x2029; }
    static bool isBidiControl(char16_t unit) noexcept {
        return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E) ||
               (unit >= 0x2066 && unit <= 0x2069);
    }
};

} // namespace brivane::services
