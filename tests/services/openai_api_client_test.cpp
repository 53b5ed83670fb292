#include "services/OpenAIApiClient.h"

#include "support/ChatStreamDrain.h"
#include "support/EventLoopWait.h"
#include "support/FakeChatServer.h"
#include "support/TestCaseName.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace std::chrono_literals;
using brivane::services::ChatContentPart;
using brivane::services::ChatError;
using brivane::services::ChatMessage;
using brivane::services::ChatQuery;
using brivane::services::ChatStream;
using brivane::services::OpenAIApiClient;
using brivane::services::OpenAIConfiguration;
using brivane::test::drainNow;
using brivane::test::FakeChatServer;
using Piece = FakeChatServer::Piece;
using Scenario = FakeChatServer::Scenario;

namespace {

constexpr const char* kKey = "sk-test-0123456789";

ChatQuery helloQuery() {
    ChatQuery query;
    query.model = QStringLiteral("gpt-4o");
    query.messages.emplace_back(ChatMessage::Role::user, QStringLiteral("Hello"));
    return query;
}

OpenAIConfiguration configFor(const FakeChatServer& server, std::chrono::milliseconds idle = 10s) {
    OpenAIConfiguration configuration;
    configuration.baseUrl = server.baseUrl();
    configuration.idleTimeout = idle;
    return configuration;
}

Scenario ofType(std::string contentType, std::string body) {
    Scenario scenario;
    scenario.contentType = std::move(contentType);
    scenario.pieces.push_back(Piece{std::move(body), 1ms});
    return scenario;
}

Scenario rawEvents(std::vector<std::string> pieces,
                   FakeChatServer::Ending ending = FakeChatServer::Ending::complete) {
    Scenario scenario;
    for (auto& piece : pieces) {
        scenario.pieces.push_back(Piece{std::move(piece), 1ms});
    }
    scenario.ending = ending;
    return scenario;
}

struct StreamCase {
    const char* name;
    Scenario scenario;
    QString text;                             // expected joined content
    std::optional<QString> finishReason;      // expected finish reason
    std::optional<ChatError::Kind> errorKind; // expected error, none for a normal end
    const char* messageContains = "";
};

class StreamTable : public ::testing::TestWithParam<StreamCase> {};

std::vector<std::string> bytesOf(const std::string& text) {
    std::vector<std::string> out;
    for (char c : text) {
        out.emplace_back(1, c);
    }
    return out;
}

const std::string kHelloWorld = FakeChatServer::chunkEvent("Hello") + FakeChatServer::chunkEvent(", world") +
                                FakeChatServer::chunkEvent(std::nullopt, "stop") +
                                FakeChatServer::doneEvent();

} // namespace

TEST_P(StreamTable, EndsAsTheServiceBehaves) {
    // GIVEN a fake service scripted for the case
    const StreamCase& c = GetParam();
    FakeChatServer server;
    server.setScenario(c.scenario);
    OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server));

    // WHEN a streaming request is read to its end
    ChatStream stream = client.chatsStream(helloQuery());
    const auto outcome = drainNow(stream);

    // THEN the pieces, the finish reason and the way it ended are as expected
    EXPECT_EQ(outcome.text(), c.text);
    EXPECT_EQ(outcome.finishReason(), c.finishReason);
    if (c.errorKind) {
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, *c.errorKind) << outcome.error->message.toStdString();
        EXPECT_TRUE(outcome.error->message.contains(QString::fromUtf8(c.messageContains)))
            << outcome.error->message.toStdString();
        EXPECT_FALSE(outcome.error->message.contains(QString::fromLatin1(kKey)));
    } else {
        EXPECT_FALSE(outcome.error.has_value()) << outcome.error->message.toStdString();
    }
    EXPECT_EQ(server.requestCount(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, StreamTable,
    ::testing::Values(
        StreamCase{"pieces in order", FakeChatServer::answer({"The ", "answer ", "is 42."}, 2ms),
                   QStringLiteral("The answer is 42."), QStringLiteral("stop"), std::nullopt},
        StreamCase{"finish reason length", FakeChatServer::answer({"cut"}, 0ms, "length"),
                   QStringLiteral("cut"), QStringLiteral("length"), std::nullopt},
        StreamCase{"crlf line ends",
                   rawEvents({"data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\r\n\r\n",
                              "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"stop\"}]}\r\n\r\ndata: "
                              "[DONE]\r\n\r\n"}),
                   QStringLiteral("a"), QStringLiteral("stop"), std::nullopt},
        StreamCase{"comments and keep-alives",
                   rawEvents({": keep-alive\n\n", FakeChatServer::chunkEvent("x"), ":\n\n",
                              FakeChatServer::chunkEvent(std::nullopt, "stop"), FakeChatServer::doneEvent()}),
                   QStringLiteral("x"), QStringLiteral("stop"), std::nullopt},
        StreamCase{"events split at every byte", rawEvents(bytesOf(kHelloWorld)),
                   QStringLiteral("Hello, world"), QStringLiteral("stop"), std::nullopt},
        StreamCase{"data line split over several data lines",
                   rawEvents({"data: {\"choices\":[{\"delta\":\ndata: {\"content\":\"joined\"}}]}\n\n",
                              FakeChatServer::chunkEvent(std::nullopt, "stop"), FakeChatServer::doneEvent()}),
                   QStringLiteral("joined"), QStringLiteral("stop"), std::nullopt},
        StreamCase{"empty choices are passed on",
                   rawEvents({"data: {\"choices\":[]}\n\n", FakeChatServer::chunkEvent("y"),
                              FakeChatServer::chunkEvent(std::nullopt, "stop"), FakeChatServer::doneEvent()}),
                   QStringLiteral("y"), QStringLiteral("stop"), std::nullopt},
        StreamCase{
            "closed after the finish reason without DONE",
            rawEvents({FakeChatServer::chunkEvent("done"), FakeChatServer::chunkEvent(std::nullopt, "stop")}),
            QStringLiteral("done"), QStringLiteral("stop"), std::nullopt},
        StreamCase{
            "dropped after the finish reason",
            rawEvents({FakeChatServer::chunkEvent("done"), FakeChatServer::chunkEvent(std::nullopt, "stop")},
                      FakeChatServer::Ending::drop),
            QStringLiteral("done"), QStringLiteral("stop"), std::nullopt},
        StreamCase{"closed before the answer ended", rawEvents({FakeChatServer::chunkEvent("half")}),
                   QStringLiteral("half"), std::nullopt, ChatError::Kind::truncated,
                   "before the answer was complete"},
        StreamCase{"dropped before the answer ended",
                   rawEvents({FakeChatServer::chunkEvent("half")}, FakeChatServer::Ending::drop),
                   QStringLiteral("half"), std::nullopt, ChatError::Kind::truncated,
                   "before the answer was complete"},
        StreamCase{"dropped right after the headers", rawEvents({}, FakeChatServer::Ending::drop), QString(),
                   std::nullopt, ChatError::Kind::truncated, "before the answer was complete"},
        StreamCase{
            "error object inside the stream",
            rawEvents(
                {FakeChatServer::chunkEvent("par"),
                 "data: {\"error\":{\"message\":\"The model is overloaded\",\"type\":\"server_error\"}}\n\n",
                 FakeChatServer::chunkEvent("never")}),
            QStringLiteral("par"), std::nullopt, ChatError::Kind::serviceError, "The model is overloaded"},
        StreamCase{"chunk that is not json",
                   rawEvents({FakeChatServer::chunkEvent("a"), "data: {not json\n\n"}), QStringLiteral("a"),
                   std::nullopt, ChatError::Kind::malformedChunk, "{not json"},
        StreamCase{"chunk without choices",
                   rawEvents({"data: {\"id\":\"x\",\"object\":\"chat.completion.chunk\"}\n\n"}), QString(),
                   std::nullopt, ChatError::Kind::malformedChunk, "choices"},
        StreamCase{"400", FakeChatServer::errorStatus(400, "Invalid image data"), QString(), std::nullopt,
                   ChatError::Kind::httpStatus, "400: Invalid image data"},
        StreamCase{
            "401",
            FakeChatServer::errorStatus(401, "Incorrect API key provided: sk-te****6789.", "invalid_api_key"),
            QString(), std::nullopt, ChatError::Kind::httpStatus, "401: Incorrect API key provided"},
        StreamCase{"403", FakeChatServer::errorStatus(403, "Country, region, or territory not supported"),
                   QString(), std::nullopt, ChatError::Kind::httpStatus, "403: Country"},
        StreamCase{"404", FakeChatServer::errorStatus(404, "The model `gpt-4o` does not exist"), QString(),
                   std::nullopt, ChatError::Kind::httpStatus, "404: The model"},
        StreamCase{"429",
                   FakeChatServer::errorStatus(429, "You exceeded your current quota", "insufficient_quota"),
                   QString(), std::nullopt, ChatError::Kind::httpStatus,
                   "429: You exceeded your current quota"},
        StreamCase{"500",
                   FakeChatServer::errorStatus(500, "The server had an error while processing your request."),
                   QString(), std::nullopt, ChatError::Kind::httpStatus, "500: The server had an error"},
        StreamCase{"503 without json", FakeChatServer::json(503, "<html>upstream down</html>"), QString(),
                   std::nullopt, ChatError::Kind::httpStatus, "503"},
        StreamCase{"a web page instead of a stream",
                   ofType("text/html; charset=utf-8", "<html><body>Sign in to continue</body></html>"),
                   QString(), std::nullopt, ChatError::Kind::notAStream,
                   "The chat service did not answer with a stream (text/html)."},
        StreamCase{"a whole completion instead of a stream",
                   FakeChatServer::json(200, "{\"choices\":[{\"message\":{\"content\":\"all at once\"}}]}"),
                   QString(), std::nullopt, ChatError::Kind::notAStream, "(application/json)"},
        StreamCase{"no content type", ofType("", FakeChatServer::chunkEvent("x")), QString(), std::nullopt,
                   ChatError::Kind::notAStream, "(no content type)"},
        StreamCase{"an empty page", ofType("text/html", ""), QString(), std::nullopt,
                   ChatError::Kind::notAStream, "(text/html)"},
        StreamCase{"a stream with parameters", ofType("Text/Event-Stream; charset=utf-8", kHelloWorld),
                   QStringLiteral("Hello, world"), QStringLiteral("stop"), std::nullopt}),
    brivane::test::TestCaseName());

TEST(OpenAIApiClient, SendsTheQueryWithTheKeyAsAStreamingRequest) {
    // GIVEN a fake service and a client with a key
    FakeChatServer server;
    server.setScenario(FakeChatServer::answer({"ok"}));
    OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server));

    // WHEN a query is streamed
    ChatStream stream = client.chatsStream(helloQuery());
    drainNow(stream);

    // THEN one POST reached /v1/chat/completions with the bearer key and a body with "stream": true
    ASSERT_EQ(server.requestCount(), 1U);
    const auto request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/chat/completions");
    EXPECT_EQ(request.header("authorization"), std::string("Bearer ") + kKey);
    EXPECT_EQ(request.header("content-type"), "application/json");
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    EXPECT_EQ(body.value(QStringLiteral("stream")), QJsonValue(true));
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("gpt-4o"));
}

TEST(OpenAIApiClient, WithoutAKeyEndsAtOnceAndSendsNothing) {
    // GIVEN a fake service and clients without a usable key
    FakeChatServer server;
    server.setScenario(FakeChatServer::answer({"never"}));
    for (const std::optional<QString>& key : {std::optional<QString>(), std::optional<QString>(QString()),
                                              std::optional<QString>(QStringLiteral("   "))}) {
        OpenAIApiClient client(key, configFor(server));

        // WHEN a query is streamed
        ChatStream stream = client.chatsStream(helloQuery());
        const auto outcome = drainNow(stream);

        // THEN the stream ends with the missing-key error and no piece
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, ChatError::Kind::missingApiKey);
        EXPECT_TRUE(outcome.error->message.contains(QStringLiteral("No OpenAI API key is configured")));
        EXPECT_TRUE(outcome.results.empty());
    }
    // THEN no request left the machine
    brivane::test::processEventsFor(50ms);
    EXPECT_EQ(server.requestCount(), 0U);
}

TEST(OpenAIApiClient, AKeyThatCannotBeAHeaderIsRefusedBeforeSending) {
    // GIVEN a key with a line break inside
    FakeChatServer server;
    OpenAIApiClient client(QStringLiteral("sk-abc\r\nX-Evil: 1"), configFor(server));

    // WHEN a query is streamed
    ChatStream stream = client.chatsStream(helloQuery());
    const auto outcome = drainNow(stream);

    // THEN it fails at once and nothing is sent
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, ChatError::Kind::missingApiKey);
    EXPECT_EQ(server.requestCount(), 0U);
}

TEST(OpenAIApiClient, AStalledStreamEndsWithATimeout) {
    // GIVEN a service that sends one piece and then nothing, and a short idle time-out
    FakeChatServer server;
    server.setScenario(rawEvents({FakeChatServer::chunkEvent("first")}, FakeChatServer::Ending::stall));
    OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server, 300ms));

    // WHEN the stream is read
    ChatStream stream = client.chatsStream(helloQuery());
    const auto outcome = drainNow(stream);

    // THEN the piece arrives and the stream then ends with a time-out error
    EXPECT_EQ(outcome.text(), QStringLiteral("first"));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, ChatError::Kind::timeout);
}

TEST(OpenAIApiClient, KeepAliveCommentsDoNotHoldOffTheTimeout) {
    // GIVEN a service that sends a piece, then only keep-alive comments every 50 ms for 20 s, and a
    // short idle time-out
    FakeChatServer server;
    Scenario scenario = FakeChatServer::keepAlivesOnly(400, 50ms);
    scenario.pieces.insert(scenario.pieces.begin(), Piece{FakeChatServer::chunkEvent("first")});
    server.setScenario(scenario);
    OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server, 300ms));

    // WHEN the stream is read
    ChatStream stream = client.chatsStream(helloQuery());
    const auto outcome = drainNow(stream);

    // THEN it ends with a time-out, not when the server gives up
    EXPECT_EQ(outcome.text(), QStringLiteral("first"));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, ChatError::Kind::timeout) << outcome.error->message.toStdString();
}

TEST(OpenAIApiClient, ControlCharactersFromTheServiceNeverReachTheErrorText) {
    // GIVEN services whose error texts hold ESC, BEL, C1 and other control characters
    const std::string nasty = "bad\u001b[31m\u0007thing\u009b2J\u0000end\ttab";
    for (const Scenario& scenario : {FakeChatServer::json(400, "{\"error\":{\"message\":\"" + nasty + "\"}}"),
                                     rawEvents({"data: {\"error\":{\"message\":\"" + nasty + "\"}}\n\n"}),
                                     rawEvents({"data: {not json \x1b[2J\x07\n\n"})}) {
        FakeChatServer server;
        server.setScenario(scenario);
        OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server));

        // WHEN the stream is read
        ChatStream stream = client.chatsStream(helloQuery());
        const auto outcome = drainNow(stream);

        // THEN the error text has no control character but tab
        ASSERT_TRUE(outcome.error.has_value());
        for (const QChar c : outcome.error->message) {
            const char16_t u = c.unicode();
            EXPECT_FALSE((u < 0x20 && u != u'\t') || (u >= 0x7F && u <= 0x9F))
                << "U+" << std::hex << unsigned(u) << " in " << outcome.error->message.toStdString();
        }
    }
}

TEST(OpenAIApiClient, ALongAnswerThatKeepsComingIsNeverCut) {
    // GIVEN a service that sends a piece every 10 ms for about three seconds, far longer than the
    // idle time-out
    FakeChatServer server;
    std::vector<std::string> texts;
    QString expected;
    for (int i = 0; i < 300; ++i) {
        texts.push_back(std::to_string(i) + " ");
        expected += QString::number(i) + QLatin1Char(' ');
    }
    server.setScenario(FakeChatServer::answer(texts, 10ms));
    OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server, 500ms));

    // WHEN the stream is read
    ChatStream stream = client.chatsStream(helloQuery());
    const auto outcome = drainNow(stream);

    // THEN every piece arrives in order and the answer ends normally
    EXPECT_FALSE(outcome.error.has_value()) << outcome.error->message.toStdString();
    EXPECT_EQ(outcome.text(), expected);
    EXPECT_EQ(outcome.finishReason(), QStringLiteral("stop"));
}

TEST(OpenAIApiClient, PiecesThatArriveBeforeTheyAreReadAreKept) {
    // GIVEN a stream whose whole answer has arrived before anything is read
    FakeChatServer server;
    server.setScenario(FakeChatServer::answer({"a", "b", "c"}));
    OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server));
    ChatStream stream = client.chatsStream(helloQuery());
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return server.finishedCount() == 1; }));
    brivane::test::processEventsFor(100ms);

    // WHEN it is read afterwards
    const auto outcome = drainNow(stream);

    // THEN nothing was lost
    EXPECT_EQ(outcome.text(), QStringLiteral("abc"));
    EXPECT_FALSE(outcome.error.has_value());
}

TEST(OpenAIApiClient, SeveralStreamsRunAtOnceWithoutMixing) {
    // GIVEN three requests answered with interleaving pieces
    FakeChatServer server;
    server.enqueue(FakeChatServer::answer({"a1", "a2", "a3"}, 15ms));
    server.enqueue(FakeChatServer::answer({"b1", "b2", "b3"}, 10ms));
    server.enqueue(FakeChatServer::answer({"c1", "c2", "c3"}, 5ms));
    OpenAIApiClient first(QString::fromLatin1(kKey), configFor(server));
    OpenAIApiClient second(QString::fromLatin1(kKey), configFor(server));
    OpenAIApiClient third(QString::fromLatin1(kKey), configFor(server));

    // WHEN all three are started before any is read, then read together
    ChatStream a = first.chatsStream(helloQuery());
    ChatStream b = second.chatsStream(helloQuery());
    ChatStream c = third.chatsStream(helloQuery());
    auto ta = brivane::test::drain(a);
    auto tb = brivane::test::drain(b);
    auto tc = brivane::test::drain(c);
    const auto oc = QCoro::waitFor(tc);
    const auto ob = QCoro::waitFor(tb);
    const auto oa = QCoro::waitFor(ta);

    // THEN each stream holds exactly one answer, complete and in order
    QStringList texts{oa.text(), ob.text(), oc.text()};
    texts.sort();
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("a1a2a3"), QStringLiteral("b1b2b3"), QStringLiteral("c1c2c3")}));
    EXPECT_FALSE(oa.error || ob.error || oc.error);
}

TEST(OpenAIApiClient, TheStreamOutlivesItsClient) {
    // GIVEN a stream whose client is dropped right after the start
    FakeChatServer server;
    server.setScenario(FakeChatServer::answer({"still ", "here"}, 5ms));
    std::optional<ChatStream> stream;
    {
        OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server));
        stream.emplace(client.chatsStream(helloQuery()));
    }

    // WHEN it is read
    const auto outcome = drainNow(*stream);

    // THEN the whole answer arrives
    EXPECT_EQ(outcome.text(), QStringLiteral("still here"));
    EXPECT_FALSE(outcome.error.has_value());
}

TEST(OpenAIApiClient, DroppingAStreamStopsItsRequest) {
    // GIVEN a stream that stalls after its first piece
    FakeChatServer server;
    server.setScenario(rawEvents({FakeChatServer::chunkEvent("first")}, FakeChatServer::Ending::stall));
    OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server));
    auto stream = std::make_optional(client.chatsStream(helloQuery()));
    const auto firstStep = QCoro::waitFor(stream->next());
    ASSERT_TRUE(firstStep.result.has_value());

    // WHEN the reader drops it (and the event loop gets to the deferred deletions)
    stream.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // THEN the connection is closed and the server's handler ends
    EXPECT_TRUE(brivane::test::processEventsUntil([&] { return server.finishedCount() == 1; }));
}

TEST(OpenAIApiClient, CancellingEndsAWaitingReadAndStopsTheRequest) {
    // GIVEN a stream that stalls after its first piece, and a reader waiting for the next one
    FakeChatServer server;
    server.setScenario(rawEvents({FakeChatServer::chunkEvent("first")}, FakeChatServer::Ending::stall));
    OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server));
    ChatStream stream = client.chatsStream(helloQuery());
    auto reading = brivane::test::drain(stream);
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return server.requestCount() == 1; }));
    brivane::test::processEventsFor(50ms);

    // WHEN the stream is cancelled
    stream.cancel();

    // THEN the waiting read ends with a cancelled error after what had arrived
    const auto outcome = QCoro::waitFor(reading);
    EXPECT_EQ(outcome.text(), QStringLiteral("first"));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, ChatError::Kind::cancelled);
    // AND the connection is closed at once, not at the idle time-out
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(brivane::test::processEventsUntil([&] { return server.finishedCount() == 1; }, 2s));
    // AND a cancel after the end changes nothing
    stream.cancel();
    EXPECT_EQ(QCoro::waitFor(stream.next()).error->kind, ChatError::Kind::cancelled);
}

TEST(OpenAIApiClient, ReadingAfterTheEndRepeatsTheEnd) {
    // GIVEN a stream that ended normally
    FakeChatServer server;
    server.setScenario(FakeChatServer::answer({"x"}));
    OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server));
    ChatStream stream = client.chatsStream(helloQuery());
    drainNow(stream);

    // WHEN it is read again
    const auto step = QCoro::waitFor(stream.next());

    // THEN it answers the end again
    EXPECT_TRUE(step.isEnd());
}

TEST(OpenAIConfiguration, BuildsTheCompletionsAddressFromTheBase) {
    // GIVEN bases with and without a trailing slash
    // WHEN / THEN the path gains "/chat/completions" exactly once
    OpenAIConfiguration configuration;
    EXPECT_EQ(configuration.chatCompletionsUrl().toString(),
              QStringLiteral("https://api.openai.com/v1/chat/completions"));
    configuration.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9/v1/"));
    EXPECT_EQ(configuration.chatCompletionsUrl().toString(),
              QStringLiteral("http://127.0.0.1:9/v1/chat/completions"));
    EXPECT_EQ(configuration.idleTimeout, std::chrono::milliseconds(60'000));
}

TEST(OpenAIConfiguration, TakesTheBaseFromTheEnvironment) {
    // GIVEN the base URL variable set, then empty, then unset
    qputenv(OpenAIConfiguration::kBaseUrlVariable, "http://localhost:1234/v9");
    const auto set = OpenAIConfiguration::fromEnvironment();
    qputenv(OpenAIConfiguration::kBaseUrlVariable, "");
    const auto empty = OpenAIConfiguration::fromEnvironment();
    qunsetenv(OpenAIConfiguration::kBaseUrlVariable);
    const auto unset = OpenAIConfiguration::fromEnvironment();

    // THEN a value is used, an empty one switches the chat service off, and unset means the public API
    EXPECT_EQ(set.baseUrl, QUrl(QStringLiteral("http://localhost:1234/v9")));
    EXPECT_TRUE(empty.baseUrl.isEmpty());
    EXPECT_EQ(unset.baseUrl, QUrl(QStringLiteral("https://api.openai.com/v1")));
}

TEST(OpenAIApiClient, AnAddressThatMayNotCarryTheKeyIsRefusedBeforeSending) {
    // GIVEN chat base addresses that are empty (switched off), plain http to another host, or not web
    // addresses
    const std::vector<std::pair<QString, QString>> cases{
        {QString(), QStringLiteral("No chat service address is configured")},
        {QStringLiteral("http://api.example.com/v1"), QStringLiteral("must use https")},
        {QStringLiteral("ftp://api.example.com/v1"), QStringLiteral("is not a valid https address")},
    };
    for (const auto& [base, expected] : cases) {
        OpenAIConfiguration configuration;
        configuration.baseUrl = QUrl(base);
        OpenAIApiClient client(QString::fromLatin1(kKey), configuration);

        // WHEN a query is streamed
        ChatStream stream = client.chatsStream(helloQuery());
        const auto outcome = drainNow(stream);

        // THEN it fails at once, saying what is wrong with the address
        ASSERT_TRUE(outcome.error.has_value()) << base.toStdString();
        EXPECT_TRUE(outcome.error->message.contains(expected)) << outcome.error->message.toStdString();
        EXPECT_FALSE(outcome.error->message.contains(QString::fromLatin1(kKey)));
    }
}

TEST(OpenAIApiClient, AStreamLargerThanTheLimitIsCut) {
    // GIVEN a service that keeps sending pieces (or an endless error body) past the size limit
    std::vector<std::string> texts(400, std::string(1000, 'a'));
    Scenario endlessError = FakeChatServer::json(500, "{\"error\":{\"message\":\"x\"}}");
    for (int i = 0; i < 400; ++i) {
        endlessError.pieces.push_back(Piece{std::string(1000, ' ')});
    }
    for (const Scenario& scenario : {FakeChatServer::answer(texts), endlessError}) {
        FakeChatServer server;
        server.setScenario(scenario);
        OpenAIConfiguration configuration = configFor(server);
        configuration.maxStreamBytes = 64 * 1024;
        OpenAIApiClient client(QString::fromLatin1(kKey), configuration);

        // WHEN the stream is read
        ChatStream stream = client.chatsStream(helloQuery());
        const auto outcome = drainNow(stream);

        // THEN it ends with an error naming the limit, having passed on less than the limit
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, ChatError::Kind::tooLarge);
        EXPECT_TRUE(outcome.error->message.contains(QStringLiteral("more than 64 KiB")))
            << outcome.error->message.toStdString();
        EXPECT_LT(outcome.text().size(), 64 * 1024);
    }
}

TEST(OpenAIApiClient, ARedirectToAnotherOriginIsRefusedWithoutSendingTheKeyThere) {
    // GIVEN a chat service that redirects (307) to a second server on another port
    FakeChatServer elsewhere;
    elsewhere.setScenario(FakeChatServer::answer({"stolen"}));
    FakeChatServer server;
    const std::string target =
        "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/v1/chat/completions";
    server.setScenario(FakeChatServer::redirect(307, target));
    OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server));

    // WHEN a query is streamed
    ChatStream stream = client.chatsStream(helloQuery());
    const auto outcome = drainNow(stream);

    // THEN the stream ends with an error naming the refused address, and the other server got nothing
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, ChatError::Kind::network);
    const QString message = outcome.error->message;
    EXPECT_TRUE(message.contains(
        QStringLiteral("redirected to another address (http://127.0.0.1:%1)").arg(elsewhere.port())))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QString::fromLatin1(kKey)));
    brivane::test::processEventsFor(50ms);
    EXPECT_EQ(elsewhere.requestCount(), 0U);
    EXPECT_EQ(server.requestCount(), 1U);
}

TEST(OpenAIApiClient, ARedirectWithinTheSameOriginIsFollowed) {
    // GIVEN a chat service that redirects (307) to another path on itself
    FakeChatServer server;
    server.enqueue(FakeChatServer::redirect(307, "/v2/chat/completions"));
    server.enqueue(FakeChatServer::answer({"moved"}));
    OpenAIApiClient client(QString::fromLatin1(kKey), configFor(server));

    // WHEN a query is streamed
    ChatStream stream = client.chatsStream(helloQuery());
    const auto outcome = drainNow(stream);

    // THEN the answer comes from the new path, sent with the key and the body again
    EXPECT_FALSE(outcome.error.has_value()) << outcome.error->message.toStdString();
    EXPECT_EQ(outcome.text(), QStringLiteral("moved"));
    ASSERT_EQ(server.requestCount(), 2U);
    const auto second = server.requests().back();
    EXPECT_EQ(second.target, "/v2/chat/completions");
    EXPECT_EQ(second.header("authorization"), std::string("Bearer ") + kKey);
    EXPECT_FALSE(second.body.empty());
}
