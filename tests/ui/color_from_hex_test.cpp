#include "ui/ColorFromHex.h"
#include "ui/SharedColors.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

using brivane::ui::colorFromHex;
using brivane::ui::SharedColors;

namespace {

struct HexCase {
    const char* name;
    QString text;
    int red;
    int green;
    int blue;
    int alpha;
};

void PrintTo(const HexCase& c, std::ostream* os) {
    *os << c.name;
}

class ColorFromHexTable : public testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHexTable, GivesTheChannelsOfTheLengthTable) {
    // GIVEN a text from the table
    const HexCase& c = GetParam();

    // WHEN it is turned into a colour
    const QColor colour = colorFromHex(c.text);

    // THEN the sRGB channels are the expected values out of 255
    EXPECT_EQ(colour.spec(), QColor::Rgb);
    EXPECT_EQ(colour.red(), c.red);
    EXPECT_EQ(colour.green(), c.green);
    EXPECT_EQ(colour.blue(), c.blue);
    EXPECT_EQ(colour.alpha(), c.alpha);
    EXPECT_NEAR(colour.redF(), c.red / 255.0, 1e-6);
    EXPECT_NEAR(colour.alphaF(), c.alpha / 255.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    HexTexts, ColorFromHexTable,
    testing::Values(
        HexCase{"hash_six_digits", "#282828", 40, 40, 40, 255},
        HexCase{"six_digits_without_hash", "BC82F3", 188, 130, 243, 255},
        HexCase{"eight_digits_alpha_first", "80FF0000", 255, 0, 0, 128},
        HexCase{"three_digits_trimmed_blanks", "  #abc  ", 170, 187, 204, 255},
        HexCase{"three_f_is_white", "FFF", 255, 255, 255, 255},
        HexCase{"five_digits_other_length", "#12345", 1, 1, 0, 1}, HexCase{"empty_text", "", 1, 1, 0, 1},
        HexCase{"three_letters_no_hex_digit", "xyz", 0, 0, 0, 255},
        HexCase{"0x_prefix_six_characters", "0x1234", 0, 18, 52, 255},
        HexCase{"hyphens_inside_stay_scan_stops", "12-34-56", 0, 0, 18, 0},
        // Beyond the table: the Unicode sense of "alphanumeric" and of "character".
        HexCase{"trailing_combining_mark_kept_one_character", QStringLiteral("abc\u0301"), 170, 187, 204,
                255},
        HexCase{"emoji_and_no_break_space_trimmed", QStringLiteral("\u00A0🎨abc🎨\u00A0"), 170, 187, 204, 255},
        HexCase{"arabic_indic_digits_kept_but_not_hex", QStringLiteral("\u0661\u0662\u0663"), 0, 0, 0, 255},
        HexCase{"only_punctuation_trims_to_empty", "#-# ", 1, 1, 0, 1},
        HexCase{"uppercase_0X_prefix", "0XABCD", 0, 171, 205, 255},
        HexCase{"0x_without_digit_reads_zero", "0xghij", 0, 0, 0, 255},
        HexCase{"too_many_digits_other_length", "FFFFFFFFFFFFFFFFFFFF", 1, 1, 0, 1},
        HexCase{"lowercase_eight_digits", "#ff102030", 16, 32, 48, 255}),
    [](const testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

TEST(ColorFromHexSteps, ScannerSaturatesInsteadOfWrapping) {
    // GIVEN more hexadecimal digits than 64 bits hold
    // WHEN the value is scanned
    // THEN it is the largest value, not the low bits of the text
    EXPECT_EQ(brivane::ui::scanHexPrefix("1FFFFFFFFFFFFFFFFF"), std::numeric_limits<quint64>::max());
    EXPECT_EQ(brivane::ui::scanHexPrefix("FFFFFFFFFFFFFFFF"), std::numeric_limits<quint64>::max());
    EXPECT_EQ(brivane::ui::scanHexPrefix("10"), 16U);
}

TEST(ColorFromHexSteps, LengthCountsUserPerceivedCharacters) {
    // GIVEN texts whose UTF-16 length differs from what a reader sees
    // THEN the count is in grapheme clusters
    EXPECT_EQ(brivane::ui::userPerceivedLength(QStringLiteral("e\u0301")), 1);
    EXPECT_EQ(brivane::ui::userPerceivedLength(QStringLiteral("a👨‍👩‍👧b")), 3);
    EXPECT_EQ(brivane::ui::userPerceivedLength(QString()), 0);
}

TEST(SharedColorsTest, HoverColorIsGrey282828AtOpacity06) {
    // WHEN the shared hover colour is read
    const QColor& hover = SharedColors::hoverColor();

    // THEN it is 40/255 grey at opacity 0.6, the same object on every read
    EXPECT_EQ(hover.red(), 40);
    EXPECT_EQ(hover.green(), 40);
    EXPECT_EQ(hover.blue(), 40);
    EXPECT_NEAR(hover.alphaF(), 0.6, 1e-4);
    EXPECT_EQ(&hover, &SharedColors::hoverColor());
}

TEST(SharedColorsTest, HoverColorFirstReadFromManyThreadsGivesOneColour) {
    // GIVEN several threads reading the colour at the same time
    std::vector<const QColor*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &SharedColors::hoverColor(); });
    }
    for (auto& t : threads)
        t.join();

    // THEN all of them got the one shared value
    for (const QColor* colour : seen) {
        EXPECT_EQ(colour, &SharedColors::hoverColor());
    }
}

} // namespace
