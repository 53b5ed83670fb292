/*
 * colorFromHex runs three steps in order: it trims non-alphanumeric code points from both ends,
 * reads a leading hexadecimal number, and counts the grapheme clusters of the trimmed text to
 * choose how the number maps to channels. The count comes from the whole trimmed text, not from
 * the digits read, so trailing non-hex letters still add to the length.
 */
#include "ui/ColorFromHex.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace brivane::ui {
namespace {

// Letters, marks and digits of any script count as alphanumeric.
bool isAlphanumeric(char32_t codePoint) {
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Code point that starts at index, and the number of UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointAt(const QString& text, qsizetype index) {
    const QChar unit = text.at(index);
    // A high surrogate with no low surrogate after it comes back as a lone unit; it is no letter,
    // mark or digit, so trimming steps over it.
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        return {QChar::surrogateToUcs4(unit, text.at(index + 1)), 2};
    }
    return {unit.unicode(), 1};
}

// Code point that ends just before index, and the number of UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointBefore(const QString& text, qsizetype index) {
    const QChar unit = text.at(index - 1);
    if (unit.isLowSurrogate() && index >= 2 && text.at(index - 2).isHighSurrogate()) {
        return {QChar::surrogateToUcs4(text.at(index - 2), unit), 2};
    }
    return {unit.unicode(), 1};
}

int hexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

int channel(quint64 value) {
    // Clamping to 255 keeps an out-of-range value, such as a saturated scan, a valid channel.
    return static_cast<int>(std::min<quint64>(value, 255));
}

} // namespace

QString trimNonAlphanumerics(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const auto [codePoint, units] = codePointAt(text, begin);
        if (isAlphanumeric(codePoint))
            break;
        begin += units;
    }
    while (end > begin) {
        const auto [codePoint, units] = codePointBefore(text, end);
        if (isAlphanumeric(codePoint))
            break;
        end -= units;
    }
    return text.mid(begin, end - begin);
}

quint64 scanHexPrefix(const QString& text) {
    qsizetype index = 0;
    // "0x" counts as a prefix only when a digit follows it; "0xg" reads as the digit 0.
    if (text.size() >= 3 && text.at(0) == u'0' && (text.at(1) == u'x' || text.at(1) == u'X') &&
        hexDigitValue(text.at(2)) >= 0) {
        index = 2;
    }
    quint64 value = 0;
    bool overflow = false;
    for (; index < text.size(); ++index) {
        const int digit = hexDigitValue(text.at(index));
        if (digit < 0)
            break;
        // Shifting a value above max >> 4 would drop its high bits; the flag records that, and the
        // result becomes the all-ones value.
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            overflow = true;
        value = (value << 4) | static_cast<quint64>(digit);
    }
    // Too many digits saturate instead of wrapping around.
    return overflow ? std::numeric_limits<quint64>::max() : value;
}

int userPerceivedLength(const QString& text) {
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // One boundary per user-perceived character, so a base letter with a combining mark counts
    // once.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QColor colorFromHex(const QString& hex) {
    const QString trimmed = trimNonAlphanumerics(hex);
    const quint64 value = scanHexPrefix(trimmed);
    // These starting values are the result for any length other than 8, 6 or 3.
    int alpha = 1;
    int red = 1;
    int green = 1;
    int blue = 0;
    switch (userPerceivedLength(trimmed)) {
    case 8:
        // For "80FF0000" the value is 0x80FF0000: alpha 128, red 255, green 0, blue 0; alpha is
        // not masked, so more digits clamp it to 255.
        alpha = channel(value >> 24);
        red = channel((value >> 16) & 0xFF);
        green = channel((value >> 8) & 0xFF);
        blue = channel(value & 0xFF);
        break;
    case 6:
        alpha = 255;
        // "0x1234" is six characters, so it reads as RGB with the value 0x1234: red 0, green 18,
        // blue 52.
        red = channel(value >> 16);
        green = channel((value >> 8) & 0xFF);
        blue = channel(value & 0xFF);
        break;
    case 3:
        alpha = 255;
        // Each digit d becomes d * 17, which repeats it: "fff" gives 15 * 17 = 255 in every
        // channel.
        red = channel((value >> 8) * 17);
        green = channel(((value >> 4) & 0xF) * 17);
        blue = channel((value & 0xF) * 17);
        break;
    default:
        break;
    }
    return QColor::fromRgb(red, green, blue, alpha);
}

} // namespace brivane::ui
