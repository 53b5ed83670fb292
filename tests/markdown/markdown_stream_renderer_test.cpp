#include "markdown/MarkdownStreamRenderer.h"

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include "StreamComparison.h"
#include "markdown/MarkdownRenderer.h"
#include "support/EventLoopWait.h"
#include "support/TextDocumentDump.h"

using brivane::markdown::MarkdownRenderer;
using brivane::markdown::MarkdownStreamRenderer;
using brivane::test::StreamComparison;
using brivane::test::TextDocumentDump;

namespace {

struct Sample {
    const char* name;
    const char* markdown;
};

// A table long enough to be shown as several QTextTables, `indent` before every line, then a paragraph.
const char* longTable(int rows, const char* indent, const char* before) {
    static std::vector<std::unique_ptr<std::string>> texts;
    std::string text = before;
    text += std::string(indent) + "| name | value |\n" + indent + "|---|--:|\n";
    for (int row = 1; row <= rows; ++row) {
        text +=
            std::string(indent) + "| r" + std::to_string(row) + " | *" + std::to_string(row * 7) + "* |\n";
    }
    text += "\nafter\n";
    texts.push_back(std::make_unique<std::string>(text));
    return texts.back()->c_str();
}

// Texts whose later parts change how earlier parts render, or that cross the kept/re-rendered boundary.
const Sample kSamples[] = {
    {"table of three parts",
     longTable(MarkdownRenderer::kFirstTablePart + MarkdownRenderer::kTableChunkRows + 3, "", "")},
    {"long table in a list item", longTable(MarkdownRenderer::kFirstTablePart + 2, "  ", "- item\n\n")},
    {"paragraphs and headings",
     "# Title\n\nFirst paragraph\nwith a soft break.\n\n## Part\n\nSecond *one*.\n\n"
     "Setext\n------\n\nLast line without end"},
    {"fenced code with blank lines",
     "Intro\n\n```python\ndef f():\n\n\n    return 1\n```\n\nAfter\n\n~~~\n```\n\nstill code\n~~~\n\nend\n"},
    {"unclosed fence", "Text\n\n```\ncode\n\nmore code\n\n# not a heading"},
    {"loose list across blank lines",
     "- one\n- two\n\n- three\n\n  continued\n\nafter list\n\n1. a\n\n2. b\n"},
    {"ordered list broken by code", "1. first\n\n```\nx\n```\n\n2. second\n3. third\n"},
    {"nested lists and tasks", "- a\n  - b\n\n    - c\n- [ ] todo\n- [x] done\n\n* other bullet\n"},
    {"tables", "| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 |\n\ntext between\n\n| x |\n|---|\n| y |\n\n| last | t "
               "|\n|--|--|\n"},
    {"table after a paragraph line", "Some text\n| h1 | h2 |\n| -- | -- |\n| c1 | c2 |\n\nafter\n"},
    {"list holding a table and code",
     "- item\n\n  | a | b |\n  |---|---|\n  | 1 | 2 |\n\n- next\n\n  ```\n  code\n\n  more\n  ```\n\nend\n"},
    {"quotes", "> quote\n>\n> > deeper\n\n> another quote\n\nlazy\n> quote\ncontinues\n\nend"},
    {"indented code with blank lines", "para\n\n    code 1\n\n    code 2\n\nafter\n"},
    {"html blocks", "<!--\ncomment\n\nstill comment\n-->\n\n<div>\nblock\n</div>\n\ntext <b>x</b>\n"},
    {"reference links defined later",
     "See [the docs][docs] and [this].\n\nMore text\n\n[docs]: https://e.com/d\n"
     "[this]: https://e.com/t \"T\"\n\nend"},
    {"breaks and rules", "a\n\n---\n\n***\n\nb  \nc\\\nd\n\n___"},
    {"unicode and crlf", "Grüße 😀 – ok\r\n\r\n- ünï\r\n- 😀\r\n\r\n```\r\nx\r\n\r\ny\r\n```\r\n\r\nend"},
    {"starts with a table", "| a |\n|---|\n| 1 |\n\nafter\n"},
    {"long loose list with blocks in items",
     "1. step one\n\n   detail\n\n2. step two\n\n   ```\n   code\n\n   more\n   ```\n\n3. step three\n"
     "   - sub a\n   - sub b\n\n4. four\n   > quoted\n\n5. five\n\nafter"},
    {"tight list turning loose", "- a\n- b\n- c\n  - c1\n- d\n\n- e\n- f\n"},
    {"list from five with tasks", "5. five\n6. six\n7. [ ] seven\n8. [x] eight\n\nend"},
    {"list ended by a rule", "- a\n- b\n---\n- c\n\n* d\n"},
    {"long fenced code after a paragraph line",
     "Here is the script:\n```sh\n#!/bin/sh\nset -e\n\nfor f in *.txt; do\n  echo \"$f\"\n\ndone\n``\n"
     "`` not a fence\n````\n```\n\nafter the code\n```\nopen again\n\n"},
    {"list items holding tables", "- one\n\n  | a |\n  |---|\n  | 1 |\n- two\n\n  | b |\n  |---|\n- three"},
};

std::string oneShotDump(const QString& markdown) {
    return StreamComparison::oneShotDump(markdown);
}

std::string dumpOf(const QTextDocument& document) {
    return TextDocumentDump::dump(document).toStdString();
}

std::vector<QString> cut(const QString& text, const std::vector<int>& sizes) {
    std::vector<QString> pieces;
    qsizetype at = 0;
    size_t next = 0;
    while (at < text.size()) {
        const qsizetype size = sizes[next++ % sizes.size()];
        pieces.push_back(text.mid(at, size));
        at += size;
    }
    return pieces;
}

// Streams the text in pieces of one size, each shown at once, as frames would.
void streamInPieces(MarkdownStreamRenderer& stream, const QString& text, int size) {
    for (const QString& piece : cut(text, {size})) {
        stream.append(piece);
        stream.flush();
    }
}

// Streams `text` in pieces of `sizes`, each shown at once, and marks the block `index` once the
// document holds more than `blocks` blocks. True when the mark is still there at the end: the block
// was never written again.
bool keepsBlock(MarkdownStreamRenderer& stream, QTextDocument& document, const QString& text,
                const std::vector<int>& sizes, int blocks, int index) {
    bool marked = false;
    for (const QString& piece : cut(text, sizes)) {
        stream.append(piece);
        stream.flush();
        if (!marked && document.blockCount() > blocks) {
            document.findBlockByNumber(index).setUserState(7);
            marked = true;
        }
    }
    return marked && document.findBlockByNumber(index).userState() == 7;
}

bool keepsFirstBlock(MarkdownStreamRenderer& stream, QTextDocument& document, const QString& text,
                     const std::vector<int>& sizes, int blocks) {
    return keepsBlock(stream, document, text, sizes, blocks, 0);
}

std::vector<int> randomSizes(unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> size(1, 23);
    std::vector<int> sizes;
    for (int i = 0; i < 97; ++i) {
        sizes.push_back(size(generator));
    }
    return sizes;
}

} // namespace

TEST(MarkdownStreamRendererTest, StreamedDocumentEqualsOneShotRenderAfterEveryUpdate) {
    const std::vector<std::pair<const char*, std::vector<int>>> cuts = {
        {"1 byte", {1}}, {"4 bytes", {4}}, {"random", randomSizes(7)}, {"other random", randomSizes(2026)}};
    for (const Sample& sample : kSamples) {
        const QString text = QString::fromUtf8(sample.markdown);
        for (const auto& [cutName, sizes] : cuts) {
            // GIVEN a text cut into pieces
            QTextDocument document;
            MarkdownStreamRenderer stream(&document);
            QString received;
            for (const QString& piece : cut(text, sizes)) {
                // WHEN each piece is appended and shown
                stream.append(piece);
                stream.flush();
                received += piece;
                // THEN the document equals a one-shot render of the text so far
                // (half of a surrogate pair waits for its other half)
                const QString shown = received.back().isHighSurrogate() ? received.chopped(1) : received;
                ASSERT_EQ(dumpOf(document), oneShotDump(shown))
                    << sample.name << ", " << cutName << ", after " << received.size() << " characters";
            }
            QTextDocument reference;
            MarkdownRenderer::render(text, reference);
            EXPECT_EQ(document.toHtml().toStdString(), reference.toHtml().toStdString())
                << sample.name << ", " << cutName;
            EXPECT_EQ(stream.markdown().toStdString(), text.toStdString());
        }
    }
}

TEST(MarkdownStreamRendererTest, RandomMixturesEqualOneShotRenderAfterEveryUpdate) {
    // Fragments that interact across blank lines: lists that continue or end, fences that
    // open and close, lazy lines, tables, quotes.
    const char* const fragments[] = {
        "# Head\n",
        "Some text\n",
        "more *text* here\n",
        "\n",
        "\n",
        "\n",
        "- item\n",
        "- [x] task\n",
        "  - nested\n",
        "    deeper or code\n",
        "1. one\n",
        "2) two\n",
        "7. seven\n",
        "```\n",
        "~~~py\n",
        "> quote\n",
        ">\n",
        "| a | b |\n",
        "|---|--:|\n",
        "| 1 | 2 |\n",
        "---\n",
        "===\n",
        "  continued\n",
        "<div>\n",
        "</div>\n",
        "***bold*** `code`\n",
        "* star\n",
        "+ plus\n",
        "    indented\n",
    };
    std::mt19937 generator(42);
    std::uniform_int_distribution<size_t> pick(0, std::size(fragments) - 1);
    for (int round = 0; round < 30; ++round) {
        // GIVEN a random mixture of fragments
        QString text;
        for (int i = 0; i < 40; ++i) {
            text += QString::fromUtf8(fragments[pick(generator)]);
        }
        QTextDocument document;
        MarkdownStreamRenderer stream(&document);
        QString received;
        for (const QString& piece : cut(text, randomSizes(static_cast<unsigned>(round)))) {
            // WHEN it streams in THEN every update equals the one-shot render of the text so far
            stream.append(piece);
            stream.flush();
            received += piece;
            ASSERT_EQ(dumpOf(document), oneShotDump(received)) << "round " << round << ":\n"
                                                               << received.toStdString();
        }
    }
}

TEST(MarkdownStreamRendererTest, CoalescedUpdatesEqualOneShotRender) {
    for (const Sample& sample : kSamples) {
        const QString text = QString::fromUtf8(sample.markdown);
        // GIVEN pieces shown only every few pieces, as frames would
        QTextDocument document;
        MarkdownStreamRenderer stream(&document);
        int count = 0;
        for (const QString& piece : cut(text, randomSizes(11))) {
            stream.append(piece);
            if (++count % 3 == 0) {
                stream.flush();
            }
        }
        // WHEN the rest is shown THEN the document equals the one-shot render
        stream.flush();
        EXPECT_EQ(dumpOf(document), oneShotDump(text)) << sample.name;
    }
}

TEST(MarkdownStreamRendererTest, PieceBoundaryInsideAFenceMarker) {
    // GIVEN a fence marker cut after its second backtick, and code with a blank line
    const QString text = QStringLiteral("Before\n\n```js\nlet a = 1;\n\nlet b = 2;\n```\n\nAfter\n");
    const qsizetype cutAt = text.indexOf(QStringLiteral("```")) + 2;
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    // WHEN both halves are streamed
    stream.append(text.left(cutAt));
    stream.flush();
    EXPECT_EQ(dumpOf(document), oneShotDump(text.left(cutAt)));
    stream.append(text.mid(cutAt));
    stream.flush();
    // THEN the code renders as one block, as in a one-shot render
    EXPECT_EQ(dumpOf(document), oneShotDump(text));
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("let a = 1;\n\nlet b = 2;")));
}

TEST(MarkdownStreamRendererTest, KeepsSettledBlocksAndReparsesOnlyTheTail) {
    // GIVEN a long answer of many sections streamed in small pieces
    QString text;
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("## Section %1\n\nSome text for section %1.\n\n- point\n- point\n\n").arg(i);
    }
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    streamInPieces(stream, text, 5);
    // THEN all but the last blocks are settled, the settled part ends at a block start
    const QByteArray utf8 = text.toUtf8();
    EXPECT_GT(stream.settledBytes(), utf8.size() * 9 / 10);
    EXPECT_LT(stream.settledBytes(), utf8.size());
    EXPECT_EQ(utf8.mid(stream.settledBytes() - 2, 2), QByteArray("\n\n"));
    EXPECT_EQ(dumpOf(document), oneShotDump(text));
}

TEST(MarkdownStreamRendererTest, KeepsTheCompleteItemsOfAGrowingList) {
    // GIVEN one long loose list, the whole answer, streamed in small pieces
    QString text;
    for (int i = 1; i <= 60; ++i) {
        text += QStringLiteral("- Step %1 does **this**.\n\n  1. detail\n  2. more\n\n").arg(i);
    }
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    streamInPieces(stream, text, 6);
    // THEN nearly all its items are kept and the document equals the one-shot render
    EXPECT_EQ(stream.settledBytes(), 0);
    EXPECT_GE(stream.keptListItems(), 58);
    EXPECT_EQ(dumpOf(document), oneShotDump(text));
}

TEST(MarkdownStreamRendererTest, ALaterReferenceDefinitionRelinksEarlierText) {
    // GIVEN settled text that uses a reference defined only at the end
    const QString head = QStringLiteral("Read [the guide].\n\nmore\n\nand more\n\n");
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    stream.append(head);
    stream.flush();
    EXPECT_GT(stream.settledBytes(), 0);
    EXPECT_FALSE(document.toHtml().contains(QStringLiteral("https://e.com/g")));
    // WHEN the definition arrives, even without a final line end
    stream.append(QStringLiteral("[the guide]: https://e.com/g"));
    stream.flush();
    // THEN the earlier text becomes the link, as in a one-shot render
    EXPECT_TRUE(document.toHtml().contains(QStringLiteral("https://e.com/g")));
    EXPECT_EQ(dumpOf(document), oneShotDump(head + QStringLiteral("[the guide]: https://e.com/g")));
}

TEST(MarkdownStreamRendererTest, UpdatesAreCoalescedToOnePerFrame) {
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    int rendered = 0;
    QObject::connect(&stream, &MarkdownStreamRenderer::rendered, [&] { ++rendered; });
    // GIVEN several pieces appended at once
    stream.append(QStringLiteral("Hello "));
    stream.append(QStringLiteral("**wor"));
    stream.append(QStringLiteral("ld**"));
    // THEN nothing is rendered yet
    EXPECT_TRUE(stream.hasPendingUpdate());
    EXPECT_EQ(rendered, 0);
    EXPECT_TRUE(document.toPlainText().isEmpty());
    // WHEN the frame timer fires THEN one update shows all of them
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return rendered > 0; }));
    EXPECT_EQ(rendered, 1);
    EXPECT_FALSE(stream.hasPendingUpdate());
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Hello world"));
    // AND a flush with nothing new renders nothing
    stream.flush();
    EXPECT_EQ(rendered, 1);
}

TEST(MarkdownStreamRendererTest, SetMarkdownReplacesEverything) {
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    for (int i = 0; i < 5; ++i) {
        stream.append(QStringLiteral("para %1\n\n").arg(i));
        stream.flush();
    }
    // WHEN the text is replaced, e.g. emptied for a new request
    stream.setMarkdown(QString());
    // THEN the document is empty at once and a new stream starts from scratch
    EXPECT_TRUE(document.toPlainText().isEmpty());
    EXPECT_EQ(stream.settledBytes(), 0);
    stream.append(QStringLiteral("# New"));
    stream.flush();
    EXPECT_EQ(dumpOf(document), oneShotDump(QStringLiteral("# New")));
}

TEST(MarkdownStreamRendererTest, SurrogatePairSplitBetweenPieces) {
    // GIVEN an emoji whose two UTF-16 halves arrive in different pieces
    const QString text = QStringLiteral("smile \U0001F600 done");
    const qsizetype half = text.indexOf(QChar(0xD83D)) + 1;
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    stream.append(text.left(half));
    stream.flush();
    stream.append(text.mid(half));
    stream.flush();
    // THEN the emoji is intact
    EXPECT_EQ(document.toPlainText(), text);
    EXPECT_EQ(stream.markdown().toStdString(), text.toStdString());
}

namespace {

// Answers whose later text can change how an earlier, unfinished block renders.
const Sample kPropertyCorpus[] = {
    {"table, blank line, line, table",
     "Some tools for text:\n\n| Tool | Speed |\n|---|--:|\n| grep | fast |\n| sed | *medium* |\n"
     "| awk | **fast** |\n\nAnd a second one:\n| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\nThat is all.\n"},
    {"table right after a line", "Intro\n\nHere is the table:\n| A |\n|--|\n| 1 |\n\nThe end.\n"},
    {"realistic answer",
     "The results are below.\n\nHere is the comparison of the two options:\n| Option | Cost | Speed |\n"
     "|:-------|-----:|:-----:|\n| first | 10 | fast |\n| second | 20 | slow |\nThat is all for now.\n"},
    {"setext headings", "Intro\n\nTitle line\n===\n\nAnother\nsecond line\n---\nafter\n\nlast\n-\n"},
    {"atx headings", "# One\ntext\n## Two ##\n\n###### six\n####### not\n"},
    {"lazy continuations", "> quote\nlazy line\n\n- item\nlazy item\n\n1. one\n   more\nlazy\n"},
    {"nested lists", "- a\n  - b\n    - c\n\n  back in a\n- d\n  1. x\n  2. y\n\n* e\n"},
    {"fence never closed", "Look:\n```js\nlet a = 1;\n\nlet b = 2;\n| a |\n|---|\n"},
    {"block quotes with tables", "> Para\n> | a | b |\n> |---|---|\n> | 1 | 2 |\n\n> > deep\n> > ===\n"},
    {"paragraph then list then table", "Text\n- one\n- two\nstill two\n| x |\n|---|\n"},
    {"long paragraph with styles across lines",
     "First line of text\nsecond with **bold\nacross** lines\nthird *line\nfourth* line\nplain again\nfive  "
     "\n"
     "hard break above\nsix\\\nbackslash break\n`code\nspan` across\n[link\ntext](https://e.com) ok\n<span\n"
     "class=x> tag\nmail abc\nxyz@example.com www.e.com end\n"},
    {"openers closed lines later",
     "clean one\nclean two\nopen *here\nand more\nclose* there\nfin [a\nb\nc](u) d\ne\n"},
    {"long paragraphs turned into other blocks",
     "one\ntwo\nthree\nfour\n===\nfive\nsix\nseven\n| a | b |\n|---|---|\n| 1 | 2 |\nx\ny\n- item\nz\n# h\n"
     "    indented\nlazy\n2. not a list\n<div>\n"},
    {"blocks without blank lines",
     "```\na\n```\n```py\nb\n```\n# h\ntext\n> q\n***\n<div>\nx\n- i\n| t |\n|-|\n# e\n"},
};

// Streams `text` cut at `cuts` on pages of `pageCharacters`; the pages, one below the other,
// must equal the one-shot render after every piece. Returns the most pages there were.
size_t expectStreamMatchesOneShot(const QString& text, const std::vector<qsizetype>& cuts,
                                  const std::string& label,
                                  int pageCharacters = MarkdownRenderer::kPageChars) {
    const StreamComparison::Result result = StreamComparison::stream(text, cuts, pageCharacters);
    if (result.difference) {
        EXPECT_EQ(result.difference->streamed, result.difference->oneShot)
            << label << ", after " << result.difference->shown << " characters";
    }
    return result.mostPages;
}

std::vector<qsizetype> randomCuts(qsizetype length, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<qsizetype> size(1, 80);
    std::vector<qsizetype> cuts;
    for (qsizetype at = 0; at < length;) {
        at = std::min(length, at + size(generator));
        cuts.push_back(at);
    }
    return cuts;
}

// Streams `text` in pieces of 1 to 80 characters (two ways of cutting), on pages of the usual size
// and on pages that every part fills: after every piece the pages must equal a one-shot render.
void expectOnEveryPageSize(const std::string& name, const QString& text) {
    for (unsigned seed = 0; seed < 2; ++seed) {
        for (const int pageCharacters : {MarkdownRenderer::kPageChars, 1}) {
            expectStreamMatchesOneShot(text, randomCuts(text.size(), seed),
                                       name + ", seed " + std::to_string(seed) + ", pages of " +
                                           std::to_string(pageCharacters),
                                       pageCharacters);
        }
    }
}

} // namespace

TEST(MarkdownStreamRendererTest, ALabelOverSeveralLinesDefinedLaterRelinksEarlierText) {
    // GIVEN settled text that uses a reference whose definition, after it, has its label over two
    // or more lines (in a quote, a list item, after CRLF or lone CR line ends, with an escaped ']')
    const Sample cases[] = {
        {"two lines", "See [the\ndocs] for more.\n\n[the\ndocs]: https://example.com\n"},
        {"three lines", "See [a b c] here.\n\nmore\n\n[a\nb\nc]: https://example.com/abc \"Title\"\n"},
        {"in a quote", "> See [the\n> docs].\n\ntext\n\n> [the\n> docs]: https://example.com/q\n"},
        {"lazy in a quote", "Use [the docs].\n\n> [the\ndocs]: https://example.com/l\n"},
        {"in a list item", "- See [the docs].\n- [the\n  docs]: https://example.com/i\n"},
        {"CRLF", "See [the\r\ndocs].\r\n\r\n[the\r\ndocs]: https://example.com/crlf\r\n"},
        {"lone CR", "See [the docs].\r\rmore\r\r[the\rdocs]: https://example.com/cr"},
        {"escaped bracket", "See [a\\]\nb].\n\n[a\\]\nb]: https://example.com/e\n"},
        {"no line end yet", "Read [the guide].\n\nmore\n\n[the\nguide]: https://e.com/g"},
        {"a blank line ends the label", "See [the\n\ndocs]: https://example.com\n"},
    };
    for (const Sample& sample : cases) {
        const QString text = QString::fromUtf8(sample.markdown);
        // WHEN it streams in pieces of every size from 1 to 9 characters
        for (qsizetype size = 1; size <= 9; ++size) {
            std::vector<qsizetype> cuts;
            for (qsizetype at = size; at < text.size(); at += size) {
                cuts.push_back(at);
            }
            cuts.push_back(text.size());
            // THEN after every piece the document equals the one-shot render, which has the link
            expectStreamMatchesOneShot(text, cuts,
                                       std::string(sample.name) + ", pieces of " + std::to_string(size));
        }
    }
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    streamInPieces(stream, QString::fromUtf8(cases[0].markdown), 3);
    EXPECT_TRUE(document.toHtml().contains(QStringLiteral("https://example.com")));
}

TEST(MarkdownStreamRendererTest, EveryTwoPieceSplitEqualsOneShotRender) {
    // The shortest case first: a later piece turns the line before it into a table heading.
    expectStreamMatchesOneShot(QStringLiteral("Intro\n\nHere is the table:\n| A |\n|--|\n"), {34, 37},
                               "table");
    for (const Sample& sample : kPropertyCorpus) {
        const QString text = QString::fromUtf8(sample.markdown);
        for (qsizetype cut = 1; cut < text.size(); ++cut) {
            // GIVEN the answer cut in two at `cut` WHEN both pieces are shown
            // THEN after each the document equals a one-shot render of the text so far
            expectStreamMatchesOneShot(text, {cut, text.size()},
                                       std::string(sample.name) + ", cut " + std::to_string(cut));
        }
    }
}

TEST(MarkdownStreamRendererTest, OneFrameFromATablesLastRowThroughTheNextTablesDelimiterRow) {
    // GIVEN a table whose last row is still arriving
    const QString text = QStringLiteral("| Tool | Speed |\n|---|--:|\n| awk | **fast** |\n\n"
                                        "And a second one:\n| a | b |\n|---|---|\n");
    const qsizetype inLastRow = text.indexOf(QStringLiteral("| awk")) + 3; // "| a" shown
    // WHEN one frame brings the rest of its last row, a blank line, a paragraph line and a
    // second table
    // THEN the second table is shown as a table, as the one-shot render shows it
    expectStreamMatchesOneShot(text, {inLastRow, text.size()}, "table, line, table");
}

TEST(MarkdownStreamRendererTest, RandomPieceSizesEqualOneShotRender) {
    for (const Sample& sample : kPropertyCorpus) {
        const QString text = QString::fromUtf8(sample.markdown);
        for (unsigned seed = 0; seed < 40; ++seed) {
            // GIVEN the answer in pieces of 1 to 80 characters
            // THEN every update equals a one-shot render
            expectStreamMatchesOneShot(text, randomCuts(text.size(), seed),
                                       std::string(sample.name) + ", seed " + std::to_string(seed));
        }
    }
}

TEST(MarkdownStreamRendererTest, LongListsEqualOneShotRenderAndKeepTheirItems) {
    // GIVEN long lists: tight bullets with nested items and a lazy line, a numbered list that
    // turns loose far down, one that starts at 7, and bullets whose marker changes
    QString bullets;
    QString numbered;
    QString fromSeven;
    for (int n = 1; n <= 60; ++n) {
        bullets += QStringLiteral("- item %1 *x*\n").arg(n);
        if (n % 9 == 0) {
            bullets += QStringLiteral("  - nested %1\nlazy %1\n").arg(n);
        }
        numbered += QStringLiteral("%1. step %1\n").arg(n) + (n == 50 ? QStringLiteral("\n") : QString());
        fromSeven += QStringLiteral("%1) go `%1`\n").arg(n + 6);
    }
    QString itemsWithTables;
    for (int n = 1; n <= 40; ++n) {
        itemsWithTables += QStringLiteral("- item %1\n\n  | a |\n  |---|\n  | %1 |\n").arg(n);
    }
    const std::pair<const char*, QString> texts[] = {
        {"bullets", bullets + QStringLiteral("\nafter\n")},
        {"items that end with a table", itemsWithTables},
        {"numbered turning loose", numbered},
        {"numbered from seven", fromSeven + QStringLiteral("* other marker\n- back\n")},
    };
    for (const auto& [name, text] : texts) {
        // WHEN it streams in pieces of 1 to 80 characters, on pages of the usual size or on
        // pages that every part of a list fills
        // THEN after every piece the pages equal a one-shot render
        expectOnEveryPageSize(name, text);
    }
    // AND a list still growing keeps its complete items, also when it goes on on new pages
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    streamInPieces(stream, bullets, 7);
    EXPECT_GT(stream.keptListItems(), 55);
    MarkdownStreamRenderer paged(new QTextDocument(&stream));
    paged.setPageCharacters(100);
    streamInPieces(paged, bullets, 7);
    EXPECT_GT(paged.keptListItems(), 55);
    EXPECT_GT(paged.pages().size(), 2U);
}

TEST(MarkdownStreamRendererTest, LongQuotesEqualOneShotRenderAndKeepTheirBlocks) {
    // GIVEN long quotes: paragraphs of a few lines, blocks of every kind inside, a deeper quote,
    // a lazy line, and a table that takes the paragraph line before it
    QString paragraphs;
    QString blocks;
    for (int n = 1; n <= 60; ++n) {
        paragraphs += QStringLiteral("> Line %1 of a quoted answer.\n").arg(n) +
                      (n % 4 == 0 ? QStringLiteral(">\n") : QString());
        blocks += QStringLiteral("> - item %1\n>\n> ```\n> code %1\n> ```\n> > deeper %1\n>\n").arg(n) +
                  (n % 7 == 0 ? QStringLiteral("> line before\n> | a |\n> |---|\n> | %1 |\n>\n").arg(n)
                              : QString()) +
                  (n % 9 == 0 ? QStringLiteral("> para\nlazy %1\n>\n").arg(n) : QString());
    }
    const std::pair<const char*, QString> texts[] = {
        {"paragraphs", paragraphs + QStringLiteral("\nafter\n")},
        {"blocks of every kind", blocks},
    };
    for (const auto& [name, text] : texts) {
        // WHEN it streams in pieces of 1 to 80 characters, on usual pages or on pages that every
        // block fills
        // THEN after every piece the pages equal a one-shot render
        expectOnEveryPageSize(name, text);
    }
    // AND a quote still growing keeps its complete blocks: the first is never written again
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    EXPECT_TRUE(keepsFirstBlock(stream, document, paragraphs, {7}, 8));
    EXPECT_EQ(stream.settledBytes(), 0);
    EXPECT_EQ(dumpOf(document), oneShotDump(paragraphs));
}

TEST(MarkdownStreamRendererTest, AQuoteInAQuoteKeepsItsCompleteBlocks) {
    const auto paragraphsIn = [](const QString& prefix, const QString& before) {
        QString text = before;
        for (int n = 1; n <= 60; ++n) {
            text += prefix + QStringLiteral("Line %1 of a quoted answer.\n").arg(n) +
                    (n % 4 == 0 ? prefix.trimmed() + QLatin1Char('\n') : QString());
        }
        return text;
    };
    struct Case {
        const char* name;
        QString text;
        int block; // the first inner paragraph
    };
    const Case cases[] = {
        {"a quote in a quote", paragraphsIn(QStringLiteral("> > "), QString()), 0},
        {"after a paragraph of the outer quote",
         paragraphsIn(QStringLiteral("> > "), QStringLiteral("> Outer.\n>\n")), 1},
        {"three quotes deep", paragraphsIn(QStringLiteral("> > > "), QString()), 0},
    };
    for (const Case& item : cases) {
        // GIVEN paragraphs in a quote that ends a quote, streamed in 7-character pieces
        QTextDocument document;
        MarkdownStreamRenderer stream(&document);
        // WHEN each piece is shown, and the first inner paragraph is marked once more follow
        const bool kept = keepsBlock(stream, document, item.text, {7}, item.block + 8, item.block);
        // THEN it is never written again, and every frame equals the one-shot render, also when
        // the outer quote goes on after the inner one
        EXPECT_TRUE(kept) << item.name;
        EXPECT_EQ(stream.settledBytes(), 0) << item.name;
        EXPECT_EQ(dumpOf(document), oneShotDump(item.text)) << item.name;
        expectOnEveryPageSize(item.name,
                              item.text + QStringLiteral(">\n> outer again\n> > inner again\n\nafter\n"));
    }
}

TEST(MarkdownStreamRendererTest, OnSmallPagesEveryUpdateEqualsOneShotRender) {
    std::vector<Sample> corpus(std::begin(kPropertyCorpus), std::end(kPropertyCorpus));
    corpus.insert(corpus.end(), std::begin(kSamples), std::end(kSamples));
    std::map<std::string, size_t> mostPages;
    for (const Sample& sample : corpus) {
        const QString text = QString::fromUtf8(sample.markdown);
        // GIVEN pages that a settled block or a table part fills (one character), or a few blocks
        for (const int pageCharacters : {1, 60}) {
            for (unsigned seed = 0; seed < 6; ++seed) {
                // WHEN the answer comes in pieces of 1 to 80 characters
                // THEN after every piece the pages read as a one-shot render
                const size_t pages = expectStreamMatchesOneShot(text, randomCuts(text.size(), seed),
                                                                std::string(sample.name) + ", pages of " +
                                                                    std::to_string(pageCharacters) +
                                                                    ", seed " + std::to_string(seed),
                                                                pageCharacters);
                mostPages[sample.name] = std::max(mostPages[sample.name], pages);
            }
        }
    }
    // AND the texts of several blocks did go on on several pages (an open HTML block, which takes
    // the rest of "blocks without blank lines", grows on the page it began on)
    EXPECT_GE(mostPages["blocks without blank lines"], 2U);
    EXPECT_GT(mostPages["paragraphs and headings"], 2U);
    EXPECT_GT(mostPages["loose list across blank lines"], 2U);
}

namespace {

// Words with styles and non-ASCII letters until the text holds `chars` more characters.
QString wordsOf(qsizetype chars) {
    QString text;
    for (int n = 1; text.size() < chars; ++n) {
        text +=
            n % 5 == 0 ? QStringLiteral("W%1 **bold** `code` ünï ").arg(n) : QStringLiteral("word%1 ").arg(n);
    }
    return text;
}

QString tokenOf(qsizetype chars) {
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QString text;
    for (qsizetype i = 0; i < chars; ++i) {
        text += alphabet[i % alphabet.size()];
    }
    return text;
}

// Paragraphs and tokens long enough to be shown as several blocks, and later text that changes
// how the whole of them renders.
std::vector<std::pair<std::string, QString>> longCorpus() {
    const int chunk = MarkdownRenderer::kParagraphChunk;
    return {
        {"paragraph of several blocks with a soft break",
         "# Head\n\n" + wordsOf(2 * chunk) + "\n" + wordsOf(chunk + 300) + "\n\nafter\n"},
        {"openers closed far later", "Start *open " + wordsOf(chunk + 200) + " closed* and [link " +
                                         wordsOf(chunk + 100) + "](https://e.com) end"},
        {"unbroken token becoming an address", tokenOf(4 * chunk + 100) + "@example.com and more"},
        {"unbroken token then a host name", "x " + tokenOf(2 * chunk + 500) + "www.example.com more"},
        {"long line becoming a table header",
         "left " + wordsOf(chunk + 500) + " | middle " + wordsOf(chunk) + " | right\n-|-|-\n| 1 | 2 | 3 |\n"},
        {"long line becoming a heading", wordsOf(2 * chunk + 100) + "\n---\nafter " + wordsOf(chunk + 50)},
        {"long paragraph ended by a list", wordsOf(chunk + 700) + "\n- item\n" + tokenOf(10)},
        {"crlf lines, tabs and escapes", "> q\r\n\r\n" + wordsOf(chunk - 40) + "\ta\\*b &amp; " +
                                             wordsOf(chunk) + "\r\n" + wordsOf(chunk + 10) + "\r\n\r\nend"},
        {"CJK running into an address", QString(2 * chunk + 300, QChar(0x4E2D)) + "user@example.com and on"},
        {"digits running into a link", QString(2 * chunk + 200, QLatin1Char('7')) + "https://e.com/x more"},
        {"base64 with an entity cut in two",
         tokenOf(2 * chunk + 100) + "+/&amp;" + tokenOf(chunk) + "&#35; end"},
        {"Cyrillic words before an address", QString("слово ").repeated(400) + "www.example.com/path and on"},
        {"an address growing past the length shown as text",
         "Go to https://example.com/" + tokenOf(2 * chunk - 40) + "&amp" + tokenOf(30) + "&amp;x " +
             tokenOf(20) + " and www.example.org/" + tokenOf(3 * chunk) + ". Done"},
    };
}

} // namespace

TEST(MarkdownStreamRendererTest, LongParagraphsAndTokensEqualOneShotRender) {
    for (const auto& [name, text] : longCorpus()) {
        // GIVEN a long paragraph or token cut in two at many places, WHEN both pieces are shown
        for (qsizetype cut = 1; cut < text.size(); cut += 97) {
            expectStreamMatchesOneShot(text, {cut, text.size()}, name + ", cut " + std::to_string(cut));
        }
        // or streamed in pieces of 1 to 80 characters, or of 16 as a chat stream sends them
        for (unsigned seed = 0; seed < 3; ++seed) {
            expectStreamMatchesOneShot(text, randomCuts(text.size(), seed),
                                       name + ", seed " + std::to_string(seed));
        }
        // (also on pages that each block fills, so that every block of the paragraph begins one)
        size_t mostPages = 1;
        for (unsigned seed = 3; seed < 5; ++seed) {
            mostPages =
                std::max(mostPages,
                         expectStreamMatchesOneShot(text, randomCuts(text.size(), seed),
                                                    name + ", small pages, seed " + std::to_string(seed), 1));
        }
        EXPECT_GT(mostPages, 1U) << name;
        std::vector<qsizetype> sixteen;
        for (qsizetype at = 16; at < text.size() + 16; at += 16) {
            sixteen.push_back(std::min(at, text.size()));
        }
        // THEN after each the document equals a one-shot render of the text so far
        expectStreamMatchesOneShot(text, sixteen, name + ", 16 characters");
    }
}

TEST(MarkdownStreamRendererTest, LongLinesInQuotesAndItemsEqualOneShotRender) {
    for (const auto& [name, text] : longCorpus()) {
        // GIVEN each long paragraph or token above in a quote and in a list item (every line after
        // '>' or indented as the item's text)
        QString quoted = QStringLiteral("> ") + text;
        quoted.replace(QStringLiteral("\n"), QStringLiteral("\n> "));
        QString item = QStringLiteral("- first\n1.  ") + text;
        item.replace(QStringLiteral("\n"), QStringLiteral("\n    "));
        for (const auto& [container, contained] : {std::pair("quote", quoted), std::pair("item", item)}) {
            // WHEN it streams in pieces of 1 to 80 characters, on usual pages and on pages that
            // every block fills
            // THEN after every piece the pages equal a one-shot render
            for (const int pageCharacters : {MarkdownRenderer::kPageChars, 1}) {
                expectStreamMatchesOneShot(contained, randomCuts(contained.size(), 7),
                                           name + " in a " + container + ", pages of " +
                                               std::to_string(pageCharacters),
                                           pageCharacters);
            }
        }
    }
}

TEST(MarkdownStreamRendererTest, ABlockThatBeginsWithAWordThatBecomesAnAddressIsNotKept) {
    // GIVEN a paragraph whose block would begin after a space with a word that becomes an address
    // ("h", "https:/", "user") once more text arrives, at the top level, in a quote and in an item
    const QString filler(MarkdownRenderer::kParagraphChunk - 1, u'x');
    for (const QString& address : {QStringLiteral("https://example.com/docs"),
                                   QStringLiteral("www.example.org"), QStringLiteral("user@example.com")}) {
        for (const QString& container : {QString(), QStringLiteral("> "), QStringLiteral("- ")}) {
            const QString text = container + filler + u' ' + address + QStringLiteral(" and more words.");
            // WHEN it streams one character at a time from the place of the cut on
            std::vector<qsizetype> cuts;
            for (qsizetype at = container.size() + filler.size(); at <= text.size(); ++at) {
                cuts.push_back(at);
            }
            // THEN after every character the pages equal a one-shot render, which has no cut there
            expectStreamMatchesOneShot(text, cuts, (container + address).toStdString());
        }
    }
}

TEST(MarkdownStreamRendererTest, ALongParagraphOrTokenKeepsItsFullBlocks) {
    const int chunk = MarkdownRenderer::kParagraphChunk;
    const auto repeated = [](const QString& piece, qsizetype chars) {
        QString text;
        while (text.size() < chars) {
            text += piece;
        }
        return text;
    };
    const std::pair<const char*, QString> cases[] = {
        {"one line of words", wordsOf(5 * chunk)},
        {"one unbroken token", tokenOf(8 * chunk)},
        {"Cyrillic words", repeated(QStringLiteral("Значение параметра вычисляется заново. "), 5 * chunk)},
        {"CJK text without spaces", repeated(QStringLiteral("第一项的值由前一项计算得出。"), 8 * chunk)},
        {"a run of digits", repeated(QStringLiteral("0123456789"), 8 * chunk)},
        {"a base64 token", repeated(QStringLiteral("aGVsbG8+d29y/bGQ9"), 8 * chunk)},
        {"words after an unpaired star and angle bracket",
         QStringLiteral("Take 2 * 3 if a < b & c, ") + wordsOf(5 * chunk)},
        {"one long address", QStringLiteral("See https://example.com/") +
                                 repeated(QStringLiteral("segment-42/part/"), 8 * chunk)},
    };
    for (const auto& [name, text] : cases) {
        // GIVEN a paragraph of one long line streamed in 16-character pieces
        QTextDocument document;
        MarkdownStreamRenderer stream(&document);
        // WHEN each piece is shown, and the first block is marked once a second one follows
        const bool kept = keepsFirstBlock(stream, document, text, {16}, 2);
        // THEN the paragraph is shown as blocks of bounded length, the first one never
        // rendered again, and the document equals the one-shot render
        EXPECT_TRUE(kept) << name;
        EXPECT_GE(document.blockCount(), 4) << name;
        for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
            EXPECT_LE(block.length(), 2 * chunk + 80) << name;
        }
        EXPECT_EQ(dumpOf(document), oneShotDump(text)) << name;
    }
}

namespace {

// `count` lines of words, each after `prefix` (and the first after `first`).
QString linesOf(const QString& first, const QString& prefix, int count, const QString& words) {
    QString text;
    for (int n = 1; n <= count; ++n) {
        text += (n == 1 ? first : prefix) + words.arg(n) + u'\n';
    }
    return text;
}

} // namespace

TEST(MarkdownStreamRendererTest, ALongParagraphInAQuoteOrAListItemKeepsItsLinesAndBlocks) {
    const int chunk = MarkdownRenderer::kParagraphChunk;
    const QString words = QStringLiteral("Line %1 of a long answer with some words.");
    struct Case {
        const char* name;
        QString text;
        int block; // the paragraph's first block
    };
    const Case cases[] = {
        {"a quote of one paragraph", linesOf(QStringLiteral("> "), QStringLiteral("> "), 160, words), 0},
        {"a quote whose last paragraph grows",
         QStringLiteral("> First paragraph.\n>\n") +
             linesOf(QStringLiteral("> "), QStringLiteral(">"), 160, words),
         1},
        {"the second item of a list",
         QStringLiteral("- first item\n") + linesOf(QStringLiteral("- "), QStringLiteral("  "), 160, words),
         1},
        {"a numbered item with a wide marker",
         QStringLiteral("1. first item\n") +
             linesOf(QStringLiteral("2.  "), QStringLiteral("    "), 160, words),
         1},
        {"an item whose lines have other indents",
         QStringLiteral("* first item\n") + linesOf(QStringLiteral("* "), QStringLiteral(" \t "), 160, words),
         1},
        {"an item of a nested list",
         QStringLiteral("- first item\n") +
             linesOf(QStringLiteral("  - "), QStringLiteral("    "), 160, words),
         1},
        {"a loose nested item in a numbered item",
         QStringLiteral("1. first item\n2. second\n\n   * other\n\n   * ") +
             linesOf(QString(), QStringLiteral("     "), 160, words),
         3},
        {"a quote of one long line", QStringLiteral("> ") + wordsOf(5 * chunk), 0},
        {"an item of one long line", QStringLiteral("- first item\n10)   ") + wordsOf(5 * chunk), 1},
        {"a token in a quote", QStringLiteral("> ") + tokenOf(8 * chunk), 0},
    };
    for (const Case& item : cases) {
        // GIVEN one long paragraph of many lines in a quote or a list item, streamed in 7-character
        // pieces
        QTextDocument document;
        MarkdownStreamRenderer stream(&document);
        // WHEN each piece is shown, and the paragraph's first block is marked once a second follows
        const bool kept = keepsBlock(stream, document, item.text, {7}, item.block + 2, item.block);
        // THEN the paragraph is shown as blocks of bounded length, its first block is never written
        // again, and the document equals the one-shot render
        EXPECT_TRUE(kept) << item.name;
        EXPECT_GE(document.blockCount(), item.block + 4) << item.name;
        for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
            EXPECT_LE(block.length(), 2 * chunk + 80) << item.name;
        }
        EXPECT_EQ(dumpOf(document), oneShotDump(item.text)) << item.name;
    }
}

TEST(MarkdownStreamRendererTest, ALongLineAfterTheFirstLineOfAParagraphInAQuoteOrAnItemKeepsItsBlocks) {
    const QString words = wordsOf(6 * MarkdownRenderer::kParagraphChunk);
    struct Case {
        const char* name;
        QString text;
        int block; // the paragraph's first block
    };
    const Case cases[] = {
        {"a quote", QStringLiteral("> The first line of the quote.\n> ") + words, 0},
        {"a quote's second paragraph", QStringLiteral("> First paragraph.\n>\n> Its first line.\n> ") + words,
         1},
        {"a list item", QStringLiteral("- first item\n- The first line of the item.\n  ") + words, 1},
        {"a numbered item", QStringLiteral("1. first item\n2.  The first line of the item.\n    ") + words,
         1},
        {"an item of a nested list",
         QStringLiteral("- first item\n  - The first line of the item.\n    ") + words, 1},
    };
    for (const Case& item : cases) {
        // GIVEN a paragraph in a quote or a list item whose second line is long, streamed in
        // 7-character pieces
        QTextDocument document;
        MarkdownStreamRenderer stream(&document);
        // WHEN each piece is shown, and the block that the long line goes on in after the
        // paragraph's first block is marked once two more follow
        const bool kept = keepsBlock(stream, document, item.text, {7}, item.block + 3, item.block + 1);
        // THEN that block is never written again, and the document equals the one-shot render
        EXPECT_TRUE(kept) << item.name;
        EXPECT_EQ(dumpOf(document), oneShotDump(item.text)) << item.name;
        expectOnEveryPageSize(item.name, item.text.left(3 * MarkdownRenderer::kParagraphChunk));
    }
}

TEST(MarkdownStreamRendererTest, LongParagraphsInQuotesAndItemsEqualOneShotRender) {
    const QString words = QStringLiteral("Line %1 of a long answer with some words.");
    QString lazyQuote;
    QString markedQuote;
    QString longLineQuote = QStringLiteral("> ");
    for (int n = 1; n <= 60; ++n) {
        lazyQuote += (n % 7 == 0 ? QString() : QStringLiteral("> ")) + words.arg(n) + u'\n';
        markedQuote += QStringLiteral("> ") + words.arg(n) +
                       (n % 11 == 0   ? QStringLiteral(" *open")
                        : n % 13 == 0 ? QStringLiteral(" close* `a")
                        : n % 17 == 0 ? QStringLiteral("b` [x](https://e.com/%1)").arg(n)
                                      : QString()) +
                       u'\n';
        longLineQuote += words.arg(n) + u' ';
    }
    const QString item = linesOf(QStringLiteral("- "), QStringLiteral("  "), 60, words);
    const std::pair<const char*, QString> texts[] = {
        {"lazy lines in a quote", lazyQuote + QStringLiteral("\nafter\n")},
        {"marks across lines of a quote", markedQuote},
        {"a quote of one long line", longLineQuote + QStringLiteral("\n> ") + linesOf({}, {}, 30, words)},
        {"a quote ended by a setext line, a table and a deeper quote",
         linesOf(QStringLiteral("> "), QStringLiteral("> "), 40, words) + QStringLiteral("> ===\n") +
             linesOf(QStringLiteral("> "), QStringLiteral("> "), 40, words) +
             QStringLiteral("> | a |\n> |---|\n") +
             linesOf(QStringLiteral("> "), QStringLiteral("> "), 40, words) + QStringLiteral("> > deeper\n")},
        {"an item that the next item, a nested list and a loose paragraph follow",
         item + QStringLiteral("- next\n") + item + QStringLiteral("  - nested\n") + item +
             QStringLiteral("\n  loose\n") + linesOf(QStringLiteral("  "), QStringLiteral("  "), 40, words)},
        {"an item of lazy lines, marks and a list that begins under it",
         linesOf(QStringLiteral("10) "), QStringLiteral(""), 40, words) +
             QStringLiteral("2. two\n- [ ] task ") + linesOf({}, QStringLiteral("  "), 40, words) +
             QStringLiteral("  *a\n  b* c `d\n  e` end\n")},
    };
    for (const auto& [name, text] : texts) {
        // WHEN it streams in pieces of 1 to 80 characters, on pages of the usual size or on pages
        // that every block fills
        // THEN after every piece the pages equal a one-shot render
        expectOnEveryPageSize(name, text);
    }
}

TEST(MarkdownStreamRendererTest, KeepsClosedBlocksThatNoBlankLineFollows) {
    // GIVEN fenced blocks one after the other without blank lines, streamed in small pieces
    QString text;
    for (int i = 0; i < 50; ++i) {
        text += QStringLiteral("```\nblock %1\n```\n").arg(i);
    }
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    streamInPieces(stream, text, 7);
    // THEN all but the last blocks are kept and the document equals the one-shot render
    EXPECT_GT(stream.settledBytes(), text.toUtf8().size() * 9 / 10);
    EXPECT_EQ(dumpOf(document), oneShotDump(text));
}

TEST(MarkdownStreamRendererTest, ALongCodeOrHtmlBlockKeepsItsLinesAlsoWhenItEnds) {
    QString code = QStringLiteral("```py\n");
    QString html = QStringLiteral("<div>\n");
    for (int n = 1; n <= 300; ++n) {
        code += QStringLiteral("x%1 = f(%1)\n").arg(n) + (n % 50 == 0 ? QStringLiteral("\n") : QString());
        html += QStringLiteral("<p>line %1</p>\n").arg(n);
    }
    const std::pair<const char*, QString> cases[] = {
        {"code", code + QStringLiteral("```\nafter the code\n\nmore\n")},
        {"html", html + QStringLiteral("\nafter the html\n\nmore\n")},
    };
    for (const auto& [name, text] : cases) {
        // GIVEN a long code or HTML block, then paragraphs, streamed in small pieces
        QTextDocument document;
        MarkdownStreamRenderer stream(&document);
        // WHEN each piece is shown, and the block's first line is marked once it has more
        // THEN its first line was never written again, also not when the block ended, the block
        // is settled and the document equals the one-shot render
        EXPECT_TRUE(keepsFirstBlock(stream, document, text, {7, 3}, 3)) << name;
        EXPECT_GT(stream.settledBytes(), text.indexOf(QStringLiteral("after")) - 2) << name;
        EXPECT_EQ(dumpOf(document), oneShotDump(text)) << name;
    }
}

TEST(MarkdownStreamRendererTest, ALastLineThatTurnsOutToBeTheClosingFenceLeavesTheLinesBeforeAsTheyWere) {
    // GIVEN an open fence whose last line so far may still be text ("~~" or "``"), after a first
    // line that is empty, blank or not
    const char* const cases[] = {"~~~python\n\n~~|~\nafter", "```\n\n``|`\n\nafter", "~~~\n  \n~~|~\n",
                                 "~~~\ncode\n~~|~\nafter", "```\na\n\n``|`\n"};
    for (const char* item : cases) {
        const QString marked = QString::fromUtf8(item);
        const QString text = QString(marked).remove(u'|');
        // WHEN that line comes whole as the closing fence in the next frame
        // THEN both frames show what a one-shot render shows
        expectStreamMatchesOneShot(text, {marked.indexOf(u'|'), text.size()}, item);
    }
}

TEST(MarkdownStreamRendererTest, AGrowingTableGetsItsNewRowsInPlaceInPartsOfBoundedRows) {
    // GIVEN a long table after a line of text, streamed row by row in small pieces
    QString text = QStringLiteral("Here it is:\n| n | square |\n|---|--:|\n");
    for (int i = 1; i <= 120; ++i) {
        text += QStringLiteral("| %1 | **%2** |\n").arg(i).arg(i * i);
    }
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    const auto tables = [&] {
        std::vector<QTextTable*> found;
        for (QTextFrame* frame : document.rootFrame()->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(frame)) {
                found.push_back(table);
            }
        }
        return found;
    };
    // The QTextTable of each part as first seen once the part was full.
    std::vector<QTextTable*> fullParts;
    QTextTable* first = nullptr;
    QString received;
    for (const QString& piece : cut(text, {5, 9})) {
        // WHEN each piece is appended and shown
        stream.append(piece);
        stream.flush();
        received += piece;
        const std::vector<QTextTable*> now = tables();
        if (first == nullptr && received.count(QLatin1Char('\n')) > 4) {
            ASSERT_EQ(now.size(), 1U);
            first = now.front();
        }
        for (size_t part = fullParts.size(); part < now.size(); ++part) {
            const int full =
                part == 0 ? MarkdownRenderer::kFirstTablePart : MarkdownRenderer::kTableChunkRows;
            if (now[part]->rows() < full || part + 1 == now.size()) {
                break;
            }
            fullParts.push_back(now[part]);
        }
        for (size_t part = 0; part < fullParts.size(); ++part) {
            ASSERT_LT(part, now.size()) << "after " << received.size() << " characters";
            ASSERT_EQ(now[part], fullParts[part]) << "after " << received.size() << " characters";
        }
    }
    // THEN the table rendered early stays and shows the first rows; the rows are spread over
    // QTextTables of bounded length, the full ones never rendered again, and the document
    // equals the one-shot render
    const std::vector<QTextTable*> parts = tables();
    const int chunk = MarkdownRenderer::kTableChunkRows;
    const size_t partCount = 1 + (121 - MarkdownRenderer::kFirstTablePart + chunk - 1) / chunk;
    ASSERT_GT(partCount, 2U);
    ASSERT_EQ(parts.size(), partCount);
    EXPECT_EQ(parts.front(), first);
    EXPECT_EQ(fullParts.size(), partCount - 1);
    int rows = 0;
    for (QTextTable* part : parts) {
        EXPECT_LE(part->rows(), part == parts.front() ? MarkdownRenderer::kFirstTablePart : chunk);
        rows += part->rows();
    }
    EXPECT_EQ(rows, 121);
    EXPECT_EQ(dumpOf(document), oneShotDump(text));
}

TEST(MarkdownStreamRendererTest, ATableInAListItemOrAQuoteKeepsItsCompleteRows) {
    // The table's header line begins with `first`, its other lines with `rest`.
    const auto tableOf = [](const QString& first, const QString& rest, int rows) {
        QString text = first + QStringLiteral("| name | value |\n") + rest + QStringLiteral("|---|--:|\n");
        for (int row = 1; row <= rows; ++row) {
            text += rest + QStringLiteral("| r%1 | *%2* |\n").arg(row).arg(row * 7);
        }
        return text;
    };
    const int rows = MarkdownRenderer::kFirstTablePart + 2 * MarkdownRenderer::kTableChunkRows + 3;
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"the second item of a list", QStringLiteral("- first\n- the table:\n\n") +
                                          tableOf(QStringLiteral("  "), QStringLiteral("  "), rows)},
        {"an item that begins with it",
         QStringLiteral("- first\n") + tableOf(QStringLiteral("- "), QStringLiteral("  "), rows)},
        {"a numbered item with a wide marker",
         QStringLiteral("1. first\n2. second\n\n10.  the table:\n\n") +
             tableOf(QStringLiteral("      "), QStringLiteral("     "), rows)},
        {"a quote after a paragraph",
         QStringLiteral("> The table:\n>\n") + tableOf(QStringLiteral("> "), QStringLiteral("> "), rows)},
        {"a quote that begins with it", tableOf(QStringLiteral(">"), QStringLiteral(">"), rows)},
        {"a quote after a paragraph line",
         QStringLiteral("> The table:\n") + tableOf(QStringLiteral("> "), QStringLiteral("> "), rows)},
    };
    for (const Case& item : cases) {
        // GIVEN a long table that ends a list item or a quote, streamed in small pieces
        QTextDocument document;
        MarkdownStreamRenderer stream(&document);
        QPointer<QTextTable> first;
        bool marked = false;
        QString received;
        for (const QString& piece : cut(item.text, {7, 5, 11})) {
            // WHEN each piece is shown
            stream.append(piece);
            stream.flush();
            received += piece;
            QTextTable* shown = nullptr;
            for (QTextFrame* frame : document.rootFrame()->childFrames()) {
                shown = shown != nullptr ? shown : qobject_cast<QTextTable*>(frame);
            }
            if (!marked && shown != nullptr && shown->rows() > 4) {
                first = shown;
                marked = true;
                // its first body row, complete by now
                shown->cellAt(1, 0).firstCursorPosition().block().setUserState(7);
            }
            // THEN the table shown once it had complete rows is never written again: it stays, and
            // its first body row as first written
            if (marked) {
                ASSERT_FALSE(first.isNull()) << item.name << ", after " << received.size() << " characters";
                ASSERT_EQ(shown, first.data()) << item.name << ", after " << received.size() << " characters";
                ASSERT_EQ(shown->cellAt(1, 0).firstCursorPosition().block().userState(), 7) << item.name;
            }
        }
        ASSERT_FALSE(first.isNull()) << item.name;
        EXPECT_EQ(first->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("r1"))
            << item.name;
        // AND the document equals the one-shot render, also after every frame and once text follows
        EXPECT_EQ(dumpOf(document), oneShotDump(item.text)) << item.name;
        expectOnEveryPageSize(item.name, item.text);
        const QString after = item.text.startsWith(QLatin1Char('>'))
                                  ? QStringLiteral(">\n> more quoted text\n\nafter\n")
                                  : QStringLiteral("\n  more of the item\n- next item\n\nafter\n");
        expectOnEveryPageSize(std::string(item.name) + ", then text", item.text + after);
    }
}

TEST(MarkdownStreamRendererTest, ALongTableGoesOnOnPagesThatReadAsTheOneShotDocument) {
    // GIVEN small pages and an answer with two long tables, text between them, and rows that
    // change the table (a longer header cell, a row that is not complete yet)
    QString text = QStringLiteral("Intro line\n\n| name | value |\n|---|--:|\n");
    for (int row = 1; row <= 130; ++row) {
        text += QStringLiteral("| r%1 | *%2* |\n").arg(row).arg(row * 7);
    }
    text += QStringLiteral("\nbetween the tables\n\n- a\n- b\n\n| x | y | z |\n|-|-|-|\n");
    for (int row = 1; row <= 70; ++row) {
        text += QStringLiteral("| %1 | `c%1` | ünï |\n").arg(row);
    }
    text += QStringLiteral("\nend of the answer\n");
    const std::vector<std::vector<int>> cuts = {{7, 13}, randomSizes(11), {61}};
    for (const std::vector<int>& sizes : cuts) {
        QTextDocument document;
        MarkdownStreamRenderer stream(&document);
        stream.setPageCharacters(300);
        QString received;
        int piece = 0;
        size_t mostPages = 1;
        const qsizetype firstTableEnd = text.indexOf(QStringLiteral("between"));
        std::vector<QPointer<QTextDocument>> firstTablePages;
        for (const QString& part : cut(text, sizes)) {
            // WHEN the pieces are shown one by one
            stream.append(part);
            stream.flush();
            received += part;
            mostPages = std::max(mostPages, stream.pages().size());
            if (firstTablePages.empty() && received.size() >= firstTableEnd) {
                firstTablePages.assign(stream.pages().begin(), stream.pages().end());
            }
            // THEN the pages, one below the other, equal a one-shot render of the text so far
            if (++piece % 3 == 0) {
                ASSERT_EQ(
                    TextDocumentDump::dump(stream.pages(), MarkdownRenderer::kPageSeamProperty).toStdString(),
                    oneShotDump(received))
                    << "after " << received.size() << " characters";
            }
        }
        EXPECT_EQ(TextDocumentDump::dump(stream.pages(), MarkdownRenderer::kPageSeamProperty).toStdString(),
                  oneShotDump(text));
        // AND the tables did go on on pages of their own, none of which holds much more than a page,
        // and the first table's pages were kept once it was complete, never rendered again
        EXPECT_GT(firstTablePages.size(), 3U);
        for (const QPointer<QTextDocument>& page : firstTablePages) {
            EXPECT_FALSE(page.isNull());
        }
        EXPECT_GT(mostPages, 4U);
        EXPECT_GT(stream.pages().size(), 4U);
        for (QTextDocument* page : stream.pages()) {
            EXPECT_LT(page->characterCount(), 300 + 400);
        }
        // AND new text from the start drops the pages
        stream.setMarkdown(QStringLiteral("short"));
        EXPECT_EQ(stream.pages().size(), 1U);
        EXPECT_EQ(document.toPlainText(), QStringLiteral("short"));
    }
}

TEST(MarkdownStreamRendererTest, ARowThatGrowsKeepsItsCells) {
    // GIVEN a table whose last row is still arriving
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    stream.append(u"| a | b |\n|---|---|\n| 1 | 2 |\n| long");
    stream.flush();
    QTextTable* table = QTextCursor(document.lastBlock().previous()).currentTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 3);
    table->cellAt(2, 0).firstCursorPosition().block().setUserState(7);
    // WHEN more of that row arrives
    stream.append(u"er *text* | more");
    stream.flush();
    // THEN its cells show the new text in the same blocks: the table's rows were not replaced
    // (adding or removing rows makes Qt walk the whole document), and the document equals the
    // one-shot render
    ASSERT_EQ(table->rows(), 3);
    EXPECT_EQ(table->cellAt(2, 0).firstCursorPosition().block().userState(), 7);
    EXPECT_EQ(table->cellAt(2, 1).firstCursorPosition().block().text(), QStringLiteral("more"));
    EXPECT_EQ(dumpOf(document),
              oneShotDump(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n| longer *text* | more")));
    // AND a new row is added as a row
    stream.append(u"\n| 3 | 4 |\n");
    stream.flush();
    EXPECT_EQ(table->rows(), 4);
    EXPECT_EQ(dumpOf(document), oneShotDump(stream.markdown()));
}

TEST(MarkdownStreamRendererTest, ABurstIsShownOverSeveralFrames) {
    // GIVEN far more text than one frame shows, arriving at once
    QString text;
    for (int i = 0; text.toUtf8().size() < 3 * MarkdownStreamRenderer::kMaxBytesPerFrame; ++i) {
        text += QStringLiteral("Paragraph %1 with ünïcode, *style* and `code`.\n\n").arg(i);
    }
    QTextDocument document;
    MarkdownStreamRenderer stream(&document);
    int frames = 0;
    std::vector<qsizetype> shown;
    QObject::connect(&stream, &MarkdownStreamRenderer::rendered, [&] {
        ++frames;
        qsizetype characters = 0;
        for (const QTextDocument* page : stream.pages()) {
            characters += page->characterCount();
        }
        shown.push_back(characters);
    });
    stream.append(text);
    // WHEN the frames come
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return !stream.hasPendingUpdate(); }));
    // THEN each frame showed a part, and the last one equals the one-shot render
    EXPECT_GE(frames, 3);
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.front(), text.size() / 2);
    EXPECT_EQ(TextDocumentDump::dump(stream.pages(), MarkdownRenderer::kPageSeamProperty).toStdString(),
              oneShotDump(text));
}
