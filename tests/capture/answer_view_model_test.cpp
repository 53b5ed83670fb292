// The answer window's state: loading, streaming, completion, failure, retry, copy and history.
#include "capture/AnswerViewModel.h"

#include "capture/AnswerFailureText.h"

#include "brivane/logger/LogManager.h"
#include "brivane/logger/Sink.h"
#include "support/EventLoopWait.h"
#include "support/FakeAnswerStream.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include <mutex>

namespace brivane::capture {
namespace {

using test::processEventsUntil;

// Every line that reaches the hub, written while the caller waits.
class RecordedLog final : public logger::Sink {
  public:
    void log(const std::string& message, logger::Level level) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(message, level);
    }
    std::vector<std::pair<std::string, logger::Level>> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    static RecordedLog& shared() {
        static const std::shared_ptr<RecordedLog> sink = [] {
            auto made = std::make_shared<RecordedLog>();
            made->setLevels({logger::kAllLevels.begin(), logger::kAllLevels.end()});
            logger::LogManager::shared().setLoggingConcurrencyMode(
                logger::LoggingConcurrencyMode::syncSerial);
            logger::LogManager::shared().add(made);
            return made;
        }();
        return *sink;
    }

  private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, logger::Level>> lines_;
};

class AnswerViewModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RecordedLog::shared().clear();
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        model = AnswerViewModel::create(picture, actions::CaptureAction::Explain(), {chat, events, history});
        QObject::connect(model.get(), &AnswerViewModel::requestFinished, [this] { ++finished; });
    }

    // No request is left waiting for its stream when the test ends.
    void TearDown() override { chat->endAll(); }

    std::shared_ptr<test::AnswerScript> script(std::size_t index = 0) { return chat->script(index); }
    bool waitFinished(int count = 1) {
        return processEventsUntil([&] { return finished >= count; });
    }
    bool waitText(const QString& text) {
        return processEventsUntil([&] { return model->resultText() == text; });
    }
    std::vector<std::string> linesContaining(const std::string& part) {
        logger::LogManager::shared().flush();
        std::vector<std::string> found;
        for (const auto& [line, level] : RecordedLog::shared().lines()) {
            if (line.find(part) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    std::shared_ptr<test::FakeAnswerStreamFactory> chat = std::make_shared<test::FakeAnswerStreamFactory>();
    std::shared_ptr<test::FakeRequestEventSink> events = std::make_shared<test::FakeRequestEventSink>();
    std::shared_ptr<test::FakePromptHistoryWriter> history =
        std::make_shared<test::FakePromptHistoryWriter>();
    std::shared_ptr<AnswerViewModel> model;
    int finished = 0;
};

TEST_F(AnswerViewModelTest, NewModelShowsTheEmptyAnswerThenLoadsAndSendsOneEvent) {
    // GIVEN a model that has not sent anything yet
    EXPECT_EQ(model->displayState(), AnswerDisplayState::answer);
    EXPECT_TRUE(model->resultText().isEmpty());

    // WHEN the content comes on screen
    model->sendMessage();

    // THEN the progress indicator shows, one event went out and the picture went as JPEG
    EXPECT_EQ(model->displayState(), AnswerDisplayState::loading);
    EXPECT_EQ(events->count, 1);
    ASSERT_TRUE(processEventsUntil([&] { return chat->requestCount() == 1; }));
    EXPECT_EQ(chat->instructions.front(), actions::CaptureAction::Explain().instruction());
    EXPECT_TRUE(chat->jpegs.front().startsWith("\xFF\xD8"));
}

TEST_F(AnswerViewModelTest, EmptyFirstPieceEndsLoadingAndLaterPiecesFillTheAnswer) {
    // GIVEN a running request
    model->sendMessage();

    // WHEN the first piece carries no text
    script()->emptyPiece();
    ASSERT_TRUE(processEventsUntil([&] { return !model->isLoading(); }));

    // THEN the empty answer area shows, and later pieces fill it
    EXPECT_EQ(model->displayState(), AnswerDisplayState::answer);
    EXPECT_TRUE(model->resultText().isEmpty());
    script()->piece(QStringLiteral("Hello"));
    EXPECT_TRUE(waitText(QStringLiteral("Hello")));
}

TEST_F(AnswerViewModelTest, ThreePiecesWithStopYieldTheWholeSentenceAndSaveIt) {
    // GIVEN a signed-in user and a request
    history->userId = QStringLiteral("9F1C2B3A-0000-4000-8000-00000000ABCD");
    model->sendMessage();

    // WHEN two halves of a sentence arrive, then an empty piece with the finish reason stop
    testing::internal::CaptureStdout();
    script()->piece(QStringLiteral("The sky is "));
    script()->piece(QStringLiteral("blue."));
    script()->emptyPiece(QStringLiteral("stop"));
    ASSERT_TRUE(waitFinished());
    const std::string out = testing::internal::GetCapturedStdout();

    // THEN the whole sentence is the answer, the finish line printed once, the scroll bars shown
    EXPECT_EQ(model->resultText(), QStringLiteral("The sky is blue."));
    EXPECT_EQ(out, "Stream finished with reason: stop.\n");
    EXPECT_TRUE(model->isScrollBarVisible());
    EXPECT_FALSE(model->isReading());
    // AND the history got the whole sentence with the user's id, then the picture under the row's id
    ASSERT_EQ(history->rows.size(), 1U);
    EXPECT_EQ(history->rows[0].result, QStringLiteral("The sky is blue."));
    EXPECT_EQ(history->rows[0].userId, *history->userId);
    EXPECT_EQ(history->rows[0].kind, actions::CaptureAction::Kind::Explain);
    ASSERT_EQ(history->uploads.size(), 1U);
    EXPECT_EQ(history->uploads[0].entryId, QStringLiteral("42"));
    EXPECT_TRUE(history->uploads[0].jpeg.startsWith("\xFF\xD8"));
    EXPECT_EQ(linesContaining("Save prompt entry id: 42").size(), 1U);
}

TEST_F(AnswerViewModelTest, AFinishReasonReachesStandardOutputAsOnePrintableLine) {
    // GIVEN a running request
    model->sendMessage();

    // WHEN the service ends it with a finish reason that carries a line of its own, terminal
    // escapes (a window title, a cleared screen), a line separator and a right-to-left override
    testing::internal::CaptureStdout();
    script()->piece(QStringLiteral("Answer."),
                    QStringLiteral(u"stop\n[Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged record"
                                   u"\u001b]0;title\u0007\u001b[2J\u2028\u202Eevil"));
    ASSERT_TRUE(waitFinished());
    const std::string out = testing::internal::GetCapturedStdout();

    // THEN one line is printed, with every control a blank and the override gone
    EXPECT_EQ(out, "Stream finished with reason: stop [Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged "
                   "record ]0;title  [2J evil.\n");
}

TEST_F(AnswerViewModelTest, OnlyTheFirstChoiceOfAResultCounts) {
    // GIVEN a running request
    model->sendMessage();

    // WHEN a result carries two choices
    script()->chunk(AnswerChunk{{AnswerChoice{QStringLiteral("first"), std::nullopt},
                                 AnswerChoice{QStringLiteral("second"), QStringLiteral("stop")}}});
    script()->end();
    ASSERT_TRUE(waitFinished());

    // THEN only the first choice's text is in the answer
    EXPECT_EQ(model->resultText(), QStringLiteral("first"));
}

TEST_F(AnswerViewModelTest, PiecesAfterTheFinishReasonAreNotApplied) {
    // GIVEN a request whose stream goes on after its finish reason
    model->sendMessage();
    script()->piece(QStringLiteral("Done"), QStringLiteral("length"));
    script()->piece(QStringLiteral(" and more"));
    script()->end();

    // WHEN the request completes
    ASSERT_TRUE(waitFinished());

    // THEN the later pieces were never read
    EXPECT_EQ(model->resultText(), QStringLiteral("Done"));
    EXPECT_EQ(script()->pending(), 2U);
}

TEST_F(AnswerViewModelTest, ResultsWithoutChoicesAreSkipped) {
    // GIVEN a running request
    model->sendMessage();

    // WHEN a result without choices comes before the text
    script()->chunk(AnswerChunk{});
    script()->piece(QStringLiteral("text"), QStringLiteral("stop"));
    ASSERT_TRUE(waitFinished());

    // THEN it adds nothing and the answer completes
    EXPECT_EQ(model->resultText(), QStringLiteral("text"));
    EXPECT_TRUE(model->isScrollBarVisible());
}

TEST_F(AnswerViewModelTest, AStreamWithoutAnyTextIsAFailureAndSavesNothing) {
    // GIVEN a signed-in user, and services that end their streams without any text:
    // no piece at all ("data: [DONE]" only), or only pieces without content
    history->userId = QStringLiteral("USER");
    const std::function<void(test::AnswerScript&)> streams[] = {
        [](test::AnswerScript& s) { s.end(); },
        [](test::AnswerScript& s) {
            s.emptyPiece();
            s.emptyPiece(QStringLiteral("stop"));
        },
    };
    int request = 0;
    for (const auto& feed : streams) {
        model->sendMessage();
        feed(*script(static_cast<std::size_t>(request)));
        // WHEN the stream ends
        ASSERT_TRUE(waitFinished(++request));
        // THEN the error view says the service returned no answer, and nothing is stored
        EXPECT_FALSE(model->isLoading());
        EXPECT_EQ(model->displayState(), AnswerDisplayState::failed);
        EXPECT_EQ(model->errorReason(), QStringLiteral("The service returned no answer."));
        EXPECT_TRUE(model->resultText().isEmpty());
        EXPECT_TRUE(history->rows.empty());
        EXPECT_TRUE(history->uploads.empty());
    }
    // AND Try Again starts a new request
    model->sendMessage();
    EXPECT_EQ(events->count, 3);
    EXPECT_TRUE(model->errorReason().isEmpty());
}

TEST_F(AnswerViewModelTest, TheFailureReasonOfTheStreamReachesTheErrorView) {
    // GIVEN a request whose stream fails with a reason for the user
    model->sendMessage();
    script()->fail(QStringLiteral("The chat service answered 429: slow down"),
                   QStringLiteral("The service is rate limiting requests (429)."));
    ASSERT_TRUE(waitFinished());
    // THEN the error view shows it, the log keeps the detail
    EXPECT_EQ(model->displayState(), AnswerDisplayState::failed);
    EXPECT_EQ(model->errorReason(), QStringLiteral("The service is rate limiting requests (429)."));
    EXPECT_EQ(linesContaining("429: slow down").size(), 1U);
}

TEST_F(AnswerViewModelTest, AnAnswerBeyondTheSizeLimitIsCutWithANoticeAndFails) {
    // GIVEN a signed-in user and a service that sends more than any answer holds
    history->userId = QStringLiteral("USER");
    QStringList shown;
    QObject::connect(model.get(), &AnswerViewModel::textAppended,
                     [&](const QString& piece) { shown << piece; });
    model->sendMessage();
    const QString mebibyte(1024 * 1024, QLatin1Char('a'));
    for (int i = 0; i < 6; ++i) {
        script()->piece(mebibyte);
    }
    // WHEN it has been read up to the limit
    ASSERT_TRUE(waitFinished());
    // THEN the text up to the limit stays on screen with a notice at its end, the rest is not
    // read, the request failed and nothing is stored
    EXPECT_EQ(model->resultText().size(), AnswerViewModel::kMaxAnswerLength);
    ASSERT_EQ(shown.size(), 5);
    EXPECT_TRUE(shown.back().contains(QStringLiteral("too long")));
    EXPECT_EQ(model->displayState(), AnswerDisplayState::answer);
    EXPECT_TRUE(model->isAnswerCut());
    EXPECT_TRUE(model->error().has_value());
    EXPECT_FALSE(model->isReading());
    EXPECT_TRUE(history->rows.empty());
    EXPECT_EQ(script()->pending(), 1U);
    // AND the cut answer can be scrolled
    EXPECT_TRUE(model->isScrollBarVisible());
}

TEST_F(AnswerViewModelTest, OnePieceBeyondTheSizeLimitShowsWhatFitsThenTheNotice) {
    // GIVEN a service that sends more than any answer holds in one piece, after a start
    QStringList shown;
    QObject::connect(model.get(), &AnswerViewModel::textAppended,
                     [&](const QString& piece) { shown << piece; });
    model->sendMessage();
    script()->piece(QStringLiteral("Start: "));
    script()->piece(QString(5 * 1024 * 1024, QLatin1Char('b')));
    // WHEN it has been read
    ASSERT_TRUE(waitFinished());
    // THEN the answer is filled up to the limit, then the notice follows
    EXPECT_EQ(model->resultText().size(), AnswerViewModel::kMaxAnswerLength);
    EXPECT_TRUE(model->resultText().startsWith(QStringLiteral("Start: bbb")));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1].size(), AnswerViewModel::kMaxAnswerLength - 7);
    EXPECT_TRUE(shown.back().contains(QStringLiteral("too long")));
    EXPECT_TRUE(model->isAnswerCut());
    EXPECT_EQ(model->displayState(), AnswerDisplayState::answer);
}

TEST_F(AnswerViewModelTest, ControlCharactersAreLeftOutOfTheShownAndCopiedAnswer) {
    // GIVEN pieces with a bell, an escape sequence, carriage returns, a C1 control and DEL
    QString shown;
    QObject::connect(model.get(), &AnswerViewModel::textAppended,
                     [&](const QString& piece) { shown += piece; });
    model->sendMessage();
    script()->piece(QStringLiteral("a\x07"
                                   "b \x1b[31mred\x1b[0m\r\n"));
    script()->piece(QStringLiteral("\tcode\u0085\x7f end\x00!"), QStringLiteral("stop"));
    ASSERT_TRUE(waitFinished());
    // WHEN the answer is shown and copied
    model->copy();
    // THEN only tab and line feed are kept of the control characters, in both
    const QString expected = QStringLiteral("ab [31mred[0m\n\tcode end!");
    EXPECT_EQ(model->resultText(), expected);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST_F(AnswerViewModelTest, AnAnswerTheServiceStopsForItsSizeIsCutTheSameWay) {
    // GIVEN a signed-in user and an answer whose stream passes the service's byte limit
    history->userId = QStringLiteral("USER");
    QStringList shown;
    QObject::connect(model.get(), &AnswerViewModel::textAppended,
                     [&](const QString& piece) { shown << piece; });
    model->sendMessage();
    script()->piece(QStringLiteral("The first part."));
    script()->stopForLength(QStringLiteral("The chat service sent more than 32 MiB for one answer"));
    ASSERT_TRUE(waitFinished());
    // THEN the text stays on screen with the notice and a scroll bar, the reason says it was cut,
    // and nothing is stored
    EXPECT_EQ(model->resultText(), QStringLiteral("The first part."));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.back().contains(QStringLiteral("too long")));
    EXPECT_EQ(model->displayState(), AnswerDisplayState::answer);
    EXPECT_TRUE(model->isAnswerCut());
    EXPECT_TRUE(model->isScrollBarVisible());
    EXPECT_EQ(model->errorReason(), AnswerFailureText::tooLong());
    EXPECT_TRUE(history->rows.empty());

    // AND a stream stopped for its size before any text is a plain failure
    model->sendMessage();
    ASSERT_TRUE(processEventsUntil([&] { return chat->requestCount() == 2; }));
    chat->script(1)->stopForLength(QStringLiteral("The chat service sent more than 32 MiB for one answer"));
    ASSERT_TRUE(processEventsUntil([&] { return model->displayState() == AnswerDisplayState::failed; }));
    EXPECT_FALSE(model->isAnswerCut());
    EXPECT_EQ(model->errorReason(), QStringLiteral("The service sent too much."));
}

TEST_F(AnswerViewModelTest, TryAgainIsIgnoredWhileLoadingAndWhileStreaming) {
    // GIVEN a request still waiting for its first piece
    model->sendMessage();
    ASSERT_TRUE(processEventsUntil([&] { return chat->requestCount() == 1; }));

    // WHEN Try Again is pressed while loading
    model->sendMessage();

    // THEN nothing changes and no second event is sent
    EXPECT_EQ(events->count, 1);
    EXPECT_TRUE(model->isLoading());

    // WHEN text is streaming in and Try Again is pressed again
    script()->piece(QStringLiteral("partial"));
    ASSERT_TRUE(waitText(QStringLiteral("partial")));
    model->sendMessage();
    test::processEventsFor(std::chrono::milliseconds(20));

    // THEN the text stays, no event and no second request went out
    EXPECT_EQ(model->resultText(), QStringLiteral("partial"));
    EXPECT_EQ(events->count, 1);
    EXPECT_EQ(chat->requestCount(), 1U);
    script()->end();
    ASSERT_TRUE(waitFinished());
}

TEST_F(AnswerViewModelTest, TryAgainAfterCompletionResetsTheView) {
    // GIVEN a completed and copied answer
    model->sendMessage();
    script()->piece(QStringLiteral("answer"), QStringLiteral("stop"));
    ASSERT_TRUE(waitFinished());
    model->copy();
    ASSERT_TRUE(model->isCopied());

    // WHEN Try Again is pressed
    model->sendMessage();

    // THEN the text is cleared, the progress indicator shows, scroll bars hide, the copy symbol is back
    EXPECT_TRUE(model->resultText().isEmpty());
    EXPECT_EQ(model->displayState(), AnswerDisplayState::loading);
    EXPECT_FALSE(model->isScrollBarVisible());
    EXPECT_FALSE(model->isCopied());
    EXPECT_EQ(events->count, 2);
    ASSERT_TRUE(processEventsUntil([&] { return chat->requestCount() == 2; }));
}

TEST_F(AnswerViewModelTest, CopyPutsTheTextAsItIsNow) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("something else"));

    // GIVEN a request that is loading
    model->sendMessage();

    // WHEN Copy is pressed
    model->copy();

    // THEN the empty text is on the clipboard and the check mark shows
    EXPECT_TRUE(clipboard->text().isEmpty());
    EXPECT_TRUE(model->isCopied());

    // WHEN Copy is pressed while text streams in
    script()->piece(QStringLiteral("so far"));
    ASSERT_TRUE(waitText(QStringLiteral("so far")));
    model->copy();

    // THEN the text so far is on the clipboard
    EXPECT_EQ(clipboard->text(), QStringLiteral("so far"));
    script()->end();
    ASSERT_TRUE(waitFinished());
}

TEST_F(AnswerViewModelTest, StreamErrorShowsTheErrorViewAndRetryClearsIt) {
    // GIVEN a signed-in user and a stream that fails after some text
    history->userId = QStringLiteral("USER");
    model->sendMessage();
    script()->piece(QStringLiteral("half"));
    script()->fail(QStringLiteral("The network connection was lost."));

    // WHEN the failure arrives
    ASSERT_TRUE(waitFinished());

    // THEN the error view shows, the text is kept for Copy, nothing is saved and the failure is logged
    EXPECT_EQ(model->displayState(), AnswerDisplayState::failed);
    EXPECT_EQ(model->resultText(), QStringLiteral("half"));
    EXPECT_TRUE(history->rows.empty());
    const auto lines =
        linesContaining("Failed to send message to OpenAI API: The network connection was lost.");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("sendMessage()"), std::string::npos);

    // WHEN Try Again is pressed in the error view
    model->sendMessage();

    // THEN a new request starts and the error view is gone
    EXPECT_EQ(model->displayState(), AnswerDisplayState::loading);
    EXPECT_FALSE(model->error().has_value());
    EXPECT_EQ(events->count, 2);
    script(1)->piece(QStringLiteral("whole"), QStringLiteral("stop"));
    ASSERT_TRUE(waitFinished(2));
    EXPECT_EQ(model->displayState(), AnswerDisplayState::answer);
    EXPECT_EQ(model->resultText(), QStringLiteral("whole"));
}

struct HistoryCase {
    const char* name;
    bool signedIn;
    std::optional<QString> savedId;
    std::optional<QString> saveError;
    std::optional<QString> uploadError;
    std::size_t rows;
    std::size_t uploads;
    std::vector<std::string> logged;   // every line that must appear
    std::vector<std::string> unlogged; // parts that must not appear
};

void PrintTo(const HistoryCase& c, std::ostream* out) {
    *out << c.name;
}

class AnswerHistoryTest : public AnswerViewModelTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(AnswerHistoryTest, CompletionStoresTheAnswerAsTheUserAndBackendAllow) {
    const HistoryCase& c = GetParam();
    // GIVEN the user and the backend's outcomes of the case
    if (c.signedIn) {
        history->userId = QStringLiteral("USER-1");
    }
    history->saveResult = {c.savedId, c.saveError};
    history->uploadError = c.uploadError;

    // WHEN an answer completes
    model->sendMessage();
    script()->piece(QStringLiteral("answer"), QStringLiteral("stop"));
    ASSERT_TRUE(waitFinished());

    // THEN rows, uploads and log lines are as expected, and the answer stays on screen
    EXPECT_EQ(history->rows.size(), c.rows);
    EXPECT_EQ(history->uploads.size(), c.uploads);
    for (const std::string& line : c.logged) {
        EXPECT_EQ(linesContaining(line).size(), 1U) << line;
    }
    for (const std::string& part : c.unlogged) {
        EXPECT_TRUE(linesContaining(part).empty()) << part;
    }
    EXPECT_EQ(model->displayState(), AnswerDisplayState::answer);
    EXPECT_EQ(model->resultText(), QStringLiteral("answer"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerHistoryTest,
    ::testing::Values(HistoryCase{"SignedOut",
                                  false,
                                  QStringLiteral("42"),
                                  std::nullopt,
                                  std::nullopt,
                                  0,
                                  0,
                                  {},
                                  {"prompt entry", "upload"}},
                      HistoryCase{"SavedAndUploaded",
                                  true,
                                  QStringLiteral("42"),
                                  std::nullopt,
                                  std::nullopt,
                                  1,
                                  1,
                                  {"savePromptHistory() - line "},
                                  {"Failed"}},
                      HistoryCase{"NoIdNoUpload",
                                  true,
                                  std::nullopt,
                                  std::nullopt,
                                  std::nullopt,
                                  1,
                                  0,
                                  {},
                                  {"prompt entry", "upload"}},
                      HistoryCase{"SaveFails",
                                  true,
                                  std::nullopt,
                                  QStringLiteral("row-level security"),
                                  std::nullopt,
                                  1,
                                  0,
                                  {"Failed to save prompt entry into db: row-level security"},
                                  {"upload"}},
                      HistoryCase{
                          "UploadFails",
                          true,
                          QStringLiteral("42"),
                          std::nullopt,
                          QStringLiteral("Duplicate"),
                          1,
                          1,
                          {"Save prompt entry id: 42",
                           "Failed to upload picture for entry with id:42 to supabase storage: Duplicate"},
                          {"id: 42 to"}}),
    [](const ::testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.name); });

TEST_F(AnswerViewModelTest, ClosedWindowsRequestStillSavesItsHistory) {
    // GIVEN a signed-in user and a request whose window (the model's only owner) goes away mid-stream
    history->userId = QStringLiteral("USER-1");
    model->sendMessage();
    script()->piece(QStringLiteral("kept "));
    ASSERT_TRUE(waitText(QStringLiteral("kept ")));
    std::weak_ptr<AnswerViewModel> alive = model;
    model.reset();
    ASSERT_FALSE(alive.expired());

    // WHEN the stream completes afterwards
    script()->piece(QStringLiteral("answer"), QStringLiteral("stop"));
    ASSERT_TRUE(processEventsUntil([&] { return !history->uploads.empty(); }));

    // THEN the whole answer is stored and the model is released once the request is over
    ASSERT_EQ(history->rows.size(), 1U);
    EXPECT_EQ(history->rows[0].result, QStringLiteral("kept answer"));
    EXPECT_TRUE(processEventsUntil([&] { return alive.expired(); }));
}

// Where a request stands when the program quits.
struct QuitCase {
    const char* name;
    int piecesBefore; // pieces applied before the quit
};

class QuitDuringRequestTest : public AnswerViewModelTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitDuringRequestTest, QuittingEndsTheRequestAndLeavesNothingBehind) {
    // GIVEN a request whose stream never ends, its window gone so that only the request holds it
    model->sendMessage();
    for (int n = 0; n < GetParam().piecesBefore; ++n) {
        script()->piece(QStringLiteral("piece "));
    }
    ASSERT_TRUE(processEventsUntil([&] { return script()->hasWaitingReader() && script()->pending() == 0; }));
    std::weak_ptr<AnswerViewModel> running = model;
    model.reset();

    // WHEN the program quits
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();

    // THEN by the time the event loop has ended the request is over: nothing waits for the stream,
    // and the request, which held the model, is gone
    EXPECT_FALSE(script()->hasWaitingReader());
    EXPECT_TRUE(running.expired());
    // AND it went as a stopped request, not as a finished answer: nothing stored
    EXPECT_TRUE(history->rows.empty());
}

INSTANTIATE_TEST_SUITE_P(States, QuitDuringRequestTest,
                         ::testing::Values(QuitCase{"Loading", 0}, QuitCase{"Streaming", 2}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) {
                             return std::string(info.param.name);
                         });

// Where the history save of a finished answer stands when the program quits.
struct UnfinishedSaveCase {
    const char* name;
    test::FakePromptHistoryWriter::Hold hold; // the step the slow backend has not answered
    const char* said;                         // what the log line says of it
};

class QuitDuringHistorySaveTest : public AnswerViewModelTest,
                                  public ::testing::WithParamInterface<UnfinishedSaveCase> {};

TEST_P(QuitDuringHistorySaveTest, OneLogLineSaysWhatWasStoredAndWhatWasNot) {
    // GIVEN a signed-in user's finished answer whose history save waits for a slow backend
    history->userId = QStringLiteral("USER-1");
    history->hold = GetParam().hold;
    model->sendMessage();
    script()->piece(QStringLiteral("The answer."), QStringLiteral("stop"));
    ASSERT_TRUE(processEventsUntil([&] { return history->isHolding(); }));

    // WHEN the program quits and the backend does not answer within the quit's grace
    testing::internal::CaptureStdout();
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    testing::internal::GetCapturedStdout();

    // THEN one error line says that the save was cut short, what of it is stored and what is not
    const std::vector<std::string> lines = linesContaining("quit while the history was being saved");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find(GetParam().said), std::string::npos) << lines[0];
    EXPECT_EQ(finished, 0);

    // (the backend answers after all, so that nothing is left suspended behind the test)
    history->release();
    ASSERT_TRUE(waitFinished());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, QuitDuringHistorySaveTest,
    ::testing::Values(
        UnfinishedSaveCase{"RowNotConfirmed", test::FakePromptHistoryWriter::Hold::row,
                           "the answer's row was not confirmed by the backend (it may be missing), and its "
                           "picture is not stored."},
        UnfinishedSaveCase{"PictureNotUploaded", test::FakePromptHistoryWriter::Hold::upload,
                           "row 42 is stored; its picture is not."}),
    [](const ::testing::TestParamInfo<UnfinishedSaveCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace brivane::capture
