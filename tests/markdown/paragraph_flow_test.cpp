// A long paragraph is shown as blocks of bounded length; laid out, its lines must break where one
// uncut paragraph's lines break, at every width, also streamed into the view.
#include "markdown/ParagraphFlow.h"

#include <cmath>
#include <string>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <gtest/gtest.h>

#include "markdown/MarkdownPage.h"
#include "markdown/MarkdownRenderer.h"
#include "markdown/MarkdownView.h"
#include "support/WidgetMouse.h"

using brivane::markdown::MarkdownPage;
using brivane::markdown::MarkdownRenderer;
using brivane::markdown::MarkdownView;
using brivane::markdown::ParagraphFlow;

namespace {

// One line as a reader sees it: where it lies and the text on it (the ends of two blocks that
// share a line are one line).
struct VisualLine {
    double top = 0;
    double left = 0;
    QString text;
};

void addLines(const QTextDocument& document, double dy, std::vector<VisualLine>& lines) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        const QTextLayout* text = block.layout();
        for (int index = 0; text != nullptr && index < text->lineCount(); ++index) {
            const QTextLine line = text->lineAt(index);
            const double top = dy + rect.top() + line.y();
            const QString part = block.text().mid(line.textStart(), line.textLength());
            if (!lines.empty() && std::abs(lines.back().top - top) < 0.5) {
                lines.back().text += part;
            } else if (!part.isEmpty()) {
                lines.push_back(VisualLine{top, rect.left() + line.x(), part});
            }
        }
    }
}

std::vector<VisualLine> linesOf(const QTextDocument& document) {
    std::vector<VisualLine> lines;
    addLines(document, 0, lines);
    return lines;
}

// The one-shot render with the blocks of its paragraphs joined again into one block each.
void renderUncut(const QString& markdown, QTextDocument& document) {
    MarkdownRenderer::render(markdown, document);
    for (QTextBlock block = document.lastBlock(); block.isValid(); block = block.previous()) {
        if (block.blockFormat().hasProperty(MarkdownRenderer::kParagraphGoesOnProperty)) {
            // The paragraph keeps the spacing below its last block.
            QTextBlockFormat joined = block.previous().blockFormat();
            joined.setBottomMargin(block.blockFormat().bottomMargin());
            QTextCursor(block.previous()).setBlockFormat(joined);
            QTextCursor(block).deletePreviousChar();
        }
    }
}

// The first line that differs, as a description; empty when the lines are alike.
std::string firstDifference(const std::vector<VisualLine>& lines, const std::vector<VisualLine>& uncut) {
    for (size_t index = 0; index < std::max(lines.size(), uncut.size()); ++index) {
        if (index >= lines.size() || index >= uncut.size()) {
            return "line " + std::to_string(index) + " is missing on one side";
        }
        const VisualLine& line = lines[index];
        const VisualLine& want = uncut[index];
        if (line.text != want.text || std::abs(line.top - want.top) > 0.5 ||
            std::abs(line.left - want.left) > 0.5) {
            return "line " + std::to_string(index) + " \"" + line.text.toStdString() + "\" at " +
                   std::to_string(line.top) + " instead of \"" + want.text.toStdString() + "\" at " +
                   std::to_string(want.top);
        }
    }
    return {};
}

// Words of many lengths, some bold, some in code, so that lines end at every kind of place.
QString longText(int words) {
    static const char* const kWords[] = {"the",     "configuration", "file",   "value",    "a",
                                         "restart", "**bold**",      "`code`", "timeout",  "and",
                                         "then",    "service",       "Grüße",  "значение", "it"};
    QString text;
    for (int index = 0; index < words; ++index) {
        text += QString::fromUtf8(kWords[(index * 7 + index / 3) % 15]) + QLatin1Char(' ');
    }
    return text;
}

struct Shape {
    const char* name;
    QString markdown;
};

std::vector<Shape> shapes() {
    const QString words = longText(700);
    QString unbroken;
    for (int index = 0; index < 4500; ++index) {
        unbroken += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[index % 36]);
    }
    QString cjk;
    for (int index = 0; index < 4500; ++index) {
        cjk += QString::fromUtf8("设置超时时间服务器")[index % 9];
    }
    return {{"paragraph", words + QStringLiteral("\n\nAfter it.\n")},
            {"quoted paragraph", QStringLiteral("> ") + words + QStringLiteral("\n")},
            {"paragraph in an item", QStringLiteral("- first\n- ") + words + QStringLiteral("\n")},
            {"unbroken token", QStringLiteral("Before ") + unbroken + QStringLiteral(" after.\n")},
            {"text without spaces", cjk + QStringLiteral("\n")}};
}

const int kWidths[] = {157, 263, 400, 517, 733};

} // namespace

TEST(ParagraphFlowTest, TheBlocksOfALongParagraphBreakTheirLinesAsOneParagraph) {
    for (const Shape& shape : shapes()) {
        // GIVEN a long paragraph rendered as blocks, and the same paragraph in one block
        QTextDocument cut;
        MarkdownRenderer::render(shape.markdown, cut);
        ASSERT_GE(cut.blockCount(), 3) << shape.name;
        QTextDocument uncut;
        renderUncut(shape.markdown, uncut);
        ParagraphFlow flow(&cut);
        for (const int width : kWidths) {
            // WHEN both are laid out at one width, the blocks joined
            cut.setTextWidth(width);
            uncut.setTextWidth(width);
            flow.update();
            // THEN every line holds the same text at the same place
            EXPECT_EQ(firstDifference(linesOf(cut), linesOf(uncut)), "") << shape.name << ", width " << width;
            EXPECT_NEAR(cut.size().height(), uncut.size().height(), 0.5) << shape.name << ", width " << width;
        }
    }
}

TEST(ParagraphFlowTest, WithoutTheFlowALineEndsEarlyAtEveryCut) {
    // GIVEN the blocks of a long paragraph laid out as Qt lays them out
    const QString markdown = longText(700);
    QTextDocument cut;
    MarkdownRenderer::render(markdown, cut);
    QTextDocument uncut;
    renderUncut(markdown, uncut);
    cut.setTextWidth(400);
    uncut.setTextWidth(400);
    // THEN their lines differ from one paragraph's (the fault the flow mends)
    EXPECT_NE(firstDifference(linesOf(cut), linesOf(uncut)), "");
}

TEST(ParagraphFlowTest, AStreamedParagraphInTheViewBreaksItsLinesAsOneParagraph) {
    for (const Shape& shape : shapes()) {
        // GIVEN the view, and a long paragraph streaming in at a real pace of small pieces
        MarkdownView view;
        view.resize(420, 300);
        view.show();
        for (qsizetype at = 0; at < shape.markdown.size(); at += 7) {
            view.appendMarkdown(QStringView(shape.markdown).mid(at, 7));
            view.flushMarkdown();
        }
        for (const int width : {420, 313, 650}) {
            // WHEN the view is (made) that wide
            view.resize(width, 300);
            QCoreApplication::sendPostedEvents();
            (void)view.contentHeight();
            std::vector<VisualLine> shown;
            for (int index = 0; index < view.pageCount(); ++index) {
                addLines(*view.page(index)->document(), view.page(index)->y(), shown);
            }
            // THEN its lines are those of one paragraph at its text width
            QTextDocument uncut;
            renderUncut(shape.markdown, uncut);
            uncut.setDocumentMargin(0);
            uncut.setTextWidth(view.page(0)->width());
            std::vector<VisualLine> expected;
            addLines(uncut, MarkdownView::kMargin, expected);
            EXPECT_EQ(firstDifference(shown, expected), "") << shape.name << ", view width " << width;
        }
    }
}

TEST(ParagraphFlowTest, AParagraphNoLongerThanAPageIsNotCutWhereAPageEnds) {
    // GIVEN the view with pages of 3,000 characters, and a paragraph of about 2,100 characters (in
    // blocks of 1,024) that begins when the first page is two-thirds full
    const QString markdown =
        longText(330) + QStringLiteral("\n\n") + longText(350) + QStringLiteral("\n\nEnd.\n");
    MarkdownView view;
    view.setPageCharacters(3000);
    view.resize(420, 300);
    view.show();
    // WHEN it streams in small pieces
    for (qsizetype at = 0; at < markdown.size(); at += 7) {
        view.appendMarkdown(QStringView(markdown).mid(at, 7));
        view.flushMarkdown();
    }
    QCoreApplication::sendPostedEvents();
    (void)view.contentHeight();
    // THEN no page begins inside the paragraph (a page cannot go on on the line where the one above
    // ends), and its lines are those of one paragraph
    for (int index = 1; index < view.pageCount(); ++index) {
        for (QTextBlock block = view.page(index)->document()->begin(); block.isValid();
             block = block.next()) {
            if (block.blockFormat().hasProperty(MarkdownRenderer::kPageSeamProperty)) {
                continue;
            }
            EXPECT_FALSE(block.blockFormat().boolProperty(MarkdownRenderer::kParagraphGoesOnProperty))
                << "page " << index << " begins inside a paragraph";
            break;
        }
    }
    std::vector<VisualLine> shown;
    for (int index = 0; index < view.pageCount(); ++index) {
        addLines(*view.page(index)->document(), view.page(index)->y(), shown);
    }
    QTextDocument uncut;
    renderUncut(markdown, uncut);
    uncut.setDocumentMargin(0);
    uncut.setTextWidth(view.page(0)->width());
    std::vector<VisualLine> expected;
    addLines(uncut, MarkdownView::kMargin, expected);
    EXPECT_EQ(firstDifference(shown, expected), "");
}

TEST(ParagraphFlowTest, ALinkOnALineThatTwoBlocksShareIsClickedAsAnyOther) {
    // GIVEN a view showing a long paragraph whose block after the first cut begins with a link's
    // line: the link lies on the line the two blocks share
    QString text;
    for (int word = 0; word < 205; ++word) {
        text += QStringLiteral("word ");
    }
    text += QStringLiteral("after [the link](https://example.com/shared) and more text after it.");
    MarkdownView view;
    std::vector<QUrl> opened;
    view.setLinkOpener([&](const QUrl& url) { opened.push_back(url); });
    view.resize(420, 300);
    view.show();
    view.showMarkdown(text);
    QCoreApplication::sendPostedEvents();
    (void)view.contentHeight();
    MarkdownPage* page = view.page(0);
    const QTextBlock joined = page->document()->begin().next();
    ASSERT_TRUE(joined.blockFormat().hasProperty(QTextFormat::TextIndent)) << "the blocks share a line";
    const int onLink = joined.position() + static_cast<int>(joined.text().indexOf(QStringLiteral("link")));
    QTextCursor cursor(page->document());
    cursor.setPosition(onLink);
    // WHEN the link is clicked there
    brivane::test::WidgetMouse::click(page->viewport(), page->cursorRect(cursor).center() + QPoint(2, 0));
    // THEN its address opens
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://example.com/shared")));
}
