/*
 * Decodes one data payload of a chat stream. The JSON is parsed, and an "error" member becomes a
 * service error. Otherwise each entry of "choices" becomes a choice with optional content and
 * finish reason. Any shape it does not expect yields a malformed-chunk error carrying the reason
 * or a short cleaned excerpt. serviceErrorMessage reads the same error object from a whole
 * response body.
 */
#include "services/ChatChunkDecoder.h"

#include "services/PrintableText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace brivane::services {

namespace {

constexpr int kMaxQuotedChars = 200;

ChatError malformed(const QString& why) {
    return ChatError{ChatError::Kind::malformedChunk,
                     QStringLiteral("The chat service sent a piece that is not a chat chunk: ") + why,
                     std::nullopt};
}

// A short, single-line excerpt of what the service sent, for the log.
QString excerpt(std::string_view data) {
    // Cut at 200 bytes before decoding, so a multi-byte character split at the cut comes out as a
    // replacement character.
    QString text = QString::fromUtf8(
        data.data(), static_cast<qsizetype>(std::min<std::size_t>(data.size(), kMaxQuotedChars)));
    text = PrintableText::of(std::move(text));
    return data.size() > kMaxQuotedChars ? text + QStringLiteral("...") : text;
}

QString errorObjectMessage(const QJsonValue& error) {
    if (error.isObject()) {
        const QJsonObject object = error.toObject();
        QString message = object.value(QStringLiteral("message")).toString();
        // Falls back from message to code to type, so {"code":"rate_limited"} gives
        // "rate_limited". A numeric code reads as empty text.
        if (message.isEmpty()) {
            message = object.value(QStringLiteral("code")).toString();
        }
        if (message.isEmpty()) {
            message = object.value(QStringLiteral("type")).toString();
        }
        return message;
    }
    // A plain string error is its own message; any other value gives empty text.
    return error.toString();
}

// A text field that may be missing or null; anything else makes the chunk malformed.
bool optionalText(const QJsonObject& object, const QString& key, std::optional<QString>& out) {
    const QJsonValue value = object.value(key);
    // Missing and null both count as no text, and out is left untouched in that case.
    if (value.isUndefined() || value.isNull()) {
        return true;
    }
    if (!value.isString()) {
        return false;
    }
    out = value.toString();
    return true;
}

} // namespace

bool ChatChunkDecoder::isDoneMarker(std::string_view data) noexcept {
    return data == "[DONE]";
}

std::variant<ChatStreamResult, ChatError> ChatChunkDecoder::decode(std::string_view data) {
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(data.data(), static_cast<qsizetype>(data.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return malformed(QStringLiteral("\"%1\"").arg(excerpt(data)));
    }
    const QJsonObject object = document.object();
    // An error member wins even when choices are present too.
    if (object.contains(QStringLiteral("error"))) {
        QString message = errorObjectMessage(object.value(QStringLiteral("error")));
        if (message.isEmpty()) {
            message = QStringLiteral("no message given");
        }
        return ChatError{ChatError::Kind::serviceError,
                         QStringLiteral("The chat service reported an error: ") + message, std::nullopt};
    }
    const QJsonValue choicesValue = object.value(QStringLiteral("choices"));
    if (!choicesValue.isArray()) {
        return malformed(QStringLiteral("no \"choices\" list"));
    }
    ChatStreamResult result;
    // An empty choices list decodes to a chunk with no choices.
    for (const QJsonValue& choiceValue : choicesValue.toArray()) {
        if (!choiceValue.isObject()) {
            return malformed(QStringLiteral("a choice is not an object"));
        }
        const QJsonObject choice = choiceValue.toObject();
        ChatStreamChoice decoded;
        const QJsonValue delta = choice.value(QStringLiteral("delta"));
        // A missing or null delta leaves content empty, and so does {"delta":{}}.
        if (delta.isObject()) {
            if (!optionalText(delta.toObject(), QStringLiteral("content"), decoded.content)) {
                return malformed(QStringLiteral("the content is not text"));
            }
        } else if (!delta.isUndefined() && !delta.isNull()) {
            return malformed(QStringLiteral("the delta is not an object"));
        }
        // finish_reason is read from the choice itself, beside the delta.
        if (!optionalText(choice, QStringLiteral("finish_reason"), decoded.finishReason)) {
            return malformed(QStringLiteral("the finish reason is not text"));
        }
        if (decoded.finishReason) {
            // The reason is printed and may be logged; the answer's text stays as it came.
            decoded.finishReason = PrintableText::of(std::move(*decoded.finishReason));
        }
        result.choices.push_back(std::move(decoded));
    }
    return result;
}

QString ChatChunkDecoder::serviceErrorMessage(const QByteArray& body) {
    // Unparsable text or a non-object gives empty text. An object without "error" also gives empty
    // text, since an undefined value is neither an object nor a string.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        return {};
    }
    return errorObjectMessage(document.object().value(QStringLiteral("error")));
}

} // namespace brivane::services
