#include "capture/OpenAIAnswerStreamFactory.h"

#include "services/OpenAIConfiguration.h"
#include "support/FakeChatServer.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using brivane::capture::AnswerStream;
using brivane::capture::ChatRequester;
using brivane::capture::OpenAIAnswerStreamFactory;
using brivane::services::OpenAIApiClient;
using brivane::services::OpenAIConfiguration;
using brivane::test::FakeChatServer;

namespace {

OpenAIAnswerStreamFactory factoryFor(const FakeChatServer& server, std::optional<QString> key) {
    OpenAIConfiguration configuration;
    configuration.baseUrl = server.baseUrl();
    return OpenAIAnswerStreamFactory([configuration, key] {
        return std::make_unique<ChatRequester>(std::make_unique<OpenAIApiClient>(key, configuration));
    });
}

std::vector<AnswerStream::Step> readAll(AnswerStream& stream) {
    std::vector<AnswerStream::Step> steps;
    for (;;) {
        steps.push_back(QCoro::waitFor(stream.next()));
        if (!steps.back().chunk) {
            return steps;
        }
    }
}

} // namespace

TEST(OpenAIAnswerStream, YieldsThePiecesInOrderWithTheFinishReason) {
    // GIVEN a service that answers in three pieces
    FakeChatServer server;
    server.setScenario(FakeChatServer::answer({"One ", "two ", "three"}, std::chrono::milliseconds(3)));
    auto factory = factoryFor(server, QStringLiteral("sk-test"));

    // WHEN an answer is opened with an instruction and a picture and read to its end
    auto stream = factory.open(QStringLiteral("Explain"), QByteArray("jpeg"));
    const auto steps = readAll(*stream);

    // THEN the pieces come in order, the last chunk has the finish reason, and the end is normal
    ASSERT_EQ(steps.size(), 5U);
    EXPECT_EQ(steps[0].chunk->choices.at(0).text, QStringLiteral("One "));
    EXPECT_EQ(steps[1].chunk->choices.at(0).text, QStringLiteral("two "));
    EXPECT_EQ(steps[2].chunk->choices.at(0).text, QStringLiteral("three"));
    EXPECT_EQ(steps[3].chunk->choices.at(0).finishReason, QStringLiteral("stop"));
    EXPECT_TRUE(steps[4].isEnd());
}

TEST(OpenAIAnswerStream, PassesTheErrorOnAsAFailure) {
    // GIVEN a service that refuses the key
    FakeChatServer server;
    server.setScenario(FakeChatServer::errorStatus(401, "Incorrect API key provided."));
    auto factory = factoryFor(server, QStringLiteral("sk-wrong"));

    // WHEN an answer is opened and read
    auto stream = factory.open(QStringLiteral("Explain"), QByteArray("jpeg"));
    const auto steps = readAll(*stream);

    // THEN the stream fails with the service's message
    ASSERT_EQ(steps.size(), 1U);
    ASSERT_TRUE(steps[0].error.has_value());
    EXPECT_TRUE(steps[0].error->contains(QStringLiteral("401: Incorrect API key provided.")));
}

TEST(OpenAIAnswerStream, FailuresCarryAReasonForTheUser) {
    struct Case {
        const char* name;
        std::optional<FakeChatServer::Scenario> scenario; // none: nothing listens at the address
        std::optional<QString> key;
        QStringList reasonParts;
    };
    const Case cases[] = {
        {"no key",
         FakeChatServer::answer({"x"}),
         std::nullopt,
         {QStringLiteral("SettingsOpenAIApiKey"), QStringLiteral("OPENAI_API_KEY")}},
        {"key refused",
         FakeChatServer::errorStatus(401, "Incorrect API key provided."),
         QStringLiteral("sk-wrong"),
         {QStringLiteral("refused the API key")}},
        {"rate limited",
         FakeChatServer::errorStatus(429, "Slow down.", "requests"),
         QStringLiteral("sk-test"),
         {QStringLiteral("rate limiting")}},
        {"address refused",
         std::nullopt,
         QStringLiteral("sk-test"),
         {QStringLiteral("could not be reached")}},
    };
    for (const Case& c : cases) {
        // GIVEN a service that fails in its own way
        QUrl address;
        std::unique_ptr<FakeChatServer> server = std::make_unique<FakeChatServer>();
        if (c.scenario) {
            server->setScenario(*c.scenario);
            address = server->baseUrl();
        } else {
            address = server->baseUrl();
            server.reset(); // the port is closed again
        }
        OpenAIConfiguration configuration;
        configuration.baseUrl = address;
        const std::optional<QString> key = c.key;
        OpenAIAnswerStreamFactory factory([configuration, key] {
            return std::make_unique<ChatRequester>(std::make_unique<OpenAIApiClient>(key, configuration));
        });
        // WHEN an answer is read
        auto stream = factory.open(QStringLiteral("Explain"), QByteArray("jpeg"));
        const auto steps = readAll(*stream);
        // THEN it fails with a reason naming what went wrong
        ASSERT_TRUE(steps.back().error.has_value()) << c.name;
        ASSERT_TRUE(steps.back().reason.has_value()) << c.name;
        for (const QString& part : c.reasonParts) {
            EXPECT_TRUE(steps.back().reason->contains(part))
                << c.name << ": " << steps.back().reason->toStdString();
        }
    }
}
