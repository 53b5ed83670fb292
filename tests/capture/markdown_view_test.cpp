#include "capture/MarkdownView.h"

#include <vector>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <gtest/gtest.h>

#include "capture/MarkdownRenderer.h"
#include "support/EventLoopWait.h"
#include "support/WidgetMouse.h"

using brivane::capture::MarkdownRenderer;
using brivane::capture::MarkdownView;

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
    const QPoint onLink = view.cursorRect(cursor).center();
    brivane::test::WidgetMouse::click(view.viewport(), onLink);
    // THEN its address goes to the browser and the view keeps its text
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://example.com/page")));
    EXPECT_EQ(view.document()->toPlainText(), before);

    // WHEN a file link is activated THEN nothing opens
    emit view.anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(opened.size(), 1U);
    EXPECT_EQ(view.document()->toPlainText(), before);
}

TEST(MarkdownViewTest, IsReadOnlyWithTheBaseFont) {
    // GIVEN a view WHEN it shows text THEN the text cannot be edited and uses 16 points
    MarkdownView view;
    view.showMarkdown(QStringLiteral("hello"));
    EXPECT_TRUE(view.isReadOnly());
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
    EXPECT_TRUE(view.viewport()->rect().contains(view.cursorRect(end).center()));
}
