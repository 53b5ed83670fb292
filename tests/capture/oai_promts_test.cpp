/*
 * Pins the instruction text of the Explain, Answer, Translate and Rewrite prompts byte for byte,
 * and checks that sample instructions contain no line break. Each table row pairs a readable name,
 * a prompt built by an OAIPromts factory and the expected UTF-8 bytes. The suite instantiation
 * hands the rows one by one to the single comparison test. Comparing the UTF-8 encoding makes
 * typographic characters and doubled blanks count.
 */
#include "capture/OAIPromts.h"

#include <gtest/gtest.h>

#include <string>

using brivane::capture::OAIPromts;
using brivane::capture::RewriteStyle;

namespace {

struct InstructionCase {
    // Used verbatim as the generated test-name suffix, so each must be unique and made of letters,
    // digits and underscores.
    const char* name;
    OAIPromts prompt;
    // Raw UTF-8 bytes with characters outside ASCII written as hex escapes, so the literal must
    // match the encoding instruction() produces.
    const char* expectedUtf8;
};

// Fixture without state; GetParam() yields one InstructionCase per instantiated test.
class InstructionTable : public ::testing::TestWithParam<InstructionCase> {};

} // namespace

// Both sides become std::string with an explicit length, so every byte is compared and a mismatch
// prints both texts.
TEST_P(InstructionTable, IsTheExactText) {
    // GIVEN an action
    const InstructionCase& c = GetParam();

    // WHEN its instruction is taken
    const QByteArray utf8 = c.prompt.instruction().toUtf8();

    // THEN it is the text byte for byte
    EXPECT_EQ(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())), std::string(c.expectedUtf8));
}

// The Translate rows show the language argument is appended unchanged: an empty QString leaves the
// text ending in a blank after "to".
INSTANTIATE_TEST_SUITE_P(
    Actions, InstructionTable,
    ::testing::Values(
        InstructionCase{"explain", OAIPromts::Explain(),
                        "Explain this briefly and clearly for someone who has no prior knowledge of the topic. Help the "
                        "reader relate to the topic. Keep your reply to less than 100 words."},
        InstructionCase{"answer", OAIPromts::Answer(),
                        "Identify the question, problem, or equation here and solve it. Start with a brief list of the "
                        "steps you will follow, then solve."},
        // Two blanks before the language: the picker's label keeps the blank after its flag.
        InstructionCase{"translate_english", OAIPromts::Translate(QStringLiteral(" English")),
                        "Translate this text to  English"},
        InstructionCase{"translate_empty", OAIPromts::Translate(QString()), "Translate this text to "},
        InstructionCase{"rewrite_formal", OAIPromts::Rewrite(RewriteStyle::formal),
                        "Rewrite this text with a more formal tone. Don\xE2\x80\x99t acknowledge my instruction, simply "
                        "execute it."},
        InstructionCase{"rewrite_conversational", OAIPromts::Rewrite(RewriteStyle::conversational),
                        "Rewrite this text with a more conversational tone. Don\xE2\x80\x99t acknowledge my instruction, "
                        "simply execute it."},
        InstructionCase{"rewrite_objective", OAIPromts::Rewrite(RewriteStyle::objective),
                        "Rewrite this text with a more objective tone. Don\xE2\x80\x99t acknowledge my instruction, "
                        "simply execute it."},
        InstructionCase{"rewrite_authoritative", OAIPromts::Rewrite(RewriteStyle::authoritative),
                        "Rewrite this text with a more authoritative tone. Don\xE2\x80\x99t acknowledge my instruction, "
                        "simply execute it."},
        InstructionCase{"rewrite_provocative", OAIPromts::Rewrite(RewriteStyle::provocative),
                        "Rewrite this text with a more provocative tone. Don\xE2\x80\x99t acknowledge my instruction, "
                        "simply execute it."},
        InstructionCase{"rewrite_academic", OAIPromts::Rewrite(RewriteStyle::academic),
                        "Rewrite this text with a more academic tone. Don\xE2\x80\x99t acknowledge my instruction, "
                        "simply execute it."}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks one prompt from each factory, with the academic style standing in for Rewrite.
TEST(OAIPromts, NoInstructionHasALineBreak) {
    // GIVEN every kind of action
    // WHEN / THEN its instruction is one line
    for (const OAIPromts& prompt : {OAIPromts::Explain(), OAIPromts::Answer(), OAIPromts::Translate(QStringLiteral(" Deutsch")),
                                    OAIPromts::Rewrite(RewriteStyle::academic)}) {
        EXPECT_FALSE(prompt.instruction().contains(QLatin1Char('\n')));
    }
}
