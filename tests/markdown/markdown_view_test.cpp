#include "markdown/MarkdownView.h"

#include <vector>

#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <gtest/gtest.h>

#include "markdown/MarkdownPage.h"
#include "markdown/MarkdownRenderer.h"
#include "support/EventLoopWait.h"
#include "support/WidgetMouse.h"

using brivane::markdown::MarkdownPage;
using brivane::markdown::MarkdownRenderer;
using brivane::markdown::MarkdownView;

TEST(MarkdownViewTest, OnlyWebAndMailLinksLeaveTheView) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/a?b=1", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:me@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://example.com/f", false},
        {"notes.md", false},
        {"/etc/hosts", false},
        {"http://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // GIVEN a link address WHEN asked THEN only web and mail addresses open
        EXPECT_EQ(MarkdownView::isOpenableLink(QUrl(QString::fromUtf8(c.url))), c.opens) << c.url;
    }
}

TEST(MarkdownViewTest, ClickingALinkOpensItInTheBrowserAndNeverNavigatesTheView) {
    MarkdownView view;
    std::vector<QUrl> opened;
    view.setLinkOpener([&](const QUrl& url) { opened.push_back(url); });
    view.resize(400, 300);
    view.showMarkdown(
        QStringLiteral("[a long link text here](https://example.com/page) and [local](file:///etc/passwd)"));
    view.show();
    ASSERT_TRUE(brivane::test::processEventsUntil(
        [&] { return view.windowHandle() != nullptr && view.windowHandle()->isExposed(); }));
    const QString before = view.document()->toPlainText();

    // GIVEN the rendered web link WHEN it is clicked
    QTextCursor cursor(view.document());
    cursor.setPosition(5);
    MarkdownPage* page = view.page(0);
    const QPoint onLink = page->cursorRect(cursor).center();
    brivane::test::WidgetMouse::click(page->viewport(), onLink);
    // THEN its address goes to the browser and the view keeps its text
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://example.com/page")));
    EXPECT_EQ(view.document()->toPlainText(), before);

    // WHEN a file link is activated THEN nothing opens
    emit page->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(opened.size(), 1U);
    EXPECT_EQ(view.document()->toPlainText(), before);
}

TEST(MarkdownViewTest, IsReadOnlyWithTheBaseFont) {
    // GIVEN a view WHEN it shows text THEN the text cannot be edited and uses 16 points
    MarkdownView view;
    view.showMarkdown(QStringLiteral("hello"));
    EXPECT_TRUE(view.page(0)->isReadOnly());
    EXPECT_DOUBLE_EQ(view.document()->defaultFont().pointSizeF(), MarkdownRenderer::kBasePointSize);
    EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("hello"));
}

TEST(MarkdownViewTest, ReportsItsGrowingContentHeight) {
    MarkdownView view;
    view.resize(380, 200);
    std::vector<int> heights;
    QObject::connect(&view, &MarkdownView::contentHeightChanged,
                     [&](int height) { heights.push_back(height); });
    // GIVEN a streamed answer WHEN lines arrive
    view.appendMarkdown(QStringLiteral("First line.\n\n"));
    view.flushMarkdown();
    const int oneLine = view.contentHeight();
    for (int i = 0; i < 10; ++i) {
        view.appendMarkdown(QStringLiteral("Another paragraph %1.\n\n").arg(i));
    }
    view.flushMarkdown();
    // THEN the content height grows and every change is reported with the new height
    EXPECT_GT(oneLine, 0);
    EXPECT_GT(view.contentHeight(), oneLine * 5);
    ASSERT_GE(heights.size(), 2U);
    EXPECT_EQ(heights.back(), view.contentHeight());
}

TEST(MarkdownViewTest, KeepsTheNewestTextInViewWhileStreaming) {
    MarkdownView view;
    view.resize(300, 150);
    view.show();
    ASSERT_TRUE(brivane::test::processEventsUntil(
        [&] { return view.windowHandle() != nullptr && view.windowHandle()->isExposed(); }));
    // GIVEN more text than fits WHEN it streams in
    for (int i = 0; i < 40; ++i) {
        view.appendMarkdown(QStringLiteral("- item number %1\n").arg(i));
        view.flushMarkdown();
        // THEN after every update the view is scrolled to the end
        EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum()) << i;
    }
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    // AND the last line is visible
    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    MarkdownPage* page = view.page(0);
    const QPoint endPoint = page->viewport()->mapTo(view.viewport(), page->cursorRect(end).center());
    EXPECT_TRUE(view.viewport()->rect().contains(endPoint));
}

TEST(MarkdownViewTest, AVeryLongTableIsShownOnPagesOneBelowTheOther) {
    MarkdownView view;
    std::vector<QUrl> opened;
    view.setLinkOpener([&](const QUrl& url) { opened.push_back(url); });
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(brivane::test::processEventsUntil(
        [&] { return view.windowHandle() != nullptr && view.windowHandle()->isExposed(); }));
    // GIVEN an answer that is one very long table and a link after it
    QString text = QStringLiteral("| name | value |\n|---|---|\n");
    for (int row = 1; text.size() < 3 * MarkdownRenderer::kPageChars; ++row) {
        text += QStringLiteral("| row %1 | %2 |\n").arg(row).arg(row * 7);
    }
    text += QStringLiteral("\n[the end](https://example.com/end)\n");
    // WHEN it streams in
    for (qsizetype at = 0; at < text.size(); at += 4096) {
        view.appendMarkdown(QStringView(text).mid(at, 4096));
        view.flushMarkdown();
    }
    // THEN it is shown on several pages as wide as the view (but its margins), one right below
    // the other (over the block that joins them), the content height is theirs together and
    // the end stays in view
    ASSERT_GT(view.pageCount(), 2);
    int height = MarkdownView::kMargin;
    for (int index = 0; index < view.pageCount(); ++index) {
        const MarkdownPage* page = view.page(index);
        EXPECT_EQ(page->seamHeight() > 0, index > 0) << index;
        height -= page->seamHeight();
        EXPECT_EQ(page->y(), height) << index;
        EXPECT_EQ(page->width(), view.viewport()->width() - 2 * MarkdownView::kMargin) << index;
        EXPECT_DOUBLE_EQ(page->document()->documentMargin(), 0) << index;
        height += page->height();
    }
    EXPECT_EQ(view.contentHeight(), height + MarkdownView::kMargin);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    EXPECT_EQ(view.markdown(), text);

    // AND the link on the last page opens when clicked
    MarkdownPage* last = view.page(view.pageCount() - 1);
    QTextCursor cursor(last->document());
    cursor.setPosition(last->document()->find(QStringLiteral("the end")).selectionStart() + 2);
    const QPoint onLink = last->cursorRect(cursor).center();
    ASSERT_TRUE(view.viewport()->rect().contains(last->viewport()->mapTo(view.viewport(), onLink)));
    brivane::test::WidgetMouse::click(last->viewport(), onLink);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://example.com/end")));

    // AND a new answer goes back to one page
    view.showMarkdown(QStringLiteral("short"));
    EXPECT_EQ(view.pageCount(), 1);
    EXPECT_EQ(view.contentHeight(), view.page(0)->height() + 2 * MarkdownView::kMargin);
}

TEST(MarkdownViewTest, TheWindowShowsThroughAroundTheText) {
    // GIVEN a view over a red window
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);
    window.resize(300, 200);
    auto* view = new MarkdownView(&window);
    view->setGeometry(0, 0, 300, 200);
    // WHEN it shows a short answer
    view->showMarkdown(QStringLiteral("Short answer."));
    window.show();
    ASSERT_TRUE(brivane::test::processEventsUntil(
        [&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); }));
    // THEN the window shows through the margin and below the text
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(150, 190)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(290, 10)), QColor(Qt::red));
}
