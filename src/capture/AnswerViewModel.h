#pragma once

#include "actions/CaptureAction.h"
#include "capture/AnswerDisplayState.h"
#include "capture/AnswerStreamFactory.h"
#include "capture/PromptHistoryWriter.h"
#include "capture/RequestEventSink.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace brivane::capture {

// The state of one answer window: sends the picture with the action's instruction, applies the
// streamed pieces in arrival order, and stores a finished answer in the signed-in user's history.
//
// Always held by a shared_ptr: a running request keeps its model alive, so closing the window
// neither cancels the request nor loses the history row it writes when it completes. Only the
// program's quit stops a request: it ends before the program does, and nothing of it is left.
class AnswerViewModel final : public QObject, public std::enable_shared_from_this<AnswerViewModel> {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultTextChanged)
    Q_PROPERTY(bool isCopied READ isCopied NOTIFY isCopiedChanged)
    Q_PROPERTY(bool isScrollBarVisible READ isScrollBarVisible NOTIFY isScrollBarVisibleChanged)

  public:
    struct Services {
        std::shared_ptr<AnswerStreamFactory> chat;
        std::shared_ptr<RequestEventSink> events;
        std::shared_ptr<PromptHistoryWriter> history;
    };

    // More text than any real answer holds: the rest is not shown, and the request fails.
    static constexpr qsizetype kMaxAnswerLength = 4 * 1024 * 1024;
    // How long the quit waits for a stopped request to wind up (a history row being saved).
    static constexpr std::chrono::milliseconds kQuitGrace{2000};

    static std::shared_ptr<AnswerViewModel> create(QImage image, actions::CaptureAction prompt,
                                                   Services services);

    bool isLoading() const noexcept { return isLoading_; }
    const QString& resultText() const noexcept { return resultText_; }
    // The failure of the last request, as text; nothing while there is none.
    const std::optional<QString>& error() const noexcept { return error_; }
    // Why the last request failed, in one or two plain lines for the error view; empty when unknown.
    const QString& errorReason() const noexcept { return errorReason_; }
    // The answer was cut at kMaxAnswerLength: it stays on screen with a notice although the request failed.
    bool isAnswerCut() const noexcept { return isAnswerCut_; }
    bool isCopied() const noexcept { return isCopied_; }
    bool isScrollBarVisible() const noexcept { return isScrollBarVisible_; }
    // A request is still waiting for or reading its stream.
    bool isReading() const noexcept { return isReading_; }
    AnswerDisplayState displayState() const noexcept;
    const actions::CaptureAction& prompt() const noexcept { return prompt_; }

    // Starts one request; ignored while the previous one is loading or still reading its stream.
    void sendMessage();
    // Puts the answer text as it is now (also empty or partial) on the clipboard.
    void copy();
    // The close button: asks the owner of the window to close it. The request goes on.
    void close();

  signals:
    void isLoadingChanged(bool isLoading);
    void resultTextChanged(const QString& text);
    // Finer grained than resultTextChanged, for a renderer that streams: a piece added at the end,
    // or the whole text replaced (cleared by a new request).
    void textAppended(const QString& piece);
    void textReset(const QString& text);
    void errorChanged();
    void isCopiedChanged(bool isCopied);
    void isScrollBarVisibleChanged(bool visible);
    void displayStateChanged(brivane::capture::AnswerDisplayState state);
    void closeRequested();
    // The request task has ended: after a failure, after the completion step (history included),
    // or stopped by the quit.
    void requestFinished();

  private:
    struct Private {};

  public:
    AnswerViewModel(Private, QImage image, actions::CaptureAction prompt, Services services);
    ~AnswerViewModel() override;

  private:
    static QCoro::Task<> runRequest(std::shared_ptr<AnswerViewModel> self);
    static QCoro::Task<> complete(std::shared_ptr<AnswerViewModel> self);
    QCoro::Task<> savePromptHistory(QString text);

    void stopAtQuit();
    void endStopped();
    // The quit's grace is over with the history save still under way: the log says how far it got.
    void logUnfinishedSave() const;
    void applyPiece(const QString& text);
    QString cutForLength();
    const QByteArray& jpeg();
    void fail(const QString& error, const QString& reason);
    void setLoading(bool loading);
    void setResultText(QString text);
    void setError(std::optional<QString> error);
    void setCopied(bool copied);
    void setScrollBarVisible(bool visible);
    void updateDisplayState();

    QImage image_;
    QByteArray jpeg_; // the picture as sent and uploaded, encoded once on first use
    actions::CaptureAction prompt_;
    Services services_;

    bool isLoading_ = false;
    QString resultText_;
    std::optional<QString> error_;
    QString errorReason_;
    bool isAnswerCut_ = false;
    bool isCopied_ = false;
    bool isScrollBarVisible_ = false;
    bool isReading_ = false;
    // From sendMessage() until the request task ends, its history included.
    bool isRunning_ = false;
    bool stopped_ = false;
    // The stream the running request reads, while it reads.
    AnswerStream* stream_ = nullptr;
    // The step of the history save under way, and the id of the row it stored.
    enum class HistoryStep { none, row, picture };
    HistoryStep historyStep_ = HistoryStep::none;
    QString historyRowId_;
    AnswerDisplayState shownState_ = AnswerDisplayState::answer;
};

} // namespace brivane::capture
