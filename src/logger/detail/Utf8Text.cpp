/*
 * Validates and repairs UTF-8, with sequenceLength as the one decoder: it returns the length of a
 * well-formed sequence at a position, or 0 with the count of bytes that form one replaceable part.
 * isValid stops at the first 0. appendRepaired first checks the whole text, so valid input is
 * appended in one piece, and only otherwise walks it again, writing U+FFFD for each bad part.
 */
#include "detail/Utf8Text.h"

namespace brivane::logger::detail {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char byte) noexcept {
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::size_t Utf8Text::sequenceLength(std::string_view text, std::size_t at, std::size_t& invalid) noexcept {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // Only the second byte gets a narrowed range; the third and fourth need only be continuation
    // bytes.
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a sequence, so just this one byte is
        // replaced.
        invalid = 1;
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size()) {
            // Example: E2 82 at the end of the text passes the second-byte check and then runs
            // out, so invalid is 2 and both bytes become one U+FFFD.
            invalid = k;
            return 0;
        }
        const auto byte = static_cast<unsigned char>(text[at + k]);
        // Example: E0 80 fails here because E0 needs A0 to BF next, so invalid is 1; the 80 is
        // then examined alone and replaced too, giving two U+FFFD.
        if (k == 1 ? (byte < low || byte > high) : !isContinuation(byte)) {
            invalid = k; // the well-formed start so far is one replaced part
            return 0;
        }
    }
    return length;
}

bool Utf8Text::isValid(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t invalid = 0;
        const std::size_t length = sequenceLength(text, i, invalid);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

void Utf8Text::appendRepaired(std::string& out, std::string_view text) {
    if (isValid(text)) {
        out.append(text);
        return;
    }
    for (std::size_t i = 0; i < text.size();) {
        std::size_t invalid = 0;
        const std::size_t length = sequenceLength(text, i, invalid);
        if (length == 0) {
            out.append(kReplacement);
            // invalid is at least 1 on every failure, so the loop always advances.
            i += invalid;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
}

std::string Utf8Text::repaired(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendRepaired(out, text);
    return out;
}

} // namespace brivane::logger::detail
