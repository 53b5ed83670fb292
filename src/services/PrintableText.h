#pragma once

#include <QString>

namespace brivane::services {

// Text from an outside service made safe to log or show: every C0 and C1 control character (and
// DEL) but tab becomes a space, so no escape sequence reaches a terminal, a log file or a label.
class PrintableText {
  public:
    static QString of(QString text);
    static bool isControl(char16_t unit) noexcept {
        return (unit < 0x20 && unit != u'\t') || (unit >= 0x7F && unit <= 0x9F);
    }
};

} // namespace brivane::services
