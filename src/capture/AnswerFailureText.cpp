/*
 * Turns a chat failure into the short user-facing lines of the answer's error view. It switches
 * over the error kinds, using the HTTP status to choose among four texts. It also supplies three
 * fixed texts for an empty answer, a cut answer and the notice appended to a cut answer.
 */
#include "capture/AnswerFailureText.h"

#include "services/ChatApiKey.h"

namespace brivane::capture {

QString AnswerFailureText::forChatError(const services::ChatError& error) {
    using Kind = services::ChatError::Kind;
    switch (error.kind) {
    case Kind::missingApiKey:
        // Both placeholders are filled from ChatApiKey's constants, so the text names the same
        // keyring item and environment variable that the key lookup uses.
        return QStringLiteral(
                   "No usable OpenAI API key. Enter it in Settings (keyring item \"%1\") or set %2.")
            .arg(QLatin1String(services::ChatApiKey::kKeychainItem),
                 QLatin1String(services::ChatApiKey::kEnvironmentVariable));
    case Kind::httpStatus: {
        // A missing status becomes 0 and so falls through to the generic refusal text with "(0)".
        const int status = error.httpStatus.value_or(0);
        if (status == 401) {
            return QStringLiteral("The service refused the API key (401).\nCheck the key in Settings.");
        }
        if (status == 429) {
            return QStringLiteral("The service is rate limiting requests (429).\nWait a moment.");
        }
        // Any status from 500 up, such as 503, gets "The service has a problem (503)." Other
        // statuses, such as 404, reach the refusal text below.
        if (status >= 500) {
            return QStringLiteral("The service has a problem (%1).").arg(status);
        }
        return QStringLiteral("The service refused the request (%1).").arg(status);
    }
    case Kind::timeout:
        return QStringLiteral("The service stopped answering (timed out).");
    case Kind::network:
        return QStringLiteral("The service could not be reached.");
    case Kind::cancelled:
        return QStringLiteral("The request was stopped.");
    case Kind::truncated:
        return QStringLiteral("The answer was cut off: the connection closed too early.");
    case Kind::serviceError:
        return QStringLiteral("The service reported an error.");
    case Kind::malformedChunk:
        return QStringLiteral("The service sent an answer that could not be read.");
    case Kind::tooLarge:
        return QStringLiteral("The service sent more than one answer may hold; it was stopped.");
    case Kind::notAStream:
        // Here the error's own message is shown as it is, so its wording comes from where the
        // error was made.
        return error.message; // says what came instead
    }
    // Reached only by a value outside the listed kinds, which yields an empty string.
    return {};
}

QString AnswerFailureText::noAnswer() {
    return QStringLiteral("The service returned no answer.");
}

QString AnswerFailureText::tooLong() {
    return QStringLiteral("The answer is too long to show; it was cut.");
}

QString AnswerFailureText::tooLongNotice() {
    // The leading blank line sets the notice apart from the cut text, and the asterisks mark it as
    // emphasis when read as Markdown.
    return QStringLiteral("\n\n*[The answer is too long to show; it was cut here.]*\n");
}

} // namespace brivane::capture
