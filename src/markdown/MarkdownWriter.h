#pragma once

#include <vector>

#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextList>
#include <QTextListFormat>

#include <cmark-gfm.h>

#include "markdown/MarkdownRenderer.h"

class QTextDocument;
class QTextTable;

namespace brivane::markdown {

class PageSource;

// Writes a parsed Markdown tree into a QTextDocument through a text cursor, top-level block by
// top-level block. Besides whole blocks it writes the parts a stream renders again on their own:
// the items of a list after its kept ones, the inlines of a paragraph after its kept text, the
// rows of a table after its kept rows. What it reports (line breaks, paragraph cuts, how a list
// goes on) tells the stream where it may keep text.
class MarkdownWriter {
  public:
    // Where a line break was inserted, and how many characters its block held before it.
    struct LineBreak {
        QTextDocument* page = nullptr;
        int position = 0;
        int blockChars = 0;
    };
    // Where a paragraph goes on in a block of its own: at `position` of `page`, the start of
    // that block, which shows the text node `text` from its UTF-16 index `offset` on.
    struct ParagraphCut {
        QTextDocument* page = nullptr;
        int position = 0;
        cmark_node* text = nullptr;
        qsizetype offset = 0;
        bool afterSpace = false;
        bool mayKeep = true; // no later text can change how the text before the cut shows
    };
    // How a top-level list renders on, so that its later items may be parsed without the
    // earlier ones (which would start a list of other numbers).
    struct ListResume {
        QPointer<QTextList> list;
        int nextNumber = 1;
        int itemsInList = 0;
        QTextListFormat format;
        bool writesNumbers = false;
        bool tight = true;
        QString delimiter;
    };

    // Writes at `position`, the end of the document. `atFreshBlock` says that the block there
    // is empty and unused (a new document, or the block Qt keeps after a table).
    MarkdownWriter(QTextDocument& document, int position, bool atFreshBlock);

    // Lets long tables, lists and paragraphs go on on new pages; without one everything stays in
    // one document.
    void setPageSource(PageSource* pages);
    // The page the writer writes to now: position() is in it.
    QTextDocument& document() const;
    int position() const;
    bool atFreshBlock() const;

    void writeTopLevel(cmark_node* block);
    // Writes inline nodes, `first` and the siblings after it, at the position, in the formats
    // of a paragraph whose block there holds `blockChars` characters: a top-level one, or one in
    // the quote or list item begun before (beginTopLevelQuote, resumeTopLevelList).
    void writeInlinesFrom(cmark_node* first, int blockChars);
    // The line breaks of the last top-level block (or of the inlines), in order.
    const std::vector<LineBreak>& lineBreaks() const;
    // Where the last paragraph (or the inlines) went on in a new block, in order.
    const std::vector<ParagraphCut>& paragraphCuts() const;
    // Whether the last paragraph written stood in an item of a tight list.
    bool lastParagraphInTightList() const;
    // The QTextTables of the last table written in the last top-level block, list item or quote
    // block written (none when it held no table).
    const std::vector<QTextTable*>& lastTable() const;
    // Whether the last table written stood in an item of a tight list.
    bool lastTableInTightList() const;

    // A top-level list item by item, so that a stream can keep the items that are complete
    // and write the list on from there later.
    void beginTopLevelList(cmark_node* list, const ListResume* resume = nullptr);
    void writeListItem(cmark_node* item);
    // Goes on inside the last item of a top-level list already written, or of a list `depth` - 1
    // levels down in it (to write the rest of its paragraph with writeInlinesFrom); `tight` is
    // that item's list's. endTopLevelList() ends it.
    void resumeTopLevelList(bool tight, int depth = 1);
    ListResume listResume() const;
    void endTopLevelList();

    // A top-level quote block by block, so that a stream can keep the blocks that are complete.
    // `goesOn`: the quote goes on after blocks of it shown before, which end at the position.
    void beginTopLevelQuote(bool goesOn = false);
    // Whether the top-level quote or list being written shows a block so far.
    bool containerShowsBlocks() const;
    void writeQuoteChild(cmark_node* child);
    void endTopLevelQuote();
    // A quote that is a block of the quote written block by block, itself written block by block.
    void beginInnerQuote();
    void endInnerQuote();

    // Marks the first block of a new page as the seam that joins it to `pageBefore`: it takes almost
    // no height and keeps the spacing below the last block of `pageBefore`, so that the next block
    // stands as far below that one as in one document.
    static void markPageSeam(QTextCursor& cursor, const QTextDocument& pageBefore);
    // Turns the block at `position` back into a plain empty block that the next top-level
    // block may take over (after its text past `position` has been removed).
    static void resetBlock(QTextDocument& document, int position);
    // The text a code or HTML block shows, its lines separated by '\n' (one block per line).
    static QString literalText(cmark_node* block);
    // Adds text to a code or HTML block that ends the document.
    static void appendLines(QTextDocument& document, QStringView text);
    // Removes the last `characters` characters of a code or HTML block that ends the document: the
    // end of its last line, or the whole line with the break before it, whose block then hands its
    // closing margin to the one before.
    static void removeLastLine(QTextDocument& document, int characters);
    // Adds the rows of a parsed table from its row `firstRow` on (0 is the header row) at the
    // end of `table`, the last QTextTable of those that show the table's earlier rows. Returns
    // the QTextTables added after it for rows that did not fit. `inQuote`: the table stands in a
    // quote, whose text looks muted.
    static std::vector<QTextTable*> appendTableRows(QTextDocument& document, QTextTable* table,
                                                    cmark_node* tableNode, int firstRow, bool firstPart,
                                                    PageSource* pages = nullptr, bool inQuote = false);
    // Writes the parsed row `rowNode` of `tableNode` again into row `row` of `table`, which
    // shows an earlier text of it: its cells change, the table's structure does not.
    static void writeTableRowAgain(QTextDocument& document, QTextTable* table, int row, cmark_node* tableNode,
                                   cmark_node* rowNode, bool inQuote = false);
    // Makes `table` the last QTextTable of its table again, after those that followed it were
    // removed; `first` says that it holds the header row.
    static void endTableAt(QTextTable* table, bool first);

  private:
    struct ListState {
        QTextListFormat format;
        QTextList* list = nullptr;
        bool tight = true;
        bool writesNumbers = false; // numbered lists write their numbers, so they may span QTextLists
        int itemsInList = 0;
        int nextNumber = 1;
        QString delimiter;
        bool itemPending = false;
        QString itemPrefix;
    };
    struct TableState {
        QTextTable* table = nullptr;
        int rows = 0;
        int columns = 0;
        int row = -1;
        int column = -1;
        bool headerRow = false;
        int rowsLeft = 0; // rows that go into QTextTables after this one
        std::vector<Qt::Alignment> alignments;
    };

    void walk(cmark_node* node);
    void enter(cmark_node* node);
    void leave(cmark_node* node);
    void enterBlock(cmark_node* node);
    void enterInline(cmark_node* node);

    void startBlock(QTextBlockFormat blockFormat, const QTextCharFormat& charFormat);
    bool pageIsFull() const;
    void goOnOnNewPage();
    void startPendingItem();
    void hangNumber(const ListState& item, const QTextCharFormat& charFormat);
    void insertText(const QString& text);
    void insertParagraphText(cmark_node* node);
    void pushFormat(const QTextCharFormat& modifier);
    void popFormat();
    void endContainer();

    void enterQuote();
    void leaveQuote();
    void enterTopLevelContainer();
    void goOnInContainer();
    void enterList(cmark_node* node);
    void enterItem(cmark_node* node);
    void enterHeading(cmark_node* node);
    void enterLink(cmark_node* node);
    static qsizetype linkTextSize(cmark_node* link);
    void enterTable(cmark_node* node);
    void enterTableRow(cmark_node* node);
    void enterTableCell(cmark_node* node);
    void leaveTable();
    void continueTable();
    void setTableColumns(cmark_node* node);
    void writeCodeBlock(cmark_node* node);
    void writeLiteralBlock(cmark_node* node);

    int indentLevel() const;
    QTextBlockFormat paragraphFormat() const;
    QTextBlockFormat continuationFormat() const;

    QTextDocument* document_;
    PageSource* pages_ = nullptr;
    QTextCursor cursor_;
    bool fresh_;
    int quoteDepth_ = 0;
    int quoteChildren_ = 0; // blocks written of a top-level quote
    std::vector<ListState> lists_;
    TableState table_;
    std::vector<QTextCharFormat> formats_;
    cmark_node* skip_ = nullptr;
    std::vector<QTextTable*> lastTable_;
    std::vector<LineBreak> breaks_;
    std::vector<ParagraphCut> cuts_;
    int paragraphChars_ = -1; // characters in the block of a paragraph (which may be cut); -1 elsewhere
    cmark_node* plainLink_ = nullptr; // a link too long to be one, shown as text
    qsizetype plainLinkChars_ = 0;    // the characters of its text
    bool paragraphInTightList_ = false;
    bool tableInTightList_ = false;
    int blocksStarted_ = 0;
    int containerEntryBlocks_ = 0; // blocks started before the top-level container began; -1: it goes on
    // The spacing the last block of a top-level container had before the container's end set its own.
    static constexpr int kSpacingBeforeContainerEnd = MarkdownRenderer::kPageSeamProperty + 1;
    static_assert(kSpacingBeforeContainerEnd != MarkdownRenderer::kParagraphGoesOnProperty);
};

} // namespace brivane::markdown
