#pragma once

#include <string_view>
#include <vector>

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextList>
#include <QTextListFormat>

#include <cmark-gfm.h>

class QTextDocument;
class QTextTable;

namespace brivane::markdown {

// Writes a parsed Markdown tree into a QTextDocument through a text cursor.
// Every top-level block renders the same whatever follows it, so a caller may keep the
// blocks already written and re-render only a tail that can still change.
// Raw HTML is never interpreted: it shows as its literal text.
class MarkdownRenderer {
  public:
    static constexpr qreal kBasePointSize = 16.0;
    static constexpr qreal kCodePointSize = 14.0;
    static constexpr int kIndentWidth = 28;
    static constexpr qreal kBlockSpacing = 8.0;
    // Qt re-lays out every item of a QTextList whenever one is added, so long lists whose
    // markers do not count are made of several QTextLists of this many items.
    static constexpr int kListChunk = 16;
    // Qt lays out a whole QTextTable again whenever one of its cells changes, so a table of
    // more than kFirstTablePart rows (the header row included) is made of several QTextTables,
    // one below the other with the same column widths: the first of that many rows, the others
    // of kTableChunkRows.
    static constexpr int kFirstTablePart = 32;
    static constexpr int kTableChunkRows = 8;
    // Qt lays out a whole block again whenever its text changes, so a long top-level paragraph
    // is made of several blocks that read as one: a new one begins inside a text run once the
    // block holds this many characters, before a letter that follows a space, or, when there
    // is none, once it holds twice as many, before a letter that follows a letter or digit.
    static constexpr int kParagraphChunk = 1024;
    // Qt walks a whole document for its frames, and lays out its tables again, whenever a table
    // row is added or removed, and some of its layout work grows with the document too. So a
    // stream shows a long answer on pages (documents shown one below the other): the text after
    // a settled top-level block, the next part of a long top-level table or the next block of a
    // long top-level paragraph begins a new page once its page holds this many characters (by
    // default). A one-shot render keeps one document.
    static constexpr int kPageChars = 16 * 1024;
    // Marks a block that is there only because the text goes on on another page: it takes
    // almost no height, and the pages read as one document without it.
    static constexpr int kPageSeamProperty = QTextFormat::UserProperty;
    static void markPageSeam(QTextCursor& cursor);

    // Hands out the pages that the parts of a long table and the blocks of a long paragraph go on on.
    class PageSource {
      public:
        virtual ~PageSource() = default;
        // How many characters a page holds before the next part goes on on a new one.
        virtual int pageCharacters() const = 0;
        // A new page right after `page` (the pages that followed it are gone), holding one
        // empty block that becomes the seam.
        virtual QTextDocument* pageAfter(QTextDocument* page) = 0;

      protected:
        PageSource() = default;
        PageSource(const PageSource&) = default;
        PageSource& operator=(const PageSource&) = default;
    };

    // Where a line break was inserted, and how many characters its block held before it.
    struct LineBreak {
        QTextDocument* page = nullptr;
        int position = 0;
        int blockChars = 0;
    };
    // Where a top-level paragraph goes on in a block of its own: at `position` of `page`, the
    // start of that block, which shows the text node `text` from its UTF-16 index `offset` on.
    struct ParagraphCut {
        QTextDocument* page = nullptr;
        int position = 0;
        cmark_node* text = nullptr;
        qsizetype offset = 0;
        bool afterSpace = false;
    };

    // The regular (proportional) family at 16 points.
    static QFont baseFont();
    static QStringList monospaceFamilies();

    // Empties the document and sets its fonts and options for rendering.
    static void resetDocument(QTextDocument& document);
    // Renders a whole text, replacing what the document held.
    static void render(std::string_view utf8, QTextDocument& document);
    static void render(const QString& markdown, QTextDocument& document);

    // Turns the block at `position` back into a plain empty block that the next top-level
    // block may take over (after its text past `position` has been removed).
    static void resetBlock(QTextDocument& document, int position);

    // The text a code block shows, its lines separated by '\n' (one block per line).
    static QString codeBlockText(cmark_node* codeBlock);
    // Adds text to a code block that ends the document.
    static void appendCodeText(QTextDocument& document, QStringView text);
    // Adds the rows of a parsed table from its row `firstRow` on (0 is the header row) at the
    // end of `table`, the last QTextTable of those that show the table's earlier rows. Returns
    // the QTextTables added after it for rows that did not fit.
    static std::vector<QTextTable*> appendTableRows(QTextDocument& document, QTextTable* table,
                                                    cmark_node* tableNode, int firstRow, bool firstPart,
                                                    PageSource* pages = nullptr);
    // Renders the parsed row `rowNode` of `tableNode` again into row `row` of `table`, which
    // shows an earlier text of it: its cells change, the table's structure does not.
    static void renderTableRowAgain(QTextDocument& document, QTextTable* table, int row,
                                    cmark_node* tableNode, cmark_node* rowNode);
    // Makes `table` the last QTextTable of its table again, after those that followed it were
    // removed; `first` says that it holds the header row.
    static void endTableAt(QTextTable* table, bool first);

    // Renders at `position`, the end of the document. `atFreshBlock` says that the block there
    // is empty and unused (a new document, or the block Qt keeps after a table).
    MarkdownRenderer(QTextDocument& document, int position, bool atFreshBlock);

    // Lets long top-level tables and paragraphs go on on new pages; without one everything stays
    // in one document.
    void setPageSource(PageSource* pages);
    // The page the renderer writes to now: position() is in it.
    QTextDocument& document() const;

    void renderTopLevel(cmark_node* block);
    // Renders inline nodes, `first` and the siblings after it, at the position, in the formats
    // of a top-level paragraph whose block there holds `blockChars` characters already.
    void renderInlinesFrom(cmark_node* first, int blockChars);
    // The line breaks of the last top-level block (or of the inlines), in order.
    const std::vector<LineBreak>& lineBreaks() const;
    // Where the last top-level paragraph (or the inlines) went on in a new block, in order.
    const std::vector<ParagraphCut>& paragraphCuts() const;

    // A top-level list item by item, so that a stream can keep the items that are complete
    // and render the list on from there later.
    // How the list renders goes with it, so that its later items may be parsed without the
    // earlier ones (which would start a list of other numbers).
    struct ListResume {
        QPointer<QTextList> list;
        int nextNumber = 1;
        int itemsInList = 0;
        QTextListFormat format;
        bool writesNumbers = false;
        bool chunked = false;
        bool tight = true;
        QString delimiter;
    };
    void beginTopLevelList(cmark_node* list, const ListResume* resume = nullptr);
    void renderListItem(cmark_node* item);
    ListResume listResume() const;
    void endTopLevelList();

    int position() const;
    bool atFreshBlock() const;
    // The QTextTables of the last top-level block rendered, when it was a table.
    const std::vector<QTextTable*>& lastTable() const;

  private:
    struct ListState {
        QTextListFormat format;
        QTextList* list = nullptr;
        bool tight = true;
        bool writesNumbers = false; // Qt 6.4 lists always count from 1
        bool chunked = false;       // markers that do not count may span several QTextLists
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

    void startBlock(QTextBlockFormat blockFormat, const QTextCharFormat& charFormat);
    void startPendingItem();
    void insertText(const QString& text);
    void insertParagraphText(cmark_node* node);
    void pushFormat(const QTextCharFormat& modifier);
    void popFormat();
    void endContainer();

    void enterList(cmark_node* node);
    void enterItem(cmark_node* node);
    void enterTable(cmark_node* node);
    void enterTableCell();
    void leaveTable();
    void continueTable();
    void setTableColumns(cmark_node* node);
    void renderCodeBlock(cmark_node* node);
    void renderLiteralBlock(cmark_node* node);

    int indentLevel() const;
    QTextBlockFormat paragraphFormat() const;

    QTextDocument* document_;
    PageSource* pages_ = nullptr;
    QTextCursor cursor_;
    bool fresh_;
    int quoteDepth_ = 0;
    std::vector<ListState> lists_;
    TableState table_;
    std::vector<QTextCharFormat> formats_;
    cmark_node* skip_ = nullptr;
    std::vector<QTextTable*> lastTable_;
    std::vector<LineBreak> breaks_;
    std::vector<ParagraphCut> cuts_;
    int paragraphChars_ = -1; // characters in the block of a top-level paragraph; -1 elsewhere
};

} // namespace brivane::markdown
