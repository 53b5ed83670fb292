#include "LoggerTestSupport.h"
#include "brivane/logger/sinks/ConsoleSink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

using namespace brivane::logger;

namespace {

// What the console sink writes for one message, after its prefix and blank.
std::string consoleLineOf(const std::string& message) {
    std::FILE* out = std::tmpfile();
    ConsoleSink console(out);
    console.log(message, Level::info);
    console.flush();
    std::rewind(out);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text.substr(std::min(text.find("] "), text.size() - 2) + 2);
}

} // namespace

TEST(ConsoleSink, WritesPrefixBlankMessageAndLineFeed) {
    test_support::useUtc();
    std::FILE* out = std::tmpfile();
    ConsoleSink console(out);
    EXPECT_EQ(console.levels(), std::vector<Level>{Level::info});
    console.log("first\nsecond", Level::info);
    console.flush();
    std::rewind(out);
    char buffer[256] = {};
    const size_t size = std::fread(buffer, 1, sizeof buffer - 1, out);
    std::fclose(out);
    const std::string text(buffer, size);
    EXPECT_TRUE(
        std::regex_match(text, std::regex(R"(\[INFO \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] first\nsecond\n)")))
        << text;
}

TEST(ConsoleSink, NoMessageDrivesTheTerminal) {
    struct Case {
        std::string message, shown;
    };
    const std::vector<Case> table{
        // a window title and a cleared screen, a bell, a carriage return over the line
        {"a\x1B]0;title\x07\x1B[2J", "a ]0;title  [2J"},
        {"progress\rFORGED", "progress FORGED"},
        // DEL and a C1 control sequence introducer, as UTF-8 and as a lone byte
        {"x\x7Fy\xC2\x9B"
         "31mz\x9B"
         "1m",
         "x y 31mz\xEF\xBF\xBD"
         "1m"},
        // line feeds and tabs stay: a message of several lines shows as several lines
        {"one\n\ttwo", "one\n\ttwo"},
        {"caf\xC3\xA9 \xE2\x80\xAE", "caf\xC3\xA9 \xE2\x80\xAE"},
    };
    for (const Case& c : table) {
        EXPECT_EQ(consoleLineOf(c.message), c.shown + "\n") << c.message;
    }
}
