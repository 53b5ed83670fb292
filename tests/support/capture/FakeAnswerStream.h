#pragma once

#include "capture/AnswerStreamFactory.h"
#include "capture/PromptHistoryWriter.h"
#include "capture/RequestEventSink.h"

#include <QObject>
#include <QStringList>

#include <coroutine>
#include <deque>
#include <memory>
#include <vector>

namespace brivane::test {

// The answer of one fake chat request, fed by the test step by step. A reader waits while the
// test has fed nothing more.
class AnswerScript final : public QObject {
    Q_OBJECT

  public:
    // One result with one choice.
    void piece(const QString& text, std::optional<QString> finishReason = std::nullopt);
    // One result with no text at all (a delta without content).
    void emptyPiece(std::optional<QString> finishReason = std::nullopt);
    void chunk(capture::AnswerChunk chunk);
    void end();
    void fail(const QString& error, std::optional<QString> reason = std::nullopt);
    // Ends the answer as the service's size limit does.
    void stopForLength(const QString& error);

    QCoro::Task<capture::AnswerStream::Step> next();
    // Steps fed but not read yet.
    std::size_t pending() const noexcept { return steps_.size(); }
    // A reader is suspended, waiting for the next step.
    bool hasWaitingReader() const noexcept { return static_cast<bool>(reader_) || resumesQueued_ > 0; }

  private:
    struct Fed;
    void push(capture::AnswerStream::Step step);
    std::deque<capture::AnswerStream::Step> steps_;
    // The reader suspended until the next step; resumed from the event loop like a network read.
    std::coroutine_handle<> reader_;
    int resumesQueued_ = 0;
};

// Hands out one AnswerScript per request, in order, and records what each request sent.
class FakeAnswerStreamFactory final : public capture::AnswerStreamFactory {
  public:
    std::unique_ptr<capture::AnswerStream> open(const QString& instruction, const QByteArray& jpeg) override;

    // The script of the n-th request (made on demand, so a test may feed it before the request).
    std::shared_ptr<AnswerScript> script(std::size_t index);
    std::size_t requestCount() const noexcept { return instructions.size(); }
    // Ends every request still reading and runs the event loop until none waits, so that a test
    // leaves no request suspended behind it.
    void endAll();
    // No request waits for a step.
    bool idle() const;

    QStringList instructions;
    std::vector<QByteArray> jpegs;

  private:
    std::vector<std::shared_ptr<AnswerScript>> scripts_;
};

// Counts the analytics events of the requests.
class FakeRequestEventSink final : public capture::RequestEventSink {
  public:
    void logEvent(const actions::CaptureAction& prompt) override;
    int count = 0;
    std::vector<actions::CaptureAction::Kind> kinds;
};

// A history store in memory with configurable outcomes. A step may be held, as a slow backend
// holds it, until the test releases it.
class FakePromptHistoryWriter final : public capture::PromptHistoryWriter {
  public:
    enum class Hold { nothing, row, upload };

    struct SavedRow {
        QString result;
        QString userId;
        actions::CaptureAction::Kind kind;
    };
    struct Upload {
        QByteArray jpeg;
        QString userId;
        QString entryId;
    };

    std::optional<QString> currentUserId() const override { return userId; }
    QCoro::Task<SaveResult> savePrompt(QString result, QString userId,
                                       actions::CaptureAction prompt) override;
    QCoro::Task<std::optional<QString>> uploadImage(QByteArray jpeg, QString userId,
                                                    QString entryId) override;

    std::optional<QString> userId;
    SaveResult saveResult{QStringLiteral("42"), std::nullopt};
    std::optional<QString> uploadError;
    std::vector<SavedRow> rows;
    std::vector<Upload> uploads;
    // The step that waits for release(); what it would store is stored once it goes on.
    Hold hold = Hold::nothing;

    // A step is waiting for release().
    bool isHolding() const noexcept { return static_cast<bool>(held_); }
    // Lets the held step go on (from the event loop, like a network answer) and holds nothing more.
    void release();

  private:
    struct Held;
    Held waitIf(Hold step);
    std::coroutine_handle<> held_;
};

} // namespace brivane::test
