#include "actions/RewriteStyle.h"

#include <gtest/gtest.h>

#include <string>

using namespace brivane::actions;

namespace {

struct StyleCase {
    RewriteStyle style;
    const char* labelUtf8;
    int labelBytes;
    const char* caseName;
};

class StyleTable : public ::testing::TestWithParam<StyleCase> {};

} // namespace

TEST_P(StyleTable, HasItsLabelAndCaseName) {
    // GIVEN a tone
    const StyleCase& c = GetParam();

    // WHEN its label and case name are taken
    const QByteArray label = rewriteStyleLabel(c.style).toUtf8();

    // THEN the label is exact to the byte, and the label leads back to the tone
    EXPECT_EQ(std::string(label.constData(), static_cast<std::size_t>(label.size())),
              std::string(c.labelUtf8));
    EXPECT_EQ(label.size(), c.labelBytes);
    EXPECT_EQ(rewriteStyleCaseName(c.style), QString::fromLatin1(c.caseName));
    EXPECT_EQ(rewriteStyleFromLabel(QString::fromUtf8(c.labelUtf8)), c.style);
}

INSTANTIATE_TEST_SUITE_P(
    Tones, StyleTable,
    ::testing::Values(
        StyleCase{RewriteStyle::formal, "\xF0\x9F\x8F\x9B\xEF\xB8\x8F Formal", 14, "formal"},
        StyleCase{RewriteStyle::conversational, "\xF0\x9F\x92\xAC Conversational", 19, "conversational"},
        StyleCase{RewriteStyle::objective, "\xE2\x9A\x96\xEF\xB8\x8F Objective", 16, "objective"},
        StyleCase{RewriteStyle::authoritative, "\xF0\x9F\x8E\x93 Authoritative", 18, "authoritative"},
        StyleCase{RewriteStyle::provocative, "\xF0\x9F\x94\xA5 Provocative", 16, "provocative"},
        StyleCase{RewriteStyle::academic, "\xF0\x9F\x93\x9A Academic", 13, "academic"}),
    [](const auto& info) { return rewriteStyleCaseName(info.param.style).toStdString(); });

TEST(RewriteStyle, ListsTheTonesInPickerOrder) {
    // GIVEN / WHEN the list of all tones
    // THEN it is in declaration order
    EXPECT_EQ(kAllRewriteStyles,
              (std::array<RewriteStyle, 6>{RewriteStyle::formal, RewriteStyle::conversational,
                                           RewriteStyle::objective, RewriteStyle::authoritative,
                                           RewriteStyle::provocative, RewriteStyle::academic}));
}

TEST(RewriteStyle, OnlyTheExactLabelMakesATone) {
    // GIVEN texts close to a label but not equal to it
    const char* const nearMisses[] = {
        "Conversational", // without the symbol
        "conversational", // the case name
        "\xF0\x9F\x92\xAC"
        "Conversational",                   // without the blank
        "\xF0\x9F\x92\xAC conversational",  // other letter case
        " \xF0\x9F\x92\xAC Conversational", // a leading blank
        "\xF0\x9F\x92\xAC Conversational ", // a trailing blank
        "\xF0\x9F\x8F\x9B Formal",          // without the variation selector
        "",
    };
    for (const char* text : nearMisses) {
        // WHEN a tone is made from it
        // THEN there is none
        EXPECT_EQ(rewriteStyleFromLabel(QString::fromUtf8(text)), std::nullopt) << text;
    }
}
