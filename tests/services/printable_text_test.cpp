// The rule for text from outside services that is logged or shown: no control character, no line
// break, nothing that turns text around; everything else as it came.
#include "services/PrintableText.h"

#include <gtest/gtest.h>

using brivane::services::PrintableText;

namespace {

// The bidirectional controls as the Unicode character database marks them (Bidi_Control): the
// embeddings, overrides and isolates have bidirectional classes of their own; the three marks do not.
bool isBidiControl(char16_t unit) {
    switch (QChar(unit).direction()) {
    case QChar::DirLRE:
    case QChar::DirRLE:
    case QChar::DirLRO:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return unit == 0x200E || unit == 0x200F || unit == 0x061C;
    }
}

} // namespace

TEST(PrintableTextTest, EveryCharacterOfTheBasicPlaneIsKeptBlankedOrTakenOut) {
    // GIVEN every character of the basic multilingual plane (surrogates aside), each between letters
    for (char32_t code = 0; code <= 0xFFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        const auto unit = static_cast<char16_t>(code);
        const QString text = QStringLiteral("a") + QChar(unit) + QStringLiteral("b");

        // WHEN it is made printable
        const QString printable = PrintableText::of(text);

        // THEN controls but tab and the line and paragraph separators are blanks, bidirectional
        // controls are gone, and every other character stays
        const QChar::Category category = QChar(unit).category();
        QString expected = text;
        if ((category == QChar::Other_Control && unit != u'\t') || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            expected = QStringLiteral("a b");
        } else if (isBidiControl(unit)) {
            expected = QStringLiteral("ab");
        }
        EXPECT_EQ(printable, expected) << "U+" << std::hex << static_cast<unsigned>(code);
    }
}

TEST(PrintableTextTest, RightToLeftTextKeepsItsLettersAndOnlyLosesItsControls) {
    struct Case {
        QString sent, shown;
    };
    const std::vector<Case> table{
        // a version that would show reversed
        {QStringLiteral(u"2.0\u202E1-ateb"), QStringLiteral(u"2.01-ateb")},
        // Arabic and Hebrew, with an isolate and marks around a number
        {QStringLiteral(
             u"\u0645\u0631\u062D\u0628\u0627 \u2067\u05E9\u05DC\u05D5\u05DD\u2069 \u200F42\u200E"),
         QStringLiteral(u"\u0645\u0631\u062D\u0628\u0627 \u05E9\u05DC\u05D5\u05DD 42")},
        // joiners make one emoji and stay
        {QStringLiteral(u"\U0001F469\u200D\U0001F4BB ok"), QStringLiteral(u"\U0001F469\u200D\U0001F4BB ok")},
        // a line separator would break the line in a label
        {QStringLiteral(u"first\u2028second\u2029third"), QStringLiteral(u"first second third")},
        // characters beyond the basic plane are left whole
        {QStringLiteral(u"\U0001D11E\u202D"), QStringLiteral(u"\U0001D11E")},
    };
    for (const Case& c : table) {
        EXPECT_EQ(PrintableText::of(c.sent), c.shown) << c.sent.toStdString();
    }
}
