#include "LoggerTestSupport.h"
#include "brivane/logger/sinks/ConsoleSink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

using namespace brivane::logger;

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
