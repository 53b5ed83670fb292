#include "services/ChatChunkDecoder.h"

#include <gtest/gtest.h>

#include "support/TestCaseName.h"

#include <string>

using brivane::services::ChatChunkDecoder;
using brivane::services::ChatError;
using brivane::services::ChatStreamChoice;
using brivane::services::ChatStreamResult;

namespace {

struct ChunkCase {
    const char* name;
    std::string data;
    std::optional<ChatStreamResult> result;   // expected chunk
    std::optional<ChatError::Kind> errorKind; // or expected error
    const char* messageContains = "";
};

class ChunkTable : public ::testing::TestWithParam<ChunkCase> {};

ChatStreamResult one(std::optional<QString> content, std::optional<QString> finish = std::nullopt) {
    return ChatStreamResult{{ChatStreamChoice{std::move(content), std::move(finish)}}};
}

} // namespace

TEST_P(ChunkTable, DecodesOrRejects) {
    // GIVEN the data of one event
    const ChunkCase& c = GetParam();

    // WHEN it is decoded
    const auto decoded = ChatChunkDecoder::decode(c.data);

    // THEN it is the expected chunk or the expected kind of error
    if (c.result) {
        ASSERT_TRUE(std::holds_alternative<ChatStreamResult>(decoded));
        EXPECT_EQ(std::get<ChatStreamResult>(decoded), *c.result);
    } else {
        ASSERT_TRUE(std::holds_alternative<ChatError>(decoded));
        const auto& error = std::get<ChatError>(decoded);
        EXPECT_EQ(error.kind, *c.errorKind);
        EXPECT_TRUE(error.message.contains(QString::fromUtf8(c.messageContains)))
            << error.message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, ChunkTable,
    ::testing::Values(
        ChunkCase{
            "content",
            R"({"id":"c","object":"chat.completion.chunk","choices":[{"index":0,"delta":{"content":"Hi"},"finish_reason":null}]})",
            one(QStringLiteral("Hi")), std::nullopt},
        ChunkCase{
            "role only",
            R"({"choices":[{"index":0,"delta":{"role":"assistant","content":""},"finish_reason":null}]})",
            one(QString()), std::nullopt},
        ChunkCase{"null content and finish",
                  R"({"choices":[{"delta":{"content":null},"finish_reason":"stop"}]})",
                  one(std::nullopt, QStringLiteral("stop")), std::nullopt},
        ChunkCase{"empty delta", R"({"choices":[{"delta":{},"finish_reason":"length"}]})",
                  one(std::nullopt, QStringLiteral("length")), std::nullopt},
        ChunkCase{"finish reason with a line break, an escape and an override",
                  R"({"choices":[{"delta":{},"finish_reason":"stop\n\u001b[2J\u202e!"}]})",
                  one(std::nullopt, QStringLiteral("stop  [2J!")), std::nullopt},
        ChunkCase{"empty choices (usage chunk)", R"({"choices":[],"usage":{"total_tokens":3}})",
                  ChatStreamResult{}, std::nullopt},
        ChunkCase{"unicode", R"({"choices":[{"delta":{"content":"Don\u2019t 📚"}}]})",
                  one(QStringLiteral("Don\u2019t \U0001F4DA")), std::nullopt},
        ChunkCase{"error object", R"({"error":{"message":"The server had an error","type":"server_error"}})",
                  std::nullopt, ChatError::Kind::serviceError, "The server had an error"},
        ChunkCase{"error object without message", R"({"error":{"type":"server_error"}})", std::nullopt,
                  ChatError::Kind::serviceError, "server_error"},
        ChunkCase{"not json", "{\"choices\":[", std::nullopt, ChatError::Kind::malformedChunk,
                  "{\"choices\":["},
        ChunkCase{"json array", "[1,2]", std::nullopt, ChatError::Kind::malformedChunk, ""},
        ChunkCase{"no choices", R"({"id":"x"})", std::nullopt, ChatError::Kind::malformedChunk, "choices"},
        ChunkCase{"choices not a list", R"({"choices":{}})", std::nullopt, ChatError::Kind::malformedChunk,
                  "choices"},
        ChunkCase{"choice not an object", R"({"choices":[3]})", std::nullopt, ChatError::Kind::malformedChunk,
                  ""},
        ChunkCase{"content not text", R"({"choices":[{"delta":{"content":5}}]})", std::nullopt,
                  ChatError::Kind::malformedChunk, "content"},
        ChunkCase{"finish reason not text", R"({"choices":[{"delta":{},"finish_reason":1}]})", std::nullopt,
                  ChatError::Kind::malformedChunk, "finish"}),
    brivane::test::TestCaseName());

TEST(ChatChunkDecoder, RecognisesOnlyTheExactEndMarker) {
    // GIVEN / WHEN / THEN only "[DONE]" ends the stream
    EXPECT_TRUE(ChatChunkDecoder::isDoneMarker("[DONE]"));
    EXPECT_FALSE(ChatChunkDecoder::isDoneMarker("[DONE] "));
    EXPECT_FALSE(ChatChunkDecoder::isDoneMarker("DONE"));
}

TEST(ChatChunkDecoder, FindsTheServiceMessageInAnErrorBody) {
    // GIVEN error bodies of the service and others
    // WHEN the message is looked up
    // THEN it is the service's text, or empty when there is none
    EXPECT_EQ(ChatChunkDecoder::serviceErrorMessage(
                  R"({"error":{"message":"Rate limit reached","code":"rate_limit_exceeded"}})"),
              QStringLiteral("Rate limit reached"));
    EXPECT_EQ(ChatChunkDecoder::serviceErrorMessage("<html>Bad gateway</html>"), QString());
    EXPECT_EQ(ChatChunkDecoder::serviceErrorMessage(R"({"error":"plain text"})"),
              QStringLiteral("plain text"));
}
