#include "markdown/MarkdownView.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QWindow>

#include <gtest/gtest.h>

#include "BlockPlacement.h"
#include "markdown/MarkdownPage.h"
#include "markdown/MarkdownRenderer.h"
#include "support/EventLoopWait.h"
#include "support/WidgetMouse.h"

using brivane::markdown::MarkdownPage;
using brivane::markdown::MarkdownRenderer;
using brivane::markdown::MarkdownView;
using brivane::test::place;
using brivane::test::Placed;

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

TEST(MarkdownViewTest, SwitchingTheScrollBarOnAtTheEndLaysNothingOutAgain) {
    // GIVEN a view without its scroll bar, as while an answer streams, that has shown a long
    // answer on several pages
    MarkdownView view;
    view.resize(400, 300);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.show();
    ASSERT_TRUE(brivane::test::processEventsUntil(
        [&] { return view.windowHandle() != nullptr && view.windowHandle()->isExposed(); }));
    QString text;
    for (int n = 1; text.size() < 3 * MarkdownRenderer::kPageChars; ++n) {
        text += QStringLiteral(
                    "Paragraph %1 of a long answer, with words enough to wrap its line at least once.\n\n")
                    .arg(n);
    }
    for (qsizetype at = 0; at < text.size(); at += 4096) {
        view.appendMarkdown(QStringView(text).mid(at, 4096));
        view.flushMarkdown();
    }
    ASSERT_GT(view.pageCount(), 2);
    const int height = view.contentHeight();
    std::vector<int> widths;
    int relayouts = 0;
    for (int index = 0; index < view.pageCount(); ++index) {
        widths.push_back(view.page(index)->width());
        QObject::connect(view.page(index)->document()->documentLayout(),
                         &QAbstractTextDocumentLayout::documentSizeChanged, [&relayouts] { ++relayouts; });
    }
    // WHEN the answer is complete and the scroll bar is switched on
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return view.verticalScrollBar()->isVisible(); }));
    QCoreApplication::processEvents();
    // THEN no page is laid out again: every page keeps its width, the text its height, and the
    // text stays clear of the bar
    EXPECT_EQ(relayouts, 0);
    for (int index = 0; index < view.pageCount(); ++index) {
        EXPECT_EQ(view.page(index)->width(), widths[static_cast<size_t>(index)]) << index;
        EXPECT_EQ(view.page(index)->width(), view.textWidth()) << index;
    }
    EXPECT_EQ(view.contentHeight(), height);
    EXPECT_LE(view.page(0)->geometry().right(), view.viewport()->width());
    // AND the bar still scrolls the whole answer, its end in view
    EXPECT_EQ(view.verticalScrollBar()->maximum(), height - view.viewport()->height());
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
    // the other, each after the first beginning with the seam that joins it to the one before,
    // the content height is theirs together and the end stays in view
    ASSERT_GT(view.pageCount(), 2);
    qreal height = MarkdownView::kMargin;
    for (int index = 0; index < view.pageCount(); ++index) {
        const MarkdownPage* page = view.page(index);
        const QTextBlockFormat first = page->document()->begin().blockFormat();
        EXPECT_EQ(first.hasProperty(MarkdownRenderer::kPageSeamProperty), index > 0) << index;
        EXPECT_EQ(page->y(), qRound(height)) << index;
        EXPECT_EQ(page->width(), view.textWidth()) << index;
        EXPECT_LE(page->geometry().right(), view.viewport()->width()) << index;
        EXPECT_DOUBLE_EQ(page->document()->documentMargin(), 0) << index;
        height += page->document()->size().height();
    }
    EXPECT_EQ(view.contentHeight(), static_cast<int>(std::ceil(height)) + MarkdownView::kMargin);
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

namespace {

std::vector<Placed> placedInView(const MarkdownView& view) {
    std::vector<Placed> placed;
    for (int index = 0; index < view.pageCount(); ++index) {
        const MarkdownPage* page = view.page(index);
        place(*page->document(), page->y(), placed);
    }
    return placed;
}

} // namespace

TEST(MarkdownViewTest, PagesKeepTheSpacingOfOneDocumentAtEverySeam) {
    // Two blocks of each kind, with a paragraph before and after: on pages that every settled
    // block fills, each kind of block begins a page and ends one (but a table: the block after it
    // stays on its page).
    const std::pair<const char*, const char*> cases[] = {
        {"paragraphs", "one paragraph\n\nanother paragraph\n\nand a third\n"},
        {"list", "- one\n- two\n\n- loose three\n"},
        {"numbered list", "1. one\n2. two\n"},
        {"numbered list from five", "5. five\n6. six\n"},
        {"quote", "> quoted line\n> and more\n\n> another quote\n"},
        {"html", "<div>\nsome html\n</div>\n\n<p>more</p>\n"},
        {"code", "```\ncode line\n\nmore code\n```\n\n```py\nx = 1\n```\n"},
        {"indented code", "    indented code\n    more\n"},
        {"headings", "# Title\n\n## Part\n\n### Small\n\nSetext\n===\n"},
        {"rule", "---\n\n***\n"},
        {"table", "| a | b |\n|---|---|\n| 1 | 2 |\n\n| c |\n|---|\n| 3 |\n"},
        {"table then heading", "| a | b |\n|---|---|\n| 1 | 2 |\n\n# After a table\n"},
        // (Qt lays an empty block right after a table out beside it, with no height)
        {"table then code that opens with an empty line",
         "| a | b |\n|---|---|\n| 1 | 2 |\n\n```\n\nafter an empty line\n```\n"},
        {"table then an empty item", "| a | b |\n|---|---|\n| 1 | 2 |\n\n-\n- item\n"},
        {"code then heading", "```\ncode\n```\n# Heading right after\n## And another\nline\n"},
        {"quote then list", "> quoted\n\n- item\n\n1. first\n"},
    };
    // and long blocks that go on on a new page in parts
    QString longParagraph;
    QString longList;
    QString longTable = QStringLiteral("| n | square |\n|---|--:|\n");
    for (int n = 1; n <= 60; ++n) {
        longParagraph += QStringLiteral("Word%1 and some more text, ").arg(n);
        longList += QStringLiteral("- item %1\n").arg(n);
        longTable += QStringLiteral("| %1 | %2 |\n").arg(n).arg(n * n);
    }
    std::vector<std::pair<std::string, QString>> answers;
    for (const auto& [name, blocks] : cases) {
        answers.emplace_back(name, QString::fromUtf8(blocks));
    }
    answers.emplace_back("long paragraph", longParagraph + QLatin1Char('\n'));
    answers.emplace_back("long list", longList);
    answers.emplace_back("long table", longTable);
    QString quotedTable = longTable;
    quotedTable.replace(QLatin1Char('\n'), QStringLiteral("\n> ")).prepend(QStringLiteral("> "));
    answers.emplace_back("long table in a quote", quotedTable.chopped(2));
    for (const auto& [name, blocks] : answers) {
        const QString text =
            QStringLiteral("Before the blocks.\n\n%1\nAfter the blocks.\n\nThe end.\n").arg(blocks);
        // GIVEN a view on small pages
        MarkdownView view;
        view.setPageCharacters(1);
        view.resize(400, 300);
        // WHEN the answer streams in line by line
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            view.appendMarkdown(line + QLatin1Char('\n'));
            view.flushMarkdown();
        }
        const std::vector<Placed> paged = placedInView(view);
        // THEN every block lies where a one-shot render at the same width puts it, and the
        // content is as tall
        QTextDocument oneShot;
        MarkdownRenderer::render(text + QLatin1Char('\n'), oneShot);
        oneShot.setDocumentMargin(0);
        oneShot.setTextWidth(view.textWidth());
        std::vector<Placed> expected;
        place(oneShot, MarkdownView::kMargin, expected);
        EXPECT_GT(view.pageCount(), 2) << name;
        ASSERT_EQ(paged.size(), expected.size()) << name;
        for (size_t index = 0; index < paged.size(); ++index) {
            EXPECT_EQ(paged[index].text, expected[index].text) << name << ", block " << index;
            EXPECT_NEAR(paged[index].top, expected[index].top, 0.5)
                << name << ", block " << index << " \"" << expected[index].text << "\"";
            EXPECT_NEAR(paged[index].bottom, expected[index].bottom, 0.5)
                << name << ", block " << index << " \"" << expected[index].text << "\"";
        }
        EXPECT_NEAR(view.contentHeight(), oneShot.size().height() + 2 * MarkdownView::kMargin, 1.0) << name;
    }
}
