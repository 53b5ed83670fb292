#include "markdown/MarkdownRenderer.h"

#include <memory>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

using brivane::markdown::MarkdownRenderer;

namespace {

std::unique_ptr<QTextDocument> rendered(const QString& markdown) {
    auto document = std::make_unique<QTextDocument>();
    MarkdownRenderer::render(markdown, *document);
    return document;
}

QTextBlock blockWithText(const QTextDocument& document, const QString& text) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text() == text) {
            return block;
        }
    }
    return {};
}

// The character format of the first fragment holding `text`.
QTextCharFormat formatOf(const QTextDocument& document, const QString& text) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text)) {
                return it.fragment().charFormat();
            }
        }
    }
    ADD_FAILURE() << "no fragment with " << text.toStdString();
    return {};
}

bool usesFixedPitchFont(const QTextCharFormat& format) {
    return format.fontFixedPitch() && QFontInfo(format.font()).fixedPitch();
}

} // namespace

TEST(MarkdownRendererTest, UsesTheRegularFamilyAtSixteenPoints) {
    // GIVEN any answer WHEN it is rendered
    const auto document = rendered(QStringLiteral("Plain words."));
    // THEN its base font is the proportional system family at 16 points
    const QFont font = document->defaultFont();
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 16.0);
    EXPECT_EQ(font.families(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).families());
    EXPECT_FALSE(QFontInfo(font).fixedPitch());
    EXPECT_EQ(document->toPlainText(), QStringLiteral("Plain words."));
}

TEST(MarkdownRendererTest, HeadingsCarryTheirLevelInBoldAndShrinkByLevel) {
    // GIVEN the six heading levels
    const auto document =
        rendered(QStringLiteral("# One\n## Two\n### Three\n#### Four\n##### Five\n###### Six\n"));
    const QString names[] = {"One", "Two", "Three", "Four", "Five", "Six"};
    qreal previousSize = 1000;
    for (int level = 1; level <= 6; ++level) {
        // WHEN each is looked up THEN it is a heading block of its level, bold, smaller than the one above
        const QTextBlock block = blockWithText(*document, names[level - 1]);
        ASSERT_TRUE(block.isValid()) << level;
        EXPECT_EQ(block.blockFormat().headingLevel(), level);
        const QTextCharFormat format = formatOf(*document, names[level - 1]);
        EXPECT_EQ(format.fontWeight(), QFont::Bold) << level;
        EXPECT_LE(format.fontPointSize(), previousSize) << level;
        previousSize = format.fontPointSize();
    }
    EXPECT_DOUBLE_EQ(formatOf(*document, "One").fontPointSize(), 32.0);
    EXPECT_DOUBLE_EQ(formatOf(*document, "Four").fontPointSize(), 16.0);
}

TEST(MarkdownRendererTest, InlineStylesBecomeCharacterFormats) {
    // GIVEN a paragraph with every inline style WHEN rendered
    const auto document =
        rendered(QStringLiteral("a *slanted* b **heavy** c ~~gone~~ d `mono()` e ***both***"));
    // THEN each run has its own character format
    EXPECT_TRUE(formatOf(*document, "slanted").fontItalic());
    EXPECT_EQ(formatOf(*document, "heavy").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(*document, "gone").fontStrikeOut());
    const QTextCharFormat code = formatOf(*document, "mono()");
    EXPECT_TRUE(usesFixedPitchFont(code));
    EXPECT_TRUE(code.hasProperty(QTextFormat::BackgroundBrush));
    const QTextCharFormat both = formatOf(*document, "both");
    EXPECT_TRUE(both.fontItalic());
    EXPECT_EQ(both.fontWeight(), QFont::Bold);
    const QTextCharFormat plain = formatOf(*document, "a ");
    EXPECT_FALSE(plain.fontItalic());
    EXPECT_FALSE(plain.hasProperty(QTextFormat::FontWeight));
    EXPECT_FALSE(plain.hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_EQ(document->blockCount(), 1);
}

TEST(MarkdownRendererTest, FencedCodeIsMonospacedOnATintKeepingItsLines) {
    // GIVEN a fenced block with a blank line inside and a tilde fence WHEN rendered
    const auto document =
        rendered(QStringLiteral("```cpp\nint a;\n\n  int b;\n```\n\n~~~\n# not a heading\n~~~\n"));
    // THEN each line is a block of its own, blank and indented lines kept, all in a fixed-pitch
    // font on a tinted background, with the block's spacing above its first and below its last line
    const QTextBlock first = blockWithText(*document, QStringLiteral("int a;"));
    ASSERT_TRUE(first.isValid()) << document->toPlainText().toStdString();
    const QTextBlock blank = first.next();
    const QTextBlock last = blank.next();
    EXPECT_EQ(blank.text(), QString());
    EXPECT_EQ(last.text(), QStringLiteral("  int b;"));
    for (const QTextBlock& line : {first, blank, last}) {
        EXPECT_TRUE(line.blockFormat().hasProperty(QTextFormat::BackgroundBrush));
        EXPECT_TRUE(usesFixedPitchFont(line.charFormat()));
    }
    EXPECT_GT(first.blockFormat().topMargin(), 0.0);
    EXPECT_EQ(first.blockFormat().bottomMargin(), 0.0);
    EXPECT_EQ(last.blockFormat().bottomMargin(), MarkdownRenderer::kBlockSpacing);
    EXPECT_TRUE(usesFixedPitchFont(formatOf(*document, "int a;")));
    const QTextBlock tilde = blockWithText(*document, QStringLiteral("# not a heading"));
    ASSERT_TRUE(tilde.isValid());
    EXPECT_EQ(tilde.blockFormat().headingLevel(), 0);
    EXPECT_TRUE(usesFixedPitchFont(formatOf(*document, "# not a heading")));
    EXPECT_EQ(document->blockCount(), 4);
}

TEST(MarkdownRendererTest, IndentedCodeIsCodeToo) {
    // GIVEN an indented code block WHEN rendered THEN it is monospaced like a fenced one
    const auto document = rendered(QStringLiteral("Text:\n\n    x = 1\n    y = 2\n"));
    ASSERT_TRUE(blockWithText(*document, QStringLiteral("x = 1")).isValid());
    ASSERT_TRUE(blockWithText(*document, QStringLiteral("y = 2")).isValid());
    EXPECT_TRUE(usesFixedPitchFont(formatOf(*document, "x = 1")));
}

TEST(MarkdownRendererTest, BlockQuotesIndentByDepth) {
    // GIVEN a quote holding a deeper quote WHEN rendered
    const auto document = rendered(QStringLiteral("> outer\n>\n> > inner\n\nafter"));
    // THEN each level indents one step further and the text after it is not indented
    const QTextBlock outer = blockWithText(*document, "outer");
    const QTextBlock inner = blockWithText(*document, "inner");
    const QTextBlock after = blockWithText(*document, "after");
    EXPECT_EQ(outer.blockFormat().indent(), 1);
    EXPECT_EQ(outer.blockFormat().intProperty(QTextFormat::BlockQuoteLevel), 1);
    EXPECT_EQ(inner.blockFormat().indent(), 2);
    EXPECT_EQ(inner.blockFormat().intProperty(QTextFormat::BlockQuoteLevel), 2);
    EXPECT_EQ(after.blockFormat().indent(), 0);
    EXPECT_FALSE(after.blockFormat().hasProperty(QTextFormat::BlockQuoteLevel));
}

TEST(MarkdownRendererTest, NestedListsBecomeNestedTextLists) {
    // GIVEN bullets three deep with an ordered list inside WHEN rendered
    const auto document =
        rendered(QStringLiteral("- a\n  - b\n    - c\n      1. one\n      2. two\n- d\n\nend"));
    const QTextBlock a = blockWithText(*document, "a");
    const QTextBlock b = blockWithText(*document, "b");
    const QTextBlock c = blockWithText(*document, "c");
    const QTextBlock one = blockWithText(*document, "1. one");
    const QTextBlock two = blockWithText(*document, "2. two");
    const QTextBlock d = blockWithText(*document, "d");
    ASSERT_TRUE(a.textList() && b.textList() && c.textList() && one.textList() && d.textList());
    // THEN the outer items share one list, each level has its own list indented one step more
    EXPECT_EQ(a.textList(), d.textList());
    EXPECT_EQ(a.textList()->count(), 2);
    EXPECT_EQ(a.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(a.textList()->format().indent(), 1);
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListCircle);
    EXPECT_EQ(b.textList()->format().indent(), 2);
    EXPECT_EQ(c.textList()->format().style(), QTextListFormat::ListSquare);
    EXPECT_EQ(c.textList()->format().indent(), 3);
    EXPECT_EQ(one.textList(), two.textList());
    EXPECT_EQ(one.textList()->format().indent(), 4);
    EXPECT_EQ(one.textList()->itemNumber(two), 1);
    // AND the text after the list is in none
    EXPECT_EQ(blockWithText(*document, "end").textList(), nullptr);
}

TEST(MarkdownRendererTest, LongBulletListsLookLikeOneList) {
    // GIVEN a bullet list longer than one chunk WHEN rendered
    QString markdown;
    for (int i = 0; i < 40; ++i) {
        markdown += QStringLiteral("- item %1\n").arg(i);
    }
    const auto document = rendered(markdown);
    // THEN every item is a list item of the same format, in lists of at most one chunk
    const QTextListFormat first = blockWithText(*document, "item 0").textList()->format();
    for (int i = 0; i < 40; ++i) {
        const QTextBlock block = blockWithText(*document, QStringLiteral("item %1").arg(i));
        ASSERT_TRUE(block.isValid() && block.textList()) << i;
        EXPECT_EQ(block.textList()->format(), first) << i;
        EXPECT_LE(block.textList()->count(), MarkdownRenderer::kListChunk) << i;
    }
}

TEST(MarkdownRendererTest, OrderedListsKeepTheirNumbering) {
    struct Case {
        const char* markdown;
        std::vector<const char*> items;
    };
    const Case cases[] = {
        {"1. first\n2. second", {"1. first", "2. second"}},
        {"1. first\n2. second\n3. c\n4. d\n5. e\n6. f\n7. g\n8. h\n9. i\n10. j\n11. k\n12. l\n13. m\n"
         "14. n\n15. o\n16. p\n17. q\n18. second to last\n19. last",
         {"1. first", "9. i", "10. j", "16. p", "17. q", "19. last"}},
        {"1) first\n2) second", {"1) first", "2) second"}},
        // A list continued after a code block starts at its own number.
        {"3. first\n4. second", {"3. first", "4. second"}},
        {"0. zero\n1. one", {"0. zero", "1. one"}},
    };
    for (const Case& c : cases) {
        // GIVEN an ordered list WHEN rendered
        const auto document = rendered(QString::fromUtf8(c.markdown));
        // THEN its items show their numbers as written, hanging before the text as far as the
        // list's indent leaves room, in lists of at most one chunk that all look the same
        const QTextBlock first = blockWithText(*document, QString::fromUtf8(c.items.front()));
        ASSERT_TRUE(first.isValid() && first.textList()) << c.markdown;
        for (const char* item : c.items) {
            const QTextBlock block = blockWithText(*document, QString::fromUtf8(item));
            ASSERT_TRUE(block.isValid() && block.textList()) << c.markdown << ": " << item;
            EXPECT_EQ(block.textList()->format(), first.textList()->format()) << item;
            EXPECT_LE(block.textList()->count(), MarkdownRenderer::kListChunk) << item;
            EXPECT_LT(block.blockFormat().textIndent(), 0) << item;
            EXPECT_GE(block.blockFormat().textIndent(), -MarkdownRenderer::kIndentWidth) << item;
        }
    }
}

TEST(MarkdownRendererTest, TightListsHaveNoParagraphGapsAndLooseListsDo) {
    // GIVEN a tight and a loose list WHEN rendered
    const auto document = rendered(QStringLiteral("- t1\n- t2\n\ntext\n\n- l1\n\n- l2\n"));
    // THEN tight items sit together, loose items keep paragraph spacing, the lists end with spacing
    EXPECT_EQ(blockWithText(*document, "t1").blockFormat().bottomMargin(), 0.0);
    EXPECT_EQ(blockWithText(*document, "t2").blockFormat().bottomMargin(), MarkdownRenderer::kBlockSpacing);
    EXPECT_EQ(blockWithText(*document, "l1").blockFormat().bottomMargin(), MarkdownRenderer::kBlockSpacing);
    EXPECT_NE(blockWithText(*document, "t1").textList(), blockWithText(*document, "l1").textList());
}

TEST(MarkdownRendererTest, ALongParagraphInAQuoteOrAListItemReadsAsOneInBlocksOfBoundedLength) {
    const int chunk = MarkdownRenderer::kParagraphChunk;
    const QString words = QStringLiteral("word ").repeated(3 * chunk / 5) + QStringLiteral("end");
    struct Case {
        const char* name;
        QString markdown;
        int indent;
        int quoteLevel;
        bool firstInList;
        qreal spacingBelow; // below the paragraph's last block
    };
    const Case cases[] = {
        {"a quote", "> " + words + "\n\nafter", 1, 1, false, MarkdownRenderer::kBlockSpacing},
        {"a tight item before another", "- a\n- " + words + "\n- c", 1, 0, true, 0.0},
        {"a numbered loose item", "1. a\n\n2. " + words, 1, 0, true, MarkdownRenderer::kBlockSpacing},
        {"a quote in an item", "- > " + words, 2, 1, false, MarkdownRenderer::kBlockSpacing},
    };
    for (const Case& item : cases) {
        // GIVEN a paragraph three blocks long in a quote or a list item WHEN rendered
        const auto document = rendered(item.markdown);
        std::vector<QTextBlock> blocks;
        QString text;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (block.text().contains(QLatin1String("word"))) {
                blocks.push_back(block);
                text += block.text();
            }
        }
        // THEN it is shown as blocks of bounded length that read as one: its text, indented as its
        // container's, only its first block an item of the list, no spacing between them
        ASSERT_GE(blocks.size(), 3U) << item.name;
        EXPECT_TRUE(text.endsWith(words)) << item.name;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const QTextBlockFormat format = blocks[i].blockFormat();
            EXPECT_LE(blocks[i].length(), 2 * chunk + 80) << item.name;
            EXPECT_EQ(format.intProperty(QTextFormat::BlockQuoteLevel), item.quoteLevel) << item.name;
            EXPECT_EQ(blocks[i].textList() != nullptr, i == 0 && item.firstInList)
                << item.name << " block " << i;
            if (i > 0) {
                EXPECT_EQ(format.indent(), item.indent) << item.name;
            }
            EXPECT_EQ(format.bottomMargin(), i + 1 < blocks.size() ? 0.0 : item.spacingBelow) << item.name;
        }
    }
    // AND the item after a long one goes on in the same list
    const auto document = rendered("- a\n- " + words + "\n- c");
    const QTextBlock last = blockWithText(*document, "c");
    ASSERT_NE(last.textList(), nullptr);
    EXPECT_EQ(last.textList(), blockWithText(*document, "a").textList());
    EXPECT_EQ(last.textList()->itemNumber(last), 2);
}

TEST(MarkdownRendererTest, TaskItemsShowTheirBoxes) {
    // GIVEN a task list with an open and a done item WHEN rendered
    const auto document = rendered(QStringLiteral("- [ ] buy milk\n- [x] write code\n- plain"));
    // THEN the items start with an empty and a crossed box, in the same list as a plain item
    const QTextBlock open = blockWithText(*document, QStringLiteral("\u2610 buy milk"));
    const QTextBlock done = blockWithText(*document, QStringLiteral("\u2612 write code"));
    ASSERT_TRUE(open.isValid() && done.isValid()) << document->toPlainText().toStdString();
    EXPECT_TRUE(open.textList() != nullptr);
    EXPECT_EQ(open.textList(), done.textList());
    EXPECT_EQ(open.textList(), blockWithText(*document, "plain").textList());
}

TEST(MarkdownRendererTest, TablesHaveBordersAHeaderRowAndAlignedCells) {
    // GIVEN a table with three alignments and a short row WHEN rendered
    const auto document = rendered(QStringLiteral("| Name | Qty | Price |\n|:-----|:---:|------:|\n"
                                                  "| pear | 2 | 1.50 |\n| fig | **9** |\n"));
    QTextCursor cursor(document.get());
    cursor.setPosition(blockWithText(*document, "pear").position());
    QTextTable* table = cursor.currentTable();
    ASSERT_NE(table, nullptr);
    // THEN it is one table of 3 rows by 3 columns, bordered, with one header row in bold
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->format().headerRowCount(), 1);
    EXPECT_GT(table->format().border(), 0);
    EXPECT_EQ(table->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("Name"));
    EXPECT_EQ(formatOf(*document, "Name").fontWeight(), QFont::Bold);
    EXPECT_NE(formatOf(*document, "pear").fontWeight(), QFont::Bold);
    // AND the columns keep their alignment, the missing cell stays empty, inline styles work in cells
    EXPECT_EQ(table->cellAt(1, 0).firstCursorPosition().blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(table->cellAt(1, 2).firstCursorPosition().blockFormat().alignment(), Qt::AlignRight);
    EXPECT_EQ(table->cellAt(2, 2).firstCursorPosition().block().text(), QString());
    EXPECT_EQ(formatOf(*document, "9").fontWeight(), QFont::Bold);
}

TEST(MarkdownRendererTest, ATableOfUsualLengthIsOneTableAndALongOneIsPartsThatLineUp) {
    const auto tableOf = [](int bodyRows) {
        QString text = QStringLiteral("| n | square |\n|---|---:|\n");
        for (int row = 1; row <= bodyRows; ++row) {
            text += QStringLiteral("| %1 | %2 |\n").arg(row).arg(row * row);
        }
        return text + QStringLiteral("\nafter\n");
    };
    const auto tablesOf = [](const QTextDocument& document) {
        std::vector<QTextTable*> tables;
        for (QTextFrame* frame : document.rootFrame()->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(frame)) {
                tables.push_back(table);
            }
        }
        return tables;
    };
    // GIVEN a table as long as answers usually hold WHEN rendered
    const auto usual = rendered(tableOf(MarkdownRenderer::kFirstTablePart - 1));
    // THEN it is one table whose columns take the width their cells need
    ASSERT_EQ(tablesOf(*usual).size(), 1U);
    EXPECT_EQ(tablesOf(*usual).front()->rows(), MarkdownRenderer::kFirstTablePart);
    EXPECT_TRUE(tablesOf(*usual).front()->format().columnWidthConstraints().isEmpty());

    // GIVEN a longer table WHEN rendered
    const int bodyRows = MarkdownRenderer::kFirstTablePart + 2 * MarkdownRenderer::kTableChunkRows;
    const auto text = tableOf(bodyRows);
    const auto longer = rendered(text);
    // THEN its rows are in parts of bounded length, one below the other, with the same column
    // widths and the header in the first part only
    const std::vector<QTextTable*> parts = tablesOf(*longer);
    ASSERT_EQ(parts.size(), 4U);
    int rows = 0;
    for (QTextTable* part : parts) {
        EXPECT_LE(part->rows(), part == parts.front() ? MarkdownRenderer::kFirstTablePart
                                                      : MarkdownRenderer::kTableChunkRows);
        EXPECT_EQ(part->format().columnWidthConstraints(), parts.front()->format().columnWidthConstraints());
        EXPECT_EQ(part->format().headerRowCount(), part == parts.front() ? 1 : 0);
        rows += part->rows();
    }
    EXPECT_EQ(rows, bodyRows + 1);
    EXPECT_EQ(parts.front()->format().columnWidthConstraints().size(), 2);
    EXPECT_EQ(parts[1]->cellAt(0, 0).firstCursorPosition().block().text(),
              QString::number(MarkdownRenderer::kFirstTablePart));
    EXPECT_EQ(parts[1]->cellAt(0, 1).firstCursorPosition().blockFormat().alignment(), Qt::AlignRight);
    EXPECT_TRUE(blockWithText(*longer, "after").isValid());
}

TEST(MarkdownRendererTest, ABlockRightAfterATableStandsBelowItEvenWhenItShowsNoText) {
    // Qt lays an empty block right after a table out beside the table's bottom edge, with no height.
    const std::pair<const char*, const char*> cases[] = {
        {"a rule", "---\n"},
        {"an empty heading", "#\n"},
        {"an empty item", "-\n- item\n"},
        {"an item that opens with a list", "- - nested\n"},
        {"code that opens with an empty line", "```\n\ncode\n```\n"},
        {"a paragraph", "text\n"},
        {"a heading", "# Heading\n"},
    };
    for (const auto& [name, block] : cases) {
        // GIVEN a table with a block right after it WHEN rendered and laid out
        const auto document = rendered(
            QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\n%1\nend\n").arg(QString::fromUtf8(block)));
        document->setTextWidth(360);
        document->size(); // lays it out
        QAbstractTextDocumentLayout* layout = document->documentLayout();
        QTextTable* table = nullptr;
        for (QTextFrame* frame : document->rootFrame()->childFrames()) {
            table = qobject_cast<QTextTable*>(frame);
        }
        ASSERT_NE(table, nullptr) << name;
        const QRectF lastCell = layout->blockBoundingRect(blockWithText(*document, QStringLiteral("2")));
        const QRectF end = layout->blockBoundingRect(blockWithText(*document, QStringLiteral("end")));
        QTextBlock after = document->findBlock(table->lastPosition() + 1);
        while (after.blockFormat().lineHeightType() == QTextBlockFormat::FixedHeight &&
               after.blockFormat().lineHeight() < 1) {
            after = after.next(); // the block Qt keeps after a table, set to no height
        }
        // THEN the block takes its line below the table, at the left edge, as one with text does
        const QRectF rect = layout->blockBoundingRect(after);
        EXPECT_GT(rect.top(), lastCell.bottom()) << name;
        EXPECT_NEAR(rect.left(), end.left(), 0.5) << name;
        EXPECT_GT(rect.height(), 10) << name;
        // AND the text after it stands below it
        EXPECT_GE(layout->blockBoundingRect(blockWithText(*document, QStringLiteral("end"))).top(),
                  rect.bottom())
            << name;
    }
}

TEST(MarkdownRendererTest, LinksAreAnchorsWithTheirAddress) {
    struct Case {
        const char* markdown;
        const char* text;
        const char* href;
    };
    const Case cases[] = {
        {"see [the site](https://example.com/a?b=1 \"Title\") now", "the site", "https://example.com/a?b=1"},
        {"angle <https://example.org/x>", "https://example.org/x", "https://example.org/x"},
        {"bare www.example.net here", "www.example.net", "http://www.example.net"},
        {"mail me@example.com", "me@example.com", "mailto:me@example.com"},
    };
    for (const Case& c : cases) {
        // GIVEN a link WHEN rendered THEN its text is an anchor to its address
        const auto document = rendered(QString::fromUtf8(c.markdown));
        const QTextCharFormat format = formatOf(*document, QString::fromUtf8(c.text));
        EXPECT_TRUE(format.isAnchor()) << c.markdown;
        EXPECT_EQ(format.anchorHref(), QString::fromUtf8(c.href)) << c.markdown;
        EXPECT_TRUE(format.fontUnderline()) << c.markdown;
    }
    EXPECT_EQ(formatOf(*rendered("[t](https://e.com \"Title\")"), "t").toolTip(), QStringLiteral("Title"));
    EXPECT_FALSE(formatOf(*rendered("see [the site](https://e.com) now"), "see").isAnchor());
}

// What a tooltip reads like on screen: Qt shows it as rich text when it looks like some.
QString shownToolTip(const QString& toolTip) {
    if (!Qt::mightBeRichText(toolTip)) {
        return toolTip;
    }
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

TEST(MarkdownRendererTest, LinkTitlesShowAsPlainTextInTheirToolTip) {
    const char* const titles[] = {"<h1>BIG</h1>", "<img src=x> & <b>bold</b>", "a < b & c > d",
                                  "plain title"};
    for (const char* title : titles) {
        // GIVEN a link whose title holds markup WHEN rendered
        const QString markdown = QStringLiteral("[x](https://a \"%1\")").arg(QString::fromUtf8(title));
        const QString toolTip = formatOf(*rendered(markdown), QStringLiteral("x")).toolTip();
        // THEN the tooltip shows the title's characters as they are
        EXPECT_EQ(shownToolTip(toolTip), QString::fromUtf8(title)) << toolTip.toStdString();
    }
}

TEST(MarkdownRendererTest, UnbrokenTokensWrapAnywhere) {
    // GIVEN one word far wider than the view
    const auto document = rendered(QString(3000, QLatin1Char('x')) + QStringLiteral(" and `") +
                                   QString(2000, QLatin1Char('y')) + QStringLiteral("`"));
    document->setTextWidth(300);
    // WHEN laid out THEN it breaks into lines no wider than the view
    EXPECT_LE(document->size().width(), 300.0 + 1);
    EXPECT_GT(document->begin().layout()->lineCount(), 10);
}

TEST(MarkdownRendererTest, ImagesShowAsTheirAltText) {
    // GIVEN an image, also inside a link WHEN rendered
    const auto document =
        rendered(QStringLiteral("![a *red* cat](cat.png) and [![logo](l.png)](https://e.com)"));
    // THEN only the alt text shows; no picture is loaded or referenced
    EXPECT_EQ(document->toPlainText(), QStringLiteral("a red cat and logo"));
    EXPECT_FALSE(document->toPlainText().contains(QChar::ObjectReplacementCharacter));
    EXPECT_TRUE(formatOf(*document, "logo").isAnchor());
    EXPECT_FALSE(formatOf(*document, "cat").isImageFormat());
}

TEST(MarkdownRendererTest, ThematicBreakIsARule) {
    // GIVEN two paragraphs around a break WHEN rendered THEN an empty block between them draws a rule
    const auto document = rendered(QStringLiteral("above\n\n---\n\nbelow"));
    ASSERT_EQ(document->blockCount(), 3);
    const QTextBlock rule = document->begin().next();
    EXPECT_TRUE(rule.text().isEmpty());
    EXPECT_TRUE(rule.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
}

TEST(MarkdownRendererTest, LineBreaks) {
    // GIVEN a soft and a hard line break WHEN rendered THEN the soft one is a space, the hard one a line
    // break
    EXPECT_EQ(rendered(QStringLiteral("one\ntwo"))->begin().text(), QStringLiteral("one two"));
    EXPECT_EQ(rendered(QStringLiteral("one  \ntwo"))->begin().text(), QStringLiteral("one\u2028two"));
    EXPECT_EQ(rendered(QStringLiteral("one\\\ntwo"))->begin().text(), QStringLiteral("one\u2028two"));
}

TEST(MarkdownRendererTest, RawHtmlShowsAsLiteralTextAndIsNeverInterpreted) {
    // GIVEN raw HTML as a block and inline, with tags that would load, run or style things
    const QString markdown =
        QStringLiteral("<div style=\"color:red\">block</div>\n\n"
                       "x <b>bold</b> <img src=\"https://e.com/p.png\"> "
                       "<a href=\"https://evil.example\">go</a> <script>alert(1)</script>\n");
    // WHEN rendered
    const auto document = rendered(markdown);
    // THEN the tags show as the characters they are, nothing is bold, no image, no anchor
    const QString text = document->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("<div style=\"color:red\">block</div>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<b>bold</b>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<img src=\"https://e.com/p.png\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<script>alert(1)</script>")));
    EXPECT_FALSE(text.contains(QChar::ObjectReplacementCharacter));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            EXPECT_FALSE(format.isAnchor()) << it.fragment().text().toStdString();
            EXPECT_NE(format.fontWeight(), QFont::Bold) << it.fragment().text().toStdString();
            EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush))
                << it.fragment().text().toStdString();
        }
    }
}

TEST(MarkdownRendererTest, EmptyAndHostileInputs) {
    // GIVEN no text WHEN rendered THEN one empty block
    const auto empty = rendered(QString());
    EXPECT_EQ(empty->blockCount(), 1);
    EXPECT_TRUE(empty->toPlainText().isEmpty());
    // GIVEN very deep nesting WHEN rendered THEN it renders without exhausting the stack
    const auto deep = rendered(QString(QStringLiteral("> ")).repeated(2000) + QStringLiteral("deep") +
                               QStringLiteral("\n\n") + QString(QStringLiteral("*")).repeated(5000) + "x");
    EXPECT_TRUE(deep->toPlainText().contains(QStringLiteral("deep")));
    // GIVEN text with a NUL and lone surrogates WHEN rendered THEN it renders what it can
    const auto odd = rendered(QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0xD800));
    EXPECT_TRUE(odd->toPlainText().startsWith(QStringLiteral("a")));
}

TEST(MarkdownRendererTest, NestingDeeperThanTheWindowShowsStaysInView) {
    // GIVEN lists and quotes nested twenty deep, in an answer window's width
    QString lists;
    QString quotes;
    for (int depth = 0; depth < 20; ++depth) {
        lists += QString(2 * depth, QLatin1Char(' ')) + QStringLiteral("- level %1\n").arg(depth);
        quotes += QString(depth + 1, QLatin1Char('>')) + QStringLiteral(" quoted %1\n\n").arg(depth);
    }
    for (const QString& markdown : {lists, quotes, lists + QStringLiteral("\n") + quotes}) {
        // WHEN rendered and laid out
        const auto document = rendered(markdown);
        constexpr int kWidth = 376;
        document->setTextWidth(kWidth);
        (void)document->size();
        // THEN every line begins well inside the width: the deepest levels share the last indent
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (block.text().isEmpty()) {
                continue;
            }
            const QTextLine line = block.layout()->lineAt(0);
            ASSERT_TRUE(line.isValid()) << block.text().toStdString();
            const qreal left = document->documentLayout()->blockBoundingRect(block).left() + line.x();
            EXPECT_LT(left, kWidth - 120) << block.text().toStdString();
        }
    }
}

TEST(MarkdownRendererTest, AnAddressTooLongForABrowserShowsAsText) {
    const QString path = QString(3 * MarkdownRenderer::kParagraphChunk, QLatin1Char('a'));
    // GIVEN a paragraph with a short address and one of several thousand characters
    const auto document = rendered(QStringLiteral("See https://example.com/short and https://example.com/") +
                                   path + QStringLiteral(" here"));
    // WHEN rendered THEN the short one is a link; the long one is its text, in blocks of bounded
    // length, none of them a link
    QTextCursor onShort(document.get());
    onShort.setPosition(document->toPlainText().indexOf(QStringLiteral("short")) + 1);
    EXPECT_TRUE(onShort.charFormat().isAnchor());
    EXPECT_EQ(onShort.charFormat().anchorHref(), QStringLiteral("https://example.com/short"));
    EXPECT_TRUE(document->toPlainText().remove(QLatin1Char('\n')).contains(path));
    int blocks = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++blocks) {
        EXPECT_LE(block.length(), 2 * MarkdownRenderer::kParagraphChunk + 80);
        QTextCursor last(block);
        last.movePosition(QTextCursor::EndOfBlock);
        EXPECT_FALSE(block.text().endsWith(QLatin1Char('a')) && last.charFormat().isAnchor());
    }
    EXPECT_GE(blocks, 2);
}
