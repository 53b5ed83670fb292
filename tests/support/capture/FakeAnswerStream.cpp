/*
 * Test doubles for capture. The factory gives each opened request the script at its index, and the
 * test pushes steps into that script. A reader waiting in next() is resumed by a queued event-loop
 * call rather than inside push. The history writer records what it receives and can park one kind
 * of step until release().
 */
#include "support/FakeAnswerStream.h"

#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace brivane::test {

namespace {

class ScriptedStream final : public capture::AnswerStream {
  public:
    explicit ScriptedStream(std::shared_ptr<AnswerScript> script) : script_(std::move(script)) {}
    QCoro::Task<Step> next() override { return script_->next(); }
    // Cancelling appends a failure step, so a reader still receives anything fed earlier before
    // it.
    void cancel() override { script_->fail(QStringLiteral("The request was stopped.")); }

  private:
    std::shared_ptr<AnswerScript> script_;
};

} // namespace

void AnswerScript::piece(const QString& text, std::optional<QString> finishReason) {
    chunk(capture::AnswerChunk{{capture::AnswerChoice{text, std::move(finishReason)}}});
}

void AnswerScript::emptyPiece(std::optional<QString> finishReason) {
    chunk(capture::AnswerChunk{{capture::AnswerChoice{std::nullopt, std::move(finishReason)}}});
}

void AnswerScript::chunk(capture::AnswerChunk chunk) {
    push(capture::AnswerStream::Step::piece(std::move(chunk)));
}

void AnswerScript::end() {
    push(capture::AnswerStream::Step::end());
}

void AnswerScript::fail(const QString& error, std::optional<QString> reason) {
    push(capture::AnswerStream::Step::failure(error, std::move(reason)));
}

void AnswerScript::stopForLength(const QString& error) {
    push(capture::AnswerStream::Step::cutForLength(error, QStringLiteral("The service sent too much.")));
}

void AnswerScript::push(capture::AnswerStream::Step step) {
    steps_.push_back(std::move(step));
    if (reader_) {
        QMetaObject::invokeMethod(
            this,
            [this, reader = std::exchange(reader_, {})] {
                --resumesQueued_;
                reader.resume();
            },
            Qt::QueuedConnection);
        // The counter keeps hasWaitingReader true between clearing reader_ and the resume actually
        // running.
        ++resumesQueued_;
    }
}

struct AnswerScript::Fed {
    AnswerScript* script;
    bool await_ready() const noexcept { return !script->steps_.empty(); }
    void await_suspend(std::coroutine_handle<> reader) noexcept { script->reader_ = reader; }
    void await_resume() const noexcept {}
};

QCoro::Task<capture::AnswerStream::Step> AnswerScript::next() {
    while (steps_.empty()) {
        // A named awaiter: GCC 12 destroys a braced temporary awaiter twice.
        Fed fed{this};
        co_await fed;
    }
    capture::AnswerStream::Step step = std::move(steps_.front());
    steps_.pop_front();
    co_return step;
}

std::unique_ptr<capture::AnswerStream> FakeAnswerStreamFactory::open(const QString& instruction,
                                                                     const QByteArray& jpeg) {
    // The index is taken before recording, so the first request gets script 0.
    const std::size_t index = instructions.size();
    instructions.push_back(instruction);
    jpegs.push_back(jpeg);
    return std::make_unique<ScriptedStream>(script(index));
}

std::shared_ptr<AnswerScript> FakeAnswerStreamFactory::script(std::size_t index) {
    // Fills any gap, so a test may feed script 2 before requests 0 and 1 exist; the later open
    // reuses it.
    while (scripts_.size() <= index) {
        scripts_.push_back(std::make_shared<AnswerScript>());
    }
    return scripts_[index];
}

void FakeAnswerStreamFactory::endAll() {
    // Repeated rounds cover readers that await again after being resumed; after 100 rounds it
    // stops even if one still waits.
    for (int round = 0; round < 100 && !idle(); ++round) {
        for (const auto& script : scripts_) {
            // A waiting reader with steps pending already has a resume queued, so only one with
            // nothing to read is ended.
            if (script->hasWaitingReader() && script->pending() == 0) {
                script->end();
            }
        }
        processEventsUntil([this] { return idle(); }, std::chrono::seconds(5));
    }
}

bool FakeAnswerStreamFactory::idle() const {
    for (const auto& script : scripts_) {
        if (script->hasWaitingReader()) {
            return false;
        }
    }
    return true;
}

void FakeRequestEventSink::logEvent(const actions::CaptureAction& prompt) {
    ++count;
    kinds.push_back(prompt.kind());
}

struct FakePromptHistoryWriter::Held {
    FakePromptHistoryWriter& writer;
    bool waits;
    // Only the step named by hold suspends; any other passes straight through.
    bool await_ready() const noexcept { return !waits; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { writer.held_ = handle; }
    void await_resume() const noexcept {}
};

FakePromptHistoryWriter::Held FakePromptHistoryWriter::waitIf(Hold step) {
    return Held{*this, hold == step};
}

void FakePromptHistoryWriter::release() {
    // Reset first, so no later step is held again.
    hold = Hold::nothing;
    // With nothing held only the flag changes; a held handle resumes later from the event loop.
    if (const std::coroutine_handle<> handle = std::exchange(held_, {})) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
}

QCoro::Task<capture::PromptHistoryWriter::SaveResult>
FakePromptHistoryWriter::savePrompt(QString result, QString user, actions::CaptureAction prompt) {
    // A held save records its row only once release() lets it go on; it then returns the
    // configured saveResult.
    co_await waitIf(Hold::row);
    rows.push_back({std::move(result), std::move(user), prompt.kind()});
    co_return saveResult;
}

QCoro::Task<std::optional<QString>> FakePromptHistoryWriter::uploadImage(QByteArray jpeg, QString user,
                                                                         QString entryId) {
    co_await waitIf(Hold::upload);
    uploads.push_back({std::move(jpeg), std::move(user), std::move(entryId)});
    co_return uploadError;
}

} // namespace brivane::test
