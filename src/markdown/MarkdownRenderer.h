#pragma once

#include <string_view>

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextFormat>

class QTextDocument;

namespace brivane::markdown {

// Renders Markdown (GitHub-flavoured) into a QTextDocument, and the sizes every part of the
// engine shares. Every top-level block renders the same whatever follows it, so a stream may keep
// the blocks already written and render only a tail that can still change (MarkdownStreamRenderer).
// Raw HTML is never interpreted: it shows as its literal text.
class MarkdownRenderer {
  public:
    static constexpr qreal kBasePointSize = 16.0;
    static constexpr qreal kCodePointSize = 14.0;
    static constexpr int kIndentWidth = 28;
    static constexpr qreal kBlockSpacing = 8.0;
    // Qt re-lays out every item of a QTextList whenever one is added, so long lists are made of
    // several QTextLists of this many items.
    static constexpr int kListChunk = 16;
    // Lists and quotes nested deeper than this are shown at this depth, so that their text stays
    // in view in a narrow window.
    static constexpr int kMaxIndentLevels = 8;
    // Qt lays out a whole QTextTable again whenever one of its cells changes, so a table of
    // more than kFirstTablePart rows (the header row included) is made of several QTextTables,
    // one below the other with the same column widths: the first of that many rows, the others
    // of kTableChunkRows.
    static constexpr int kFirstTablePart = 32;
    static constexpr int kTableChunkRows = 8;
    // Qt lays out a whole block again whenever its text changes, so a long paragraph is made of
    // several blocks that read as one: a new one begins inside a text run once the block holds
    // this many characters, after a space before a character that cannot begin other syntax, or,
    // when there is none, once it holds twice as many, between two characters of a word.
    static constexpr int kParagraphChunk = 1024;
    // Qt walks a whole document for its frames, and lays out its tables again, whenever a table
    // row is added or removed, and some of its layout work grows with the document too. So a
    // stream shows a long answer on pages (documents shown one below the other): the text after
    // a settled top-level block, the next part of a long table, list or quote, or the next block
    // of a long paragraph begins a new page once its page holds this many characters (by
    // default). A one-shot render keeps one document.
    static constexpr int kPageChars = 16 * 1024;
    // Marks a block that is there only because the text goes on on another page: the pages read
    // as one document without it.
    static constexpr int kPageSeamProperty = QTextFormat::UserProperty;
    // Marks a block that goes on with the paragraph of the block before it (ParagraphFlow lays
    // its first line out after that block's last line).
    static constexpr int kParagraphGoesOnProperty = QTextFormat::UserProperty + 2;

    // The regular (proportional) family at 16 points.
    static QFont baseFont();
    static QStringList monospaceFamilies();

    // Empties the document and sets its fonts and options for rendering.
    static void resetDocument(QTextDocument& document);
    // Renders a whole text, replacing what the document held.
    static void render(std::string_view utf8, QTextDocument& document);
    static void render(const QString& markdown, QTextDocument& document);
};

} // namespace brivane::markdown
