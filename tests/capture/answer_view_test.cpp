// The answer view: what it shows per state and what its buttons and text block report.
#include "capture/AnswerView.h"

#include "capture/AnswerViewModel.h"
#include "markdown/MarkdownRenderer.h"
#include "markdown/MarkdownView.h"
#include "support/EventLoopWait.h"
#include "support/FakeAnswerStream.h"
#include "ui/GlowModel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace brivane::capture {
namespace {

using markdown::MarkdownRenderer;
using test::processEventsUntil;

class AnswerViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        model = AnswerViewModel::create(picture, actions::CaptureAction::Answer(), {chat, events, history});
        window.resize(400, 150);
        glowModel = new ui::GlowModel(&window);
        view = new AnswerView(model, &window, glowModel, &window);
        QObject::connect(view, &AnswerView::textAreaResized,
                         [this](const QRect& frame) { reported.push_back(frame); });
        QObject::connect(view, &AnswerView::windowCloseRequested,
                         [this](QWidget* closing) { closed.push_back(closing); });
        view->resize(window.size());
    }

    // No request is left waiting for its stream when the test ends.
    void TearDown() override { chat->endAll(); }

    std::shared_ptr<test::FakeAnswerStreamFactory> chat = std::make_shared<test::FakeAnswerStreamFactory>();
    std::shared_ptr<test::FakeRequestEventSink> events = std::make_shared<test::FakeRequestEventSink>();
    std::shared_ptr<test::FakePromptHistoryWriter> history =
        std::make_shared<test::FakePromptHistoryWriter>();
    std::shared_ptr<AnswerViewModel> model;
    QWidget window;
    ui::GlowModel* glowModel = nullptr;
    AnswerView* view = nullptr;
    std::vector<QRect> reported;
    std::vector<QWidget*> closed;
};

TEST_F(AnswerViewTest, ShowsTheEmptyAnswerUntilOnScreenThenTheProgressIndicator) {
    // GIVEN a view that is not on screen yet
    EXPECT_EQ(view->shownState(), AnswerDisplayState::answer);
    EXPECT_EQ(events->count, 0);

    // WHEN its window shows
    window.show();

    // THEN it sends one request with one event and shows the progress indicator
    EXPECT_EQ(view->shownState(), AnswerDisplayState::loading);
    EXPECT_EQ(events->count, 1);
    window.hide();
    window.show();
    EXPECT_EQ(events->count, 1);
}

TEST_F(AnswerViewTest, ErrorViewsTryAgainStartsANewRequest) {
    // GIVEN a request that failed
    window.show();
    chat->script(0)->fail(QStringLiteral("offline"));
    ASSERT_TRUE(processEventsUntil([&] { return view->shownState() == AnswerDisplayState::failed; }));
    // AND the error view asks for room to show itself whole
    ASSERT_FALSE(reported.empty());
    EXPECT_GE(reported.back().height(), 100);

    // WHEN the error view's Try Again is pressed
    view->errorTryAgainButton()->click();

    // THEN the progress indicator is back and a second request went out
    EXPECT_EQ(view->shownState(), AnswerDisplayState::loading);
    EXPECT_EQ(events->count, 2);
    EXPECT_TRUE(processEventsUntil([&] { return chat->requestCount() == 2; }));
}

TEST_F(AnswerViewTest, ErrorViewSaysWhyTheRequestFailed) {
    // GIVEN a request refused for its key
    window.show();
    chat->script(0)->fail(QStringLiteral("The chat service answered 401: Incorrect API key provided."),
                          QStringLiteral("The service refused the API key (401)."));
    ASSERT_TRUE(processEventsUntil([&] { return view->shownState() == AnswerDisplayState::failed; }));
    // THEN the error view shows the reason under its fixed text, as plain text, and its Try Again stays
    EXPECT_TRUE(view->errorReasonLabel()->isVisible());
    EXPECT_EQ(view->errorReasonLabel()->text(), QStringLiteral("The service refused the API key (401)."));
    EXPECT_EQ(view->errorReasonLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view->errorTryAgainButton()->isVisible());

    // WHEN the next request fails without a known reason THEN no stale reason is left
    view->errorTryAgainButton()->click();
    chat->script(1)->fail(QStringLiteral("offline"));
    ASSERT_TRUE(processEventsUntil([&] { return view->shownState() == AnswerDisplayState::failed; }));
    EXPECT_FALSE(view->errorReasonLabel()->isVisible());
}

TEST_F(AnswerViewTest, BottomBarButtonsReachTheModel) {
    // GIVEN a completed answer
    window.show();
    chat->script(0)->piece(QStringLiteral("42"), QStringLiteral("stop"));
    ASSERT_TRUE(processEventsUntil([&] { return model->isScrollBarVisible(); }));

    ASSERT_FALSE(view->showsCheckMark());

    // WHEN Copy is pressed
    view->copyButton()->click();

    // THEN the check mark replaces the copy symbol
    EXPECT_TRUE(model->isCopied());
    EXPECT_TRUE(view->showsCheckMark());

    // WHEN Try Again is pressed
    view->tryAgainButton()->click();

    // THEN a new request starts with the copy symbol back
    EXPECT_FALSE(model->isCopied());
    EXPECT_FALSE(view->showsCheckMark());
    EXPECT_EQ(view->shownState(), AnswerDisplayState::loading);
    EXPECT_EQ(events->count, 2);
}

TEST_F(AnswerViewTest, TextBlockReportsItsSizeChangesButNotItsFirstLayout) {
    // GIVEN a view on screen whose text block has been laid out once
    window.show();
    test::processEventsFor(std::chrono::milliseconds(10));
    reported.clear();

    // WHEN a long answer streams in
    chat->script(0)->piece(
        QStringLiteral("# Title\n\nFirst paragraph.\n\nSecond paragraph.\n\n- one\n- two\n"));
    ASSERT_TRUE(processEventsUntil([&] { return !reported.empty(); }));

    // THEN the reported frame is the text block's, in window coordinates, and grows with the text
    const QRect frame = reported.back();
    EXPECT_GT(frame.height(), 40);
    EXPECT_GT(frame.y(), 0);
    const int before = frame.height();
    chat->script(0)->piece(QStringLiteral("\n\nA third paragraph.\n\nAnd a fourth one."),
                           QStringLiteral("stop"));
    ASSERT_TRUE(processEventsUntil([&] { return reported.back().height() > before; }));
}

TEST_F(AnswerViewTest, AVeryLongAnswerGoesOnOnPagesAndIsSavedWhole) {
    // GIVEN a signed-in user, a view on screen and an answer that is mostly one very long table
    history->userId = QStringLiteral("9F1C2B3A-0000-4000-8000-00000000ABCD");
    window.show();
    QString text = QStringLiteral("Here are the values:\n\n| n | square |\n|---|---|\n");
    for (int n = 1; text.size() < 3 * MarkdownRenderer::kPageChars; ++n) {
        text += QStringLiteral("| %1 | %2 |\n").arg(n).arg(n * n);
    }
    text += QStringLiteral("\nThat is all.");

    // WHEN it streams in, in pieces as the service sends them
    for (qsizetype at = 0; at < text.size(); at += 700) {
        chat->script(0)->piece(text.mid(at, 700));
    }
    chat->script(0)->piece(QString(), QStringLiteral("stop"));
    ASSERT_TRUE(processEventsUntil([&] { return model->isScrollBarVisible(); }));
    view->markdownView()->flushMarkdown();

    // THEN it is shown on several pages, whole, and saved whole
    MarkdownView* answer = view->markdownView();
    EXPECT_GT(answer->pageCount(), 2);
    EXPECT_EQ(answer->markdown(), text);
    EXPECT_EQ(model->resultText(), text);
    ASSERT_TRUE(processEventsUntil([&] { return history->rows.size() == 1U; }));
    EXPECT_EQ(history->rows[0].result, text);
    // AND the text block reported the height of all pages together
    ASSERT_TRUE(processEventsUntil(
        [&] { return !reported.empty() && reported.back().height() == answer->contentHeight(); }));

    // WHEN the answer is asked for again THEN the new one starts on one page
    view->tryAgainButton()->click();
    EXPECT_EQ(answer->pageCount(), 1);
}

TEST_F(AnswerViewTest, CloseStopsTheGlowAndHandsTheWindowOn) {
    // GIVEN a view on screen with its glow running
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return glowModel->thinLineTimer() != nullptr; }));

    // WHEN the close button is pressed
    view->closeButton()->click();

    // THEN the glow's timers are stopped and the window goes to the close action
    EXPECT_EQ(glowModel->thinLineTimer(), nullptr);
    EXPECT_EQ(glowModel->blurredLineTimer(), nullptr);
    EXPECT_EQ(closed, std::vector<QWidget*>{&window});
}

} // namespace
} // namespace brivane::capture
