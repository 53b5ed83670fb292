/*
 * Formats a double with std::to_chars in shortest round-trip form and appends ".0" when the result
 * has no fraction, exponent or special value.
 */
#include "capture/DecimalText.h"

#include <charconv>

namespace brivane::capture {

std::string DecimalText::of(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // 'e' and 'E' leave exponent forms such as "1e+300" as they are, and 'n' matches both "inf"
    // and "nan".
    if (text.find_first_of(".eEn") == std::string::npos) {
        text += ".0"; // whole numbers, not inf/nan
    }
    return text;
}

} // namespace brivane::capture
