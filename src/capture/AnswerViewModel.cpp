#include "capture/AnswerViewModel.h"

#include "brivane/logger/Log.h"
#include "capture/AnswerFailureText.h"
#include "capture/ImageEncoder.h"
#include "services/PrintableText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

namespace brivane::capture {

namespace {

void logLine(const QString& message, logger::Level level, const char* function, long line) {
    logger::log(message.toStdString(), level, __FILE__, function, line);
}

// Control characters other than tab and line feed are left out of the answer: shown, copied or
// stored, they are invisible at best and an escape sequence at worst.
QString withoutControls(QString text) {
    text.removeIf(
        [](QChar c) { return c != QLatin1Char('\n') && services::PrintableText::isControl(c.unicode()); });
    return text;
}

// As much of `text` as fits in `room` characters, never half of a surrogate pair.
QString fitting(const QString& text, qsizetype room) {
    QString part = text.left(room);
    if (!part.isEmpty() && part.back().isHighSurrogate()) {
        part.chop(1);
    }
    return part;
}

// Standard output may be a terminal: what a service sent is printed as printable text only.
void printLine(const QString& text) {
    const QByteArray bytes = services::PrintableText::of(text).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

std::shared_ptr<AnswerViewModel> AnswerViewModel::create(QImage image, actions::CaptureAction prompt,
                                                         Services services) {
    return std::make_shared<AnswerViewModel>(Private{}, std::move(image), std::move(prompt),
                                             std::move(services));
}

AnswerViewModel::AnswerViewModel(Private, QImage image, actions::CaptureAction prompt, Services services)
    : image_(std::move(image)), prompt_(std::move(prompt)), services_(std::move(services)) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &AnswerViewModel::stopAtQuit);
    }
}

AnswerViewModel::~AnswerViewModel() = default;

AnswerDisplayState AnswerViewModel::displayState() const noexcept {
    if (isLoading_) {
        return AnswerDisplayState::loading;
    }
    if (error_ && !isAnswerCut_) {
        return AnswerDisplayState::failed;
    }
    return AnswerDisplayState::answer;
}

void AnswerViewModel::sendMessage() {
    if (isLoading_ || isReading_) {
        return;
    }
    if (services_.events) {
        services_.events->logEvent(prompt_);
    }
    setLoading(true);
    setCopied(false);
    isAnswerCut_ = false;
    errorReason_.clear();
    setError(std::nullopt);
    setResultText(QString());
    setScrollBarVisible(false);
    // Set before the task starts, so a second press in the same turn of the event loop is ignored.
    isReading_ = true;
    isRunning_ = true;
    runRequest(shared_from_this());
}

QCoro::Task<> AnswerViewModel::runRequest(std::shared_ptr<AnswerViewModel> self) {
    std::unique_ptr<AnswerStream> stream;
    std::optional<QString> failure;
    QString reason;
    try {
        if (self->services_.chat) {
            stream = self->services_.chat->open(self->prompt_.instruction(), self->jpeg());
        }
        if (!stream) {
            failure = QStringLiteral("The chat service is not available.");
        }
        self->stream_ = stream.get();
        while (stream && !failure) {
            AnswerStream::Step step = co_await stream->next();
            if (step.error) {
                failure = *step.error;
                reason = step.tooLong && !self->resultText_.isEmpty() ? self->cutForLength()
                                                                      : step.reason.value_or(QString());
                break;
            }
            if (step.isEnd()) {
                break;
            }
            // A result without any choice carries no text; the stream goes on.
            if (step.chunk->choices.empty()) {
                continue;
            }
            const AnswerChoice& first = step.chunk->choices.front();
            const QString text = withoutControls(first.text.value_or(QString()));
            if (self->resultText_.size() + text.size() > kMaxAnswerLength) {
                // What fits is shown, then the notice.
                self->applyPiece(fitting(text, kMaxAnswerLength - self->resultText_.size()));
                failure = QStringLiteral("The answer is longer than %1 characters; it was cut.")
                              .arg(kMaxAnswerLength);
                reason = self->cutForLength();
                break;
            }
            self->applyPiece(text);
            if (first.finishReason) {
                printLine(QStringLiteral("Stream finished with reason: ") + *first.finishReason +
                          QStringLiteral("."));
                break;
            }
        }
    } catch (const std::exception& error) {
        // A request must never stay "reading" for good: every retry would be ignored.
        failure = QString::fromUtf8(error.what());
    }
    self->stream_ = nullptr;
    stream.reset();
    if (self->stopped_) {
        self->endStopped();
        co_return;
    }
    if (!failure && self->resultText_.isEmpty()) {
        // A stream that ends without any text is no answer: nothing to show or store.
        failure = QStringLiteral("The chat service returned no answer.");
        reason = AnswerFailureText::noAnswer();
    }
    if (failure) {
        self->fail(*failure, reason);
        co_return;
    }
    self->isReading_ = false;
    co_await complete(self);
}

// The event loop has ended. A request still reading would wait for good: it is stopped, and the
// loop runs here until it has wound up, for kQuitGrace at most.
void AnswerViewModel::stopAtQuit() {
    if (!isRunning_) {
        return;
    }
    // The request holds this model; it may let go of it while this runs.
    const std::shared_ptr<AnswerViewModel> keep = shared_from_this();
    stopped_ = true;
    if (stream_ != nullptr) {
        stream_->cancel();
    }
    QEventLoop loop;
    // Queued: the request's task has returned before the loop stops.
    connect(this, &AnswerViewModel::requestFinished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(kQuitGrace, &loop, &QEventLoop::quit);
    loop.exec();
    if (isRunning_ && historyStep_ != HistoryStep::none) {
        logUnfinishedSave();
    }
}

void AnswerViewModel::logUnfinishedSave() const {
    const QString stored =
        historyStep_ == HistoryStep::row
            ? QStringLiteral("the answer's row was not confirmed by the backend (it may be missing), and its "
                             "picture is not stored.")
            : QStringLiteral("row %1 is stored; its picture is not.").arg(historyRowId_);
    logLine(QStringLiteral("The program quit while the history was being saved (the backend did not answer "
                           "within %1 s): ")
                    .arg(std::chrono::duration<double>(kQuitGrace).count()) +
                stored,
            logger::Level::error, "savePromptHistory()", __LINE__);
}

// What was shown stays as it is; the window goes with the program.
void AnswerViewModel::endStopped() {
    logLine(QStringLiteral("The request was stopped: the program quits."), logger::Level::info,
            "sendMessage()", __LINE__);
    isReading_ = false;
    isRunning_ = false;
    emit requestFinished();
}

void AnswerViewModel::fail(const QString& error, const QString& reason) {
    logLine(QStringLiteral("Failed to send message to OpenAI API: ") + error, logger::Level::error,
            "sendMessage()", __LINE__);
    isReading_ = false;
    isRunning_ = false;
    // The error first: the content area then goes straight from the progress indicator to the error view.
    errorReason_ = reason;
    setError(error);
    setLoading(false);
    emit requestFinished();
}

// The picture never changes: a Try Again and the upload send the bytes of the first request.
const QByteArray& AnswerViewModel::jpeg() {
    if (jpeg_.isEmpty()) {
        jpeg_ = ImageEncoder::jpegData(image_);
    }
    return jpeg_;
}

// What was shown stays, with a notice after it and its scroll bar; the rest of the answer is
// not read. Returns the reason the request failed.
QString AnswerViewModel::cutForLength() {
    isAnswerCut_ = true;
    emit textAppended(AnswerFailureText::tooLongNotice());
    setScrollBarVisible(true);
    return AnswerFailureText::tooLong();
}

void AnswerViewModel::applyPiece(const QString& text) {
    setLoading(false);
    if (!text.isEmpty()) {
        resultText_.append(text);
        emit textAppended(text);
        emit resultTextChanged(resultText_);
    }
}

QCoro::Task<> AnswerViewModel::complete(std::shared_ptr<AnswerViewModel> self) {
    self->setScrollBarVisible(true);
    // The text as it is now: a Try Again during the save must not change what gets stored.
    co_await self->savePromptHistory(self->resultText_);
    self->historyStep_ = HistoryStep::none;
    self->isRunning_ = false;
    emit self->requestFinished();
}

QCoro::Task<> AnswerViewModel::savePromptHistory(QString text) {
    const std::shared_ptr<PromptHistoryWriter> history = services_.history;
    if (!history) {
        co_return;
    }
    const std::optional<QString> userId = history->currentUserId();
    if (!userId) {
        co_return;
    }
    historyStep_ = HistoryStep::row;
    const PromptHistoryWriter::SaveResult saved =
        co_await history->savePrompt(std::move(text), *userId, prompt_);
    if (saved.error) {
        logLine(QStringLiteral("Failed to save prompt entry into db: ") + *saved.error, logger::Level::error,
                "savePromptHistory()", __LINE__);
        co_return;
    }
    if (!saved.id) {
        co_return;
    }
    const QString id = *saved.id;
    logLine(QStringLiteral("Save prompt entry id: ") + id, logger::Level::debug, "savePromptHistory()",
            __LINE__);
    historyStep_ = HistoryStep::picture;
    historyRowId_ = id;
    const std::optional<QString> uploadError = co_await history->uploadImage(jpeg(), *userId, id);
    if (uploadError) {
        logLine(QStringLiteral("Failed to upload picture for entry with id:") + id +
                    QStringLiteral(" to supabase storage: ") + *uploadError,
                logger::Level::error, "savePromptHistory()", __LINE__);
    }
}

void AnswerViewModel::copy() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(resultText_);
    }
    setCopied(true);
}

void AnswerViewModel::close() {
    emit closeRequested();
}

void AnswerViewModel::setLoading(bool loading) {
    if (isLoading_ == loading) {
        return;
    }
    isLoading_ = loading;
    emit isLoadingChanged(loading);
    updateDisplayState();
}

void AnswerViewModel::setResultText(QString text) {
    if (resultText_ == text) {
        return;
    }
    resultText_ = std::move(text);
    emit textReset(resultText_);
    emit resultTextChanged(resultText_);
}

void AnswerViewModel::setError(std::optional<QString> error) {
    if (error_ == error) {
        return;
    }
    error_ = std::move(error);
    emit errorChanged();
    updateDisplayState();
}

void AnswerViewModel::setCopied(bool copied) {
    if (isCopied_ == copied) {
        return;
    }
    isCopied_ = copied;
    emit isCopiedChanged(copied);
}

void AnswerViewModel::setScrollBarVisible(bool visible) {
    if (isScrollBarVisible_ == visible) {
        return;
    }
    isScrollBarVisible_ = visible;
    emit isScrollBarVisibleChanged(visible);
}

void AnswerViewModel::updateDisplayState() {
    const AnswerDisplayState state = displayState();
    if (state != shownState_) {
        shownState_ = state;
        emit displayStateChanged(state);
    }
}

} // namespace brivane::capture
