/*
 * Validates the bare 8-4-4-4-12 hexadecimal UUID layout character by character; upperCase
 * upper-cases only text that passes.
 */
#include "services/UuidText.h"

namespace brivane::services {

bool UuidText::isUuid(const QString& text) {
    if (text.size() != 36) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Indices 8, 13, 18 and 23 are the four hyphens; every other index must hold a hex digit
        // of either case.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-') {
                return false;
            }
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

std::optional<QString> UuidText::upperCase(const QString& text) {
    return isUuid(text) ? std::optional<QString>(text.toUpper()) : std::nullopt;
}

} // namespace brivane::services
