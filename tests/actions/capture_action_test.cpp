/*
 * Checks that each CaptureAction factory yields exactly the instruction text a table expects. Each
 * table row pairs a case name, an action and its expected UTF-8 bytes. The parameterized test
 * turns the action's instruction into UTF-8 and compares it as a std::string, so a difference in
 * any single byte fails. A separate test checks one action of each factory for line breaks.
 */
#include "actions/CaptureAction.h"

#include <gtest/gtest.h>

#include <string>

using brivane::actions::CaptureAction;
using brivane::actions::RewriteStyle;

namespace {

// One row of the table. The name becomes the generated test name, so it must be unique and contain
// only letters, digits and underscores.
struct InstructionCase {
    const char* name;
    CaptureAction prompt;
    // The expected instruction as raw UTF-8 bytes; the escape sequences stand for non-ASCII
    // characters and must match byte for byte.
    const char* expectedUtf8;
};

class InstructionTable : public ::testing::TestWithParam<InstructionCase> {};

} // namespace

// The std::string is built with the explicit size, so exactly utf8.size() bytes are compared
// rather than text up to a terminator.
TEST_P(InstructionTable, IsTheExactText) {
    // GIVEN an action
    const InstructionCase& c = GetParam();

    // WHEN its instruction is taken
    const QByteArray utf8 = c.prompt.instruction().toUtf8();

    // THEN it is the text byte for byte
    EXPECT_EQ(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())),
              std::string(c.expectedUtf8));
}

// Translate appends its argument unchanged after "to ": " English" gives two blanks, and a null
// QString leaves just the prefix with its trailing blank. The lambda names each case from its name
// field.
INSTANTIATE_TEST_SUITE_P(
    Actions, InstructionTable,
    ::testing::Values(
        InstructionCase{
            "explain", CaptureAction::Explain(),
            "Explain this briefly and clearly for someone who has no prior knowledge of the topic. Help the "
            "reader relate to the topic. Keep your reply to less than 100 words."},
        InstructionCase{
            "answer", CaptureAction::Answer(),
            "Identify the question, problem, or equation here and solve it. Start with a brief list of the "
            "steps you will follow, then solve."},
        // Two blanks before the language: the picker's label keeps the blank after its flag.
        InstructionCase{"translate_english", CaptureAction::Translate(QStringLiteral(" English")),
                        "Translate this text to  English"},
        InstructionCase{"translate_empty", CaptureAction::Translate(QString()), "Translate this text to "},
        InstructionCase{
            "rewrite_formal", CaptureAction::Rewrite(RewriteStyle::formal),
            "Rewrite this text with a more formal tone. Don\xE2\x80\x99t acknowledge my instruction, simply "
            "execute it."},
        InstructionCase{
            "rewrite_conversational", CaptureAction::Rewrite(RewriteStyle::conversational),
            "Rewrite this text with a more conversational tone. Don\xE2\x80\x99t acknowledge my instruction, "
            "simply execute it."},
        InstructionCase{
            "rewrite_objective", CaptureAction::Rewrite(RewriteStyle::objective),
            "Rewrite this text with a more objective tone. Don\xE2\x80\x99t acknowledge my instruction, "
            "simply execute it."},
        InstructionCase{
            "rewrite_authoritative", CaptureAction::Rewrite(RewriteStyle::authoritative),
            "Rewrite this text with a more authoritative tone. Don\xE2\x80\x99t acknowledge my instruction, "
            "simply execute it."},
        InstructionCase{
            "rewrite_provocative", CaptureAction::Rewrite(RewriteStyle::provocative),
            "Rewrite this text with a more provocative tone. Don\xE2\x80\x99t acknowledge my instruction, "
            "simply execute it."},
        InstructionCase{
            "rewrite_academic", CaptureAction::Rewrite(RewriteStyle::academic),
            "Rewrite this text with a more academic tone. Don\xE2\x80\x99t acknowledge my instruction, "
            "simply execute it."}),
    [](const auto& info) { return std::string(info.param.name); });

// Only one argument is sampled for Translate and for Rewrite, so the other rewrite styles are
// covered here only through the table above.
TEST(CaptureAction, NoInstructionHasALineBreak) {
    // GIVEN every kind of action
    // WHEN / THEN its instruction is one line
    for (const CaptureAction& prompt : {CaptureAction::Explain(), CaptureAction::Answer(),
                                        CaptureAction::Translate(QStringLiteral(" Deutsch")),
                                        CaptureAction::Rewrite(RewriteStyle::academic)}) {
        // Only a line feed is looked for; a lone carriage return would pass.
        EXPECT_FALSE(prompt.instruction().contains(QLatin1Char('\n')));
    }
}
