#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QTimer>

#include <cmark-gfm.h>

#include "markdown/MarkdownPager.h"
#include "markdown/OpenList.h"
#include "markdown/OpenLiteralBlock.h"
#include "markdown/OpenParagraph.h"
#include "markdown/OpenQuote.h"
#include "markdown/OpenTable.h"
#include "markdown/ReferenceDefinitionScan.h"

class QTextDocument;

namespace brivane::markdown {

class MarkdownWriter;
class SourceLines;

// Renders Markdown that arrives in pieces without redoing the whole text for every piece, so that
// a frame costs about the same at the end of a long answer as at its start.
//
// Updates are coalesced to at most one per frame, and a frame waits at least as long as the one
// before it took. Every top-level block renders the same whatever follows it, so the top-level
// blocks before the last one that began on a complete line are settled: they stay in the pages
// and are never parsed again. Only the tail after them is parsed and written again, and even the
// tail is mostly kept, by the block at its end that can take new text on its own:
// - a table (OpenTable) keeps its complete rows and parses new rows under its header alone; a long
//   table is made of QTextTables of bounded rows;
// - a list at the start of the tail (OpenList) keeps its complete items and parses the later ones
//   alone, with its numbering carried over; a long list is made of QTextLists of bounded items;
// - a quote at the start of the tail (OpenQuote) keeps its complete blocks the same way;
// - a paragraph (OpenParagraph) keeps its lines (or its blocks: a long paragraph is made of blocks
//   of bounded length) before the first character that could still pair with later text; so does
//   one that ends a top-level quote or the last item of a top-level list (by its lines, or its
//   blocks on its first line);
// - an open fenced code block or HTML block (OpenLiteralBlock) only gets its new characters
//   appended.
// Each says whether it can take the new text; when none can, the tail is parsed and written
// again. Once a link reference definition appears (it can turn earlier text into links) every
// update renders the whole text.
//
// A long answer goes on on pages (MarkdownPager), which the renderer owns; the pages, one below
// the other, always show what a one-shot render (MarkdownRenderer::render) of the same text shows
// in one document.
class MarkdownStreamRenderer : public QObject {
    Q_OBJECT

  public:
    static constexpr int kFrameIntervalMs = 16;
    // What one frame shows at most of text that arrived at once, so that a burst never holds
    // the event loop for long; the rest follows on the next frames.
    static constexpr qsizetype kMaxBytesPerFrame = 32 * 1024;

    explicit MarkdownStreamRenderer(QTextDocument* document, QObject* parent = nullptr);

    // Adds a piece; the document follows within one frame (or at flush()).
    void append(QStringView piece);
    // Replaces the whole text and renders it at once.
    void setMarkdown(QStringView markdown);
    // Renders everything that is pending now.
    void flush();

    bool hasPendingUpdate() const;
    // How long a frame waits after the first piece that follows the last frame, in milliseconds:
    // at least one frame, and at least as long as the last frame held the event loop.
    int frameInterval() const;
    QString markdown() const;
    // Bytes of UTF-8 source whose blocks are kept and no longer re-rendered.
    qsizetype settledBytes() const;
    // Items of a list still growing at the end that are kept and no longer re-rendered.
    int keptListItems() const;
    // The documents that show the text, in order; the first is the one given. Later pages take
    // its document margin: a view that stacks them sets it to 0 and keeps a margin of its own.
    const std::vector<QTextDocument*>& pages() const;
    // How full a page gets before the text goes on on the next (tests use small pages).
    void setPageCharacters(int characters);

  signals:
    void rendered();
    void pageAdded(QTextDocument* page);
    // The pages after the first `count` are about to be deleted.
    void pagesRemoving(int count);

  private:
    // The last top-level block of a parsed tail that began on a complete line after its first
    // block (every block before it is closed for good), and the block its lines begin with.
    struct Boundary {
        cmark_node* block = nullptr;
        cmark_node* head = nullptr;
    };
    static Boundary boundaryOf(cmark_node* first, int completeLines);

    std::string_view shownText() const;
    void render(qsizetype maxBytes);
    void renderShown();
    bool continueAtEnd();
    void writeTail();
    void writeList(cmark_node* list, bool goesOn, MarkdownWriter& writer, const SourceLines& lines,
                   qsizetype tailStart);
    void keepAtEnd(cmark_node* last, const MarkdownWriter& writer, std::string_view tail,
                   const SourceLines& lines);
    void dropKeptBlocks();
    void dropKeptAtEnd();

    MarkdownPager pager_;
    QByteArray source_;
    qsizetype shownBytes_ = 0; // the part of source_ the pages show
    QChar heldHighSurrogate_;
    ReferenceDefinitionScan references_;
    bool wholeText_ = false;
    bool pending_ = false;
    std::optional<OpenTable> table_;
    std::optional<OpenParagraph> paragraph_;
    std::optional<OpenList> list_;
    std::optional<OpenQuote> quote_;
    std::optional<OpenLiteralBlock> literal_;
    QTimer frameTimer_;
};

} // namespace brivane::markdown
