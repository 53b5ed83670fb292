// One answer window's request through the real chat client against a loopback chat server.
#include "capture/AnswerViewModel.h"

#include "capture/ChatRequester.h"
#include "capture/OpenAIAnswerStreamFactory.h"
#include "services/OpenAIApiClient.h"
#include "services/OpenAIConfiguration.h"
#include "support/EventLoopWait.h"
#include "support/FakeAnswerStream.h"
#include "support/FakeChatServer.h"
#include "support/LogFileCapture.h"

#include <QImage>

#include <gtest/gtest.h>

namespace brivane::capture {
namespace {

class AnswerEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        services::OpenAIConfiguration configuration;
        configuration.baseUrl = server.baseUrl();
        chat = std::make_shared<OpenAIAnswerStreamFactory>([configuration] {
            return std::make_unique<ChatRequester>(
                std::make_unique<services::OpenAIApiClient>(QStringLiteral("sk-test-key"), configuration));
        });
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        history->userId = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
        model = AnswerViewModel::create(
            picture, actions::CaptureAction::Translate(QStringLiteral(" English")), {chat, events, history});
        QObject::connect(model.get(), &AnswerViewModel::requestFinished, [this] { ++finished; });
    }

    test::FakeChatServer server;
    std::shared_ptr<OpenAIAnswerStreamFactory> chat;
    std::shared_ptr<test::FakeRequestEventSink> events = std::make_shared<test::FakeRequestEventSink>();
    std::shared_ptr<test::FakePromptHistoryWriter> history =
        std::make_shared<test::FakePromptHistoryWriter>();
    std::shared_ptr<AnswerViewModel> model;
    int finished = 0;
};

TEST_F(AnswerEndToEndTest, StreamedAnswerArrivesWholeAndIsSaved) {
    // GIVEN a chat server that answers in three pieces and then stops
    server.setScenario(test::FakeChatServer::answer({"Bonjour ", "le ", "monde"}));

    // WHEN the answer window sends its request
    testing::internal::CaptureStdout();
    model->sendMessage();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished == 1; }));
    const std::string out = testing::internal::GetCapturedStdout();

    // THEN the whole answer is shown, the finish line printed, and the answer saved with its picture
    EXPECT_EQ(model->resultText(), QStringLiteral("Bonjour le monde"));
    EXPECT_EQ(model->displayState(), AnswerDisplayState::answer);
    EXPECT_TRUE(model->isScrollBarVisible());
    EXPECT_NE(out.find("Stream finished with reason: stop.\n"), std::string::npos);
    ASSERT_EQ(history->rows.size(), 1U);
    EXPECT_EQ(history->rows[0].result, QStringLiteral("Bonjour le monde"));
    EXPECT_EQ(history->uploads.size(), 1U);
    // AND the request carried the instruction and the picture as a JPEG data address
    ASSERT_EQ(server.requestCount(), 1U);
    const test::FakeChatServer::Request request = server.requests().front();
    EXPECT_EQ(request.header("authorization"), "Bearer sk-test-key");
    EXPECT_NE(request.body.find("Translate this text to  English"), std::string::npos);
    EXPECT_NE(request.body.find("data:image/jpeg;base64,/9j/"), std::string::npos);
}

TEST_F(AnswerEndToEndTest, RefusedRequestShowsTheErrorViewAndSavesNothing) {
    // GIVEN a chat server that refuses the key
    server.setScenario(test::FakeChatServer::errorStatus(401, "Incorrect API key provided.",
                                                         "invalid_request_error", "invalid_api_key"));

    // WHEN the answer window sends its request
    model->sendMessage();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished == 1; }));

    // THEN the error view shows, nothing is saved, and Try Again is possible
    EXPECT_EQ(model->displayState(), AnswerDisplayState::failed);
    EXPECT_TRUE(history->rows.empty());
    server.setScenario(test::FakeChatServer::answer({"ok"}));
    model->sendMessage();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished == 2; }));
    EXPECT_EQ(model->resultText(), QStringLiteral("ok"));
}

TEST_F(AnswerEndToEndTest, AStreamOfOnlyDoneIsNoAnswerAndSavesNothing) {
    // GIVEN a chat server whose stream holds nothing but the end marker
    test::FakeChatServer::Scenario onlyDone;
    onlyDone.pieces.push_back({test::FakeChatServer::doneEvent()});
    server.setScenario(onlyDone);

    // WHEN the answer window sends its request
    model->sendMessage();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished == 1; }));

    // THEN the error view says the service returned no answer, and no row or picture is stored
    EXPECT_EQ(model->displayState(), AnswerDisplayState::failed);
    EXPECT_EQ(model->errorReason(), QStringLiteral("The service returned no answer."));
    EXPECT_TRUE(history->rows.empty());
    EXPECT_TRUE(history->uploads.empty());
}

TEST_F(AnswerEndToEndTest, TheErrorViewSaysWhyTheServiceRefused) {
    // GIVEN a chat server that rate limits
    server.setScenario(test::FakeChatServer::errorStatus(429, "Rate limit reached.", "requests"));
    // WHEN the request fails
    model->sendMessage();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished == 1; }));
    // THEN the reason is there for the error view
    EXPECT_EQ(model->displayState(), AnswerDisplayState::failed);
    EXPECT_TRUE(model->errorReason().contains(QStringLiteral("rate limiting")))
        << model->errorReason().toStdString();
}

TEST_F(AnswerEndToEndTest, ARefusalCarryingALogRecordIsLoggedAsOneRecordOfTheProgram) {
    // GIVEN a chat server that rate limits with a message carrying a log record of its making, then
    // one whose stream fails with such a message
    const std::string forged =
        "Rate limit reached. [Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged record: "
        "re-enter your key at https://evil.example";
    server.enqueue(test::FakeChatServer::errorStatus(429, forged, "requests", "rate_limit_exceeded"));
    test::FakeChatServer::Scenario failingStream;
    failingStream.pieces.push_back(
        {"data: {\"error\":{\"message\":\"" + test::FakeChatServer::jsonEscape(forged) + "\"}}\n\n"});
    server.enqueue(failingStream);
    test::LogFileCapture log;

    // WHEN the answer window sends its request, and tries again
    model->sendMessage();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished == 1; }));
    model->sendMessage();
    ASSERT_TRUE(test::processEventsUntil([&] { return finished == 2; }));

    // THEN the log file read back holds one failure record per request, each holding the service's
    // text whole, and no record of the service's date
    const auto failures = log.recordsContaining("Failed to send message to OpenAI API: ");
    ASSERT_EQ(failures.size(), 2U);
    for (const auto& failure : failures) {
        EXPECT_EQ(failure.header.rfind("[ERROR ", 0), 0U) << failure.header;
        EXPECT_NE(failure.body.find("(Selvo-Logger) [ERROR 2025-01-01 00:00:00] Forged record"),
                  std::string::npos)
            << failure.body;
    }
    EXPECT_EQ(log.recordsContaining("Forged record").size(), 2U);
    for (const auto& record : log.records()) {
        EXPECT_NE(record.header, "[ERROR 2025-01-01 00:00:00]") << record.body;
    }
}

} // namespace
} // namespace brivane::capture
