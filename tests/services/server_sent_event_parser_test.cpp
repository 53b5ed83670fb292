#include "services/ServerSentEventParser.h"

#include <gtest/gtest.h>

#include "support/TestCaseName.h"

#include <string>
#include <vector>

using brivane::services::ServerSentEventParser;
using Event = ServerSentEventParser::Event;

namespace {

std::vector<Event> parseWhole(const std::string& body) {
    ServerSentEventParser parser;
    return parser.feed(body);
}

std::vector<Event> parseSplitAt(const std::string& body, std::size_t cut) {
    ServerSentEventParser parser;
    auto events = parser.feed(std::string_view(body).substr(0, cut));
    auto rest = parser.feed(std::string_view(body).substr(cut));
    events.insert(events.end(), rest.begin(), rest.end());
    return events;
}

struct ParseCase {
    const char* name;
    std::string body;
    std::vector<Event> expected;
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

} // namespace

TEST_P(ParseTable, GivesTheEventsWholeAndSplitAtEveryByte) {
    // GIVEN a body as the service could send it
    const ParseCase& c = GetParam();

    // WHEN it arrives in one read
    // THEN the events are exactly the expected ones
    EXPECT_EQ(parseWhole(c.body), c.expected);

    // WHEN it arrives in two reads split at any byte
    // THEN the events are the same
    for (std::size_t cut = 0; cut <= c.body.size(); ++cut) {
        EXPECT_EQ(parseSplitAt(c.body, cut), c.expected) << "split at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ParseTable,
    ::testing::Values(
        ParseCase{"lf", "data: {\"a\":1}\n\ndata: [DONE]\n\n", {{"", "{\"a\":1}"}, {"", "[DONE]"}}},
        ParseCase{"crlf", "data: one\r\n\r\ndata: two\r\n\r\n", {{"", "one"}, {"", "two"}}},
        ParseCase{"cr", "data: one\r\rdata: two\r\r", {{"", "one"}, {"", "two"}}},
        ParseCase{"comments and keep-alives", ": keep-alive\n\n:\ndata: x\n: inside\n\n", {{"", "x"}}},
        ParseCase{"data over several lines", "data: {\"a\":\ndata: 1}\n\n", {{"", "{\"a\":\n1}"}}},
        ParseCase{"no blank after the colon", "data:x\n\n", {{"", "x"}}},
        ParseCase{"only one blank removed", "data:  x\n\n", {{"", " x"}}},
        ParseCase{"event type", "event: error\ndata: x\n\n", {{"error", "x"}}},
        ParseCase{"field without value", "data\n\n", {{"", ""}}},
        ParseCase{"unknown fields ignored", "id: 7\nretry: 10\nfoo: bar\ndata: x\n\n", {{"", "x"}}},
        ParseCase{"blank lines alone give nothing", "\n\n\r\n", {}},
        ParseCase{"unterminated event is not given", "data: one\n\ndata: two\n", {{"", "one"}}},
        ParseCase{"byte-order mark at the start",
                  "\xEF\xBB\xBF"
                  "data: x\n\n",
                  {{"", "x"}}},
        ParseCase{"utf-8 content",
                  "data: \xE2\x80\x99\xF0\x9F\x93\x9A\n\n",
                  {{"", "\xE2\x80\x99\xF0\x9F\x93\x9A"}}}),
    brivane::test::TestCaseName());

TEST(ServerSentEventParser, OneByteAtATimeGivesTheSameEvents) {
    // GIVEN a mixed body with CRLF, comments and a split data line
    const std::string body = ": hi\r\ndata: {\"x\":\r\ndata: 2}\r\n\r\ndata: [DONE]\r\n\r\n";
    ServerSentEventParser parser;
    std::vector<Event> events;

    // WHEN every byte comes in a read of its own
    for (char c : body) {
        auto got = parser.feed(std::string_view(&c, 1));
        events.insert(events.end(), got.begin(), got.end());
    }

    // THEN the events are those of the whole body
    EXPECT_EQ(events, parseWhole(body));
    EXPECT_EQ(events.size(), 2U);
}

TEST(ServerSentEventParser, ALineBeyondTheLimitMarksOverflowAndStops) {
    // GIVEN a parser with a small limit
    ServerSentEventParser parser(16);

    // WHEN a line grows beyond it without ending
    auto events = parser.feed("data: 0123456789abcdefXYZ");
    auto later = parser.feed("\n\ndata: x\n\n");

    // THEN the stream is marked and gives nothing more
    EXPECT_TRUE(parser.overflowed());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(later.empty());
}

TEST(ServerSentEventParser, ManyDataLinesBeyondTheLimitMarkOverflow) {
    // GIVEN a parser with a small limit
    ServerSentEventParser parser(16);

    // WHEN one event collects more data than the limit over short lines
    parser.feed("data: 0123456\ndata: 0123456\ndata: 0123456\n");

    // THEN it is marked as overflowed
    EXPECT_TRUE(parser.overflowed());
}
