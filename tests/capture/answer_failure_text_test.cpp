// The reason the answer's error view gives for each way a chat request fails.
#include "capture/AnswerFailureText.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace brivane::capture {
namespace {

using Kind = services::ChatError::Kind;

TEST(AnswerFailureTextTest, EachFailureHasAShortReasonNamingWhatWentWrong) {
    struct Case {
        Kind kind;
        std::optional<int> status;
        QStringList parts;
    };
    const Case cases[] = {
        {Kind::missingApiKey,
         std::nullopt,
         {QStringLiteral("SettingsOpenAIApiKey"), QStringLiteral("OPENAI_API_KEY")}},
        {Kind::httpStatus, 401, {QStringLiteral("refused the API key")}},
        {Kind::httpStatus, 429, {QStringLiteral("rate limiting")}},
        {Kind::httpStatus, 503, {QStringLiteral("503")}},
        {Kind::httpStatus, 404, {QStringLiteral("404")}},
        {Kind::timeout, std::nullopt, {QStringLiteral("timed out")}},
        {Kind::truncated, std::nullopt, {QStringLiteral("cut off")}},
        {Kind::network, std::nullopt, {QStringLiteral("could not be reached")}},
        {Kind::serviceError, std::nullopt, {QStringLiteral("reported an error")}},
        {Kind::malformedChunk, std::nullopt, {QStringLiteral("could not be read")}},
        {Kind::tooLarge, std::nullopt, {QStringLiteral("more than one answer may hold")}},
    };
    for (const Case& c : cases) {
        // GIVEN a failure whose log message holds details and control characters
        const services::ChatError error{c.kind, QStringLiteral("detail \x1b[31m for the log"), c.status};
        // WHEN it is put into words for the error view
        const QString reason = AnswerFailureText::forChatError(error);
        // THEN the reason names what went wrong in at most two plain lines, without the log's detail
        for (const QString& part : c.parts) {
            EXPECT_TRUE(reason.contains(part)) << reason.toStdString();
        }
        EXPECT_LE(reason.count(QLatin1Char('\n')), 1) << reason.toStdString();
        EXPECT_FALSE(reason.contains(QStringLiteral("detail"))) << reason.toStdString();
    }
}

TEST(AnswerFailureTextTest, AnAnswerThatIsNoStreamIsSaidAsTheServiceCallsIt) {
    // GIVEN an answer of another kind than a stream WHEN put into words THEN the words name what came
    const QString said = QStringLiteral("The chat service did not answer with a stream (text/html).");
    EXPECT_EQ(AnswerFailureText::forChatError(services::ChatError{Kind::notAStream, said, 200}), said);
}

} // namespace
} // namespace brivane::capture
