/*
 * Checks ChatRequester against a local fake chat server: the message list it builds from an
 * instruction, an optional picture and an optional system message, the JSON body it posts, the
 * optional token limit, the trace line printed per send, and where the key and service address
 * come from. Most tests make a requester with clientFor, pointed at the fake server's address.
 * They drain the returned ChatStream at once with drainNow, then read the requests the server
 * recorded. The message table needs no server at all, since makeMessages is called on its own.
 */
#include "capture/ChatRequester.h"

#include "services/ChatApiKey.h"
#include "services/OpenAIConfiguration.h"
#include "support/ChatStreamDrain.h"
#include "support/FakeChatServer.h"
#include "support/TestCaseName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using brivane::capture::ChatRequester;
using brivane::services::ChatError;
using brivane::services::ChatMessage;
using brivane::services::ChatStream;
using brivane::services::OpenAIApiClient;
using brivane::services::OpenAIConfiguration;
using brivane::test::drainNow;
using brivane::test::FakeChatServer;

namespace {

// Turns each message into JSON with its own toJson, keeping their order, so a whole list can be
// compared to the expected text in one check.
QJsonArray messagesJson(const std::vector<ChatMessage>& messages) {
    QJsonArray list;
    for (const auto& message : messages) {
        list.append(message.toJson());
    }
    return list;
}

// Only a top-level array is kept from the parsed text, so an expected text that is not an array
// compares as an empty array and the case fails.
QJsonValue parse(const char* json) {
    return QJsonDocument::fromJson(json).array();
}

// The image field has three cases. A missing image means no picture, which gives plain string
// content. An empty QByteArray still counts as a picture, which gives a parts list whose base64
// payload is empty.
struct MessagesCase {
    const char* name;
    std::optional<QByteArray> image;
    std::optional<QString> system;
    const char* expectedJson;
};

class MessagesTable : public ::testing::TestWithParam<MessagesCase> {};

// The key defaults to "sk-test". Passing std::nullopt gives a client with no key, which the trace
// test uses so that no request reaches the server.
std::unique_ptr<ChatRequester> clientFor(const FakeChatServer& server,
                                         std::optional<QString> key = QStringLiteral("sk-test")) {
    OpenAIConfiguration configuration;
    configuration.baseUrl = server.baseUrl();
    return std::make_unique<ChatRequester>(std::make_unique<OpenAIApiClient>(std::move(key), configuration));
}

// The server keeps each raw body as a std::string, which is parsed here as a JSON object. A body
// that is not an object comes back as an empty object, so later key checks fail rather than crash.
QJsonObject bodyOf(const FakeChatServer::Request& request) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

} // namespace

TEST_P(MessagesTable, BuildsTheMessageList) {
    // GIVEN an instruction with or without a picture and a system message
    const MessagesCase& c = GetParam();

    // WHEN the messages are made
    const auto messages = ChatRequester::makeMessages(QStringLiteral("Explain"), c.image, c.system);

    // THEN they are exactly the expected JSON
    EXPECT_EQ(QJsonValue(messagesJson(messages)), parse(c.expectedJson))
        << QJsonDocument(messagesJson(messages)).toJson().toStdString();
}

// Three picture bytes encode to four base64 characters with no padding, and the four bytes "abcd"
// give eight characters ending in "==". A system message, when given, comes after the user message
// in the list.
INSTANTIATE_TEST_SUITE_P(
    Lists, MessagesTable,
    ::testing::Values(
        MessagesCase{"picture", QByteArray("\xFF\xD8\xFF", 3), std::nullopt,
                     R"([{"role":"user","content":[{"type":"text","text":"Explain"},
                        {"type":"image_url","image_url":{"url":"data:image/jpeg;base64,/9j/","detail":"auto"}}]}])"},
        MessagesCase{"picture and system message", QByteArray("abcd"), QStringLiteral("Be brief"),
                     R"([{"role":"user","content":[{"type":"text","text":"Explain"},
                        {"type":"image_url","image_url":{"url":"data:image/jpeg;base64,YWJjZA==","detail":"auto"}}]},
                        {"role":"system","content":"Be brief"}])"},
        MessagesCase{"empty picture", QByteArray(), std::nullopt,
                     R"([{"role":"user","content":[{"type":"text","text":"Explain"},
                        {"type":"image_url","image_url":{"url":"data:image/jpeg;base64,","detail":"auto"}}]}])"},
        MessagesCase{"no picture", std::nullopt, std::nullopt, R"([{"role":"user","content":"Explain"}])"},
        MessagesCase{"no picture, system message", std::nullopt, QStringLiteral("Be brief"),
                     R"([{"role":"user","content":"Explain"},{"role":"system","content":"Be brief"}])"}),
    brivane::test::TestCaseName());

TEST(ChatRequester, SendsOnlyModelMessagesAndStream) {
    // GIVEN a fake service
    FakeChatServer server;
    server.setScenario(FakeChatServer::answer({"Hi"}));
    auto client = clientFor(server);
    // The explicit length of 21 keeps the zero byte inside the data. The base64 round trip at the
    // end of the test checks that the payload was not cut short at that byte.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 picture bytes \x00\x01", 21);

    // WHEN a picture is sent with an instruction
    ChatStream stream =
        client->sendMessage(QStringLiteral("Translate this text to  English"), jpeg, std::nullopt);
    const auto outcome = drainNow(stream);

    // THEN the body holds exactly "model", "messages" and "stream", as the service expects them
    ASSERT_EQ(server.requestCount(), 1U);
    const QJsonObject body = bodyOf(server.requests().front());
    QStringList keys = body.keys();
    keys.sort();
    // The keys are sorted first, so the check does not depend on the order in which the object
    // lists them.
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("messages"), QStringLiteral("model"), QStringLiteral("stream")}));
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("gpt-4o"));
    EXPECT_EQ(body.value(QStringLiteral("stream")), QJsonValue(true));
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject user = messages.at(0).toObject();
    EXPECT_EQ(user.keys(), (QStringList{QStringLiteral("content"), QStringLiteral("role")}));
    EXPECT_EQ(user.value(QStringLiteral("role")).toString(), QStringLiteral("user"));
    const QJsonArray parts = user.value(QStringLiteral("content")).toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts.at(0).toObject(),
              (QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                           {QStringLiteral("text"), QStringLiteral("Translate this text to  English")}}));
    const QJsonObject image = parts.at(1).toObject();
    EXPECT_EQ(image.keys(), (QStringList{QStringLiteral("image_url"), QStringLiteral("type")}));
    EXPECT_EQ(image.value(QStringLiteral("type")).toString(), QStringLiteral("image_url"));
    const QJsonObject address = image.value(QStringLiteral("image_url")).toObject();
    EXPECT_EQ(address.keys(), (QStringList{QStringLiteral("detail"), QStringLiteral("url")}));
    EXPECT_EQ(address.value(QStringLiteral("detail")).toString(), QStringLiteral("auto"));
    const QString url = address.value(QStringLiteral("url")).toString();
    ASSERT_TRUE(url.startsWith(QStringLiteral("data:image/jpeg;base64,")));
    // 23 is the length of "data:image/jpeg;base64,", so mid(23) leaves only the payload. That
    // payload is decoded and compared with the original bytes.
    EXPECT_EQ(QByteArray::fromBase64(url.mid(23).toLatin1()), jpeg);

    // THEN the answer comes back with its finish reason
    EXPECT_EQ(outcome.text(), QStringLiteral("Hi"));
    EXPECT_EQ(outcome.finishReason(), QStringLiteral("stop"));
}

TEST(ChatRequester, PassesATokenLimitOnlyWhenGiven) {
    // GIVEN a fake service
    FakeChatServer server;
    server.setScenario(FakeChatServer::answer({"x"}));
    auto client = clientFor(server);
    const auto messages = ChatRequester::makeMessages(QStringLiteral("Hi"), std::nullopt, std::nullopt);

    // WHEN one stream is started with a limit and one without
    ChatStream limited = client->streamChat(messages, 50);
    drainNow(limited);
    ChatStream unlimited = client->streamChat(messages, std::nullopt);
    drainNow(unlimited);

    // THEN only the first body carries "max_tokens"
    ASSERT_EQ(server.requestCount(), 2U);
    const auto requests = server.requests();
    // The body carrying "max_tokens" is picked out by that key rather than by its position, so the
    // check does not rely on the order in which the server recorded the two requests.
    std::vector<QJsonObject> bodies{bodyOf(requests[0]), bodyOf(requests[1])};
    const bool firstHasLimit = bodies[0].contains(QStringLiteral("max_tokens"));
    const QJsonObject& withLimit = firstHasLimit ? bodies[0] : bodies[1];
    const QJsonObject& without = firstHasLimit ? bodies[1] : bodies[0];
    EXPECT_EQ(withLimit.value(QStringLiteral("max_tokens")).toInt(), 50);
    EXPECT_FALSE(without.contains(QStringLiteral("max_tokens")));
}

TEST(ChatRequester, PrintsTheTraceLineOncePerRequest) {
    // GIVEN a client without a key (so nothing goes out)
    FakeChatServer server;
    // Because there is no key, the stream ends with a missingApiKey error and the server sees no
    // request, as the last checks show.
    auto client = clientFor(server, std::nullopt);

    // WHEN a message is sent
    testing::internal::CaptureStdout();
    ChatStream stream = client->sendMessage(QStringLiteral("Explain"), QByteArray("x"), std::nullopt);
    // Output is captured only around sendMessage, so the trace line must be printed when the
    // message is sent, before the stream is drained.
    const std::string printed = testing::internal::GetCapturedStdout();

    // THEN exactly the one trace line was printed, and the stream ends with the missing-key error
    EXPECT_EQ(printed, "OpenAIClient/sendMessage(text:imageData:systemMessage:)\n");
    const auto outcome = drainNow(stream);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind, ChatError::Kind::missingApiKey);
    EXPECT_EQ(server.requestCount(), 0U);
}

TEST(ChatRequester, TakesTheKeyAndAddressConfiguredAtRequestTime) {
    // GIVEN a key handed in by the settings and the service address in the environment
    FakeChatServer server;
    server.setScenario(FakeChatServer::answer({"ok"}));
    // The service address is read from this environment variable when the request is made, not
    // passed in through a configuration. It is unset right after draining so it does not affect
    // later tests in the same process.
    qputenv(OpenAIConfiguration::kBaseUrlVariable, server.baseUrl().toString().toUtf8());
    brivane::services::ChatApiKey key;
    key.setStoredKey(QStringLiteral("sk-from-settings"));

    // WHEN a client over that key sends a message
    ChatRequester client(key);
    ChatStream stream = client.sendMessage(QStringLiteral("Explain"), QByteArray("x"), std::nullopt);
    const auto outcome = drainNow(stream);
    qunsetenv(OpenAIConfiguration::kBaseUrlVariable);

    // THEN the request went there with that key
    ASSERT_EQ(server.requestCount(), 1U);
    EXPECT_EQ(server.requests().front().header("authorization"), "Bearer sk-from-settings");
    EXPECT_EQ(outcome.text(), QStringLiteral("ok"));
}
