/*
 * Checks that each level turns into its text and back again, and that reading text into a level
 * accepts only that exact text.
 */
#include "brivane/logger/Level.h"

#include <gtest/gtest.h>

using namespace brivane::logger;

TEST(Level, EachLevelHasItsText) {
    const std::vector<std::pair<Level, std::string_view>> table{
        {Level::error, "ERROR"},     {Level::warn, "WARNING"},    {Level::info, "INFO"},
        {Level::debug, "DEBUG"},     {Level::verbose, "VERBOSE"}, {Level::system, "SYSTEM"},
        {Level::process, "PROCESS"},
    };
    for (const auto& [level, text] : table) {
        EXPECT_EQ(levelText(level), text);
        EXPECT_EQ(levelFromText(text), level) << text;
    }
}

TEST(Level, OnlyTheExactTextMakesALevel) {
    // Lower or mixed case, the short "WARN", empty text and a single leading or trailing space
    // each give no level.
    for (std::string_view text : {"info", "Info", "WARN", "", " INFO", "INFO "}) {
        EXPECT_EQ(levelFromText(text), std::nullopt) << '"' << text << '"';
    }
}
