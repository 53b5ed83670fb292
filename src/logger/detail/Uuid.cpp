/*
 * Creates, parses and prints 16-byte identifiers. isGroupEnd is shared by parsing and printing, so
 * both place a dash after bytes 3, 5, 7 and 9, giving groups of 8, 4, 4, 4 and 12 digits.
 */
#include "detail/Uuid.h"

#include <random>

namespace brivane::logger::detail {

namespace {

constexpr bool isGroupEnd(size_t index) {
    return index == 3 || index == 5 || index == 7 || index == 9;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

Uuid Uuid::random() {
    std::random_device device;
    Bytes bytes{};
    // Each draw fills four bytes from its low 32 bits, least significant first, so four draws
    // cover all 16.
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const auto word = device();
        for (size_t j = 0; j < 4; ++j) {
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromText(std::string_view text) {
    // 32 digits and 4 dashes make 36; with the length fixed, every index read below stays inside
    // the text, the last pair being at 34 and 35.
    if (text.size() != 36) {
        return std::nullopt;
    }
    Bytes bytes{};
    size_t at = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexValue(text[at]);
        const int low = hexValue(text[at + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
        at += 2;
        if (isGroupEnd(i)) {
            if (text[at] != '-') {
                return std::nullopt;
            }
            ++at;
        }
    }
    return Uuid(bytes);
}

std::string Uuid::text() const {
    // Upper-case digits, so the text of an id parsed from lower case differs from its input, while
    // fromText accepts both cases.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes_.size(); ++i) {
        out += kDigits[bytes_[i] >> 4];
        out += kDigits[bytes_[i] & 0x0F];
        if (isGroupEnd(i)) {
            out += '-';
        }
    }
    return out;
}

} // namespace brivane::logger::detail
