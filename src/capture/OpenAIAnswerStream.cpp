/*
 * Turns each awaited chat-stream step into an answer step, copying every choice's text and finish
 * reason. The client that sent the request is held beside the stream, so both live as long as this
 * object.
 */
#include "capture/OpenAIAnswerStream.h"

#include "capture/AnswerFailureText.h"

namespace brivane::capture {

OpenAIAnswerStream::OpenAIAnswerStream(std::unique_ptr<ChatRequester> client, services::ChatStream stream)
    : client_(std::move(client)), stream_(std::move(stream)) {}

void OpenAIAnswerStream::cancel() {
    stream_.cancel();
}

QCoro::Task<AnswerStream::Step> OpenAIAnswerStream::next() {
    const services::ChatStreamStep step = co_await stream_.next();
    if (step.error) {
        const QString reason = AnswerFailureText::forChatError(*step.error);
        // A too-large error becomes a length cut and any other error a failure; each carries the
        // raw message and a readable reason.
        co_return step.error->kind == services::ChatError::Kind::tooLarge
            ? Step::cutForLength(step.error->message, reason)
            : Step::failure(step.error->message, reason);
    }
    // A step with neither an error nor a result means the chat stream is done.
    if (!step.result) {
        co_return Step::end();
    }
    AnswerChunk chunk;
    for (const services::ChatStreamChoice& choice : step.result->choices) {
        chunk.choices.push_back(AnswerChoice{choice.content, choice.finishReason});
    }
    co_return Step::piece(std::move(chunk));
}

} // namespace brivane::capture
