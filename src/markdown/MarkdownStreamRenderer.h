#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QTextCursor>
#include <QTimer>

#include <vector>

#include "markdown/MarkdownRenderer.h"

class QTextDocument;
class QTextTable;

namespace brivane::markdown {

// Renders Markdown that arrives in pieces into a QTextDocument without redoing the whole
// text for every piece. Top-level blocks that nothing later can change (a later top-level
// block has begun on a complete line) stay in the document; only the tail after them is
// parsed and rendered again. Updates are coalesced to at most one per frame, and a frame waits
// at least as long as the one before it took.
// A list that is still the last block keeps its complete items the same way, and an open
// fenced code block at the end only gets its new characters appended. A table at the end gets
// its new rows in place, a long paragraph at the end keeps its blocks that nothing later can
// change (see MarkdownRenderer::kParagraphChunk). Once a link reference
// definition appears (it can turn earlier text into links) every update renders the whole text.
// A long answer goes on on new pages (see MarkdownRenderer::kPageChars), which the renderer owns;
// the pages, one below the other, always end up showing what a one-shot render of the same text
// shows in one document.
class MarkdownStreamRenderer : public QObject, private MarkdownRenderer::PageSource {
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
    // Items of a list that is still growing at the end: those before `items` are kept.
    struct KeptItems {
        bool valid = false;
        int items = 0;
        int startLine = 0;       // line of the first item still rendered, in the tail
        qsizetype itemBytes = 0; // where that line begins in the source
        cmark_list_type listType = CMARK_NO_LIST;
        cmark_delim_type listDelim = CMARK_NO_DELIM;
        bool tight = true;
        int page = 0; // the page that `position` is in
        int position = 0;
        bool fresh = false;
        MarkdownRenderer::ListResume resume;
    };

    // A fenced code block still open at the end, shown as `text`: while only its text grows,
    // the new characters are appended instead of rendering the block again.
    struct OpenCode {
        bool valid = false;
        int startLine = 0;
        QString text;
    };

    // A table at the end whose complete rows stay: new rows are parsed with its header and
    // delimiter lines alone and added, instead of parsing and rendering the whole table again.
    struct OpenTable {
        bool valid = false;
        std::vector<QPointer<QTextTable>> parts; // the QTextTables that show it, in order
        QByteArray head;                         // the header and delimiter lines
        qsizetype nextRowBytes = 0;              // where the first row that is not kept begins in the source
        int keptRows = 0;                        // rows that stay, the header included
    };

    // A paragraph at the end whose first lines no later text can change: its later lines are
    // parsed after its last kept line alone and rendered after the kept text. A long paragraph
    // is kept up to the start of one of its blocks instead when that lies further on: the text
    // from there, mid-line, is parsed alone.
    struct OpenParagraph {
        bool valid = false;
        qsizetype lineBytes = 0; // where the last kept line (or the kept block's text) begins in the source
        int page = 0;            // the page that `position` is in
        int position = 0;        // where the break after it (or that block) is on that page
        int blockChars = 0;      // characters of the paragraph's block before `position`
        bool midLine = false;    // `lineBytes` is where a block of the paragraph begins, mid-line
        bool afterSpace = true;  // and the character before it is a space
        bool atBreak = true;     // `position` is the line break after the kept line, not a block start
    };

    int pageCharacters() const override;
    QTextDocument* pageAfter(QTextDocument* page) override;
    void startPageAtSettled();
    void keepPages(int count);
    int pageIndex(const QTextDocument* page) const;
    QTextDocument* lastPage() const;
    void endPageEdits();
    bool appendToOpenTable();
    bool appendToOpenList();
    void keepListAt(KeptItems& kept, const MarkdownRenderer& renderer) const;
    bool appendToOpenParagraph();
    void keepParagraphLines(cmark_node* paragraph, const MarkdownRenderer& renderer, std::string_view source,
                            const std::vector<size_t>& lineStarts, int firstLine, qsizetype sourceOffset,
                            bool midLine, bool afterSpace);
    void keepParagraphBlock(cmark_node* paragraph, const MarkdownRenderer& renderer, std::string_view source,
                            const std::vector<size_t>& lineStarts, qsizetype sourceOffset);
    void render(qsizetype maxBytes);
    void renderShown();
    void scanForReferenceDefinitions();
    void removeFrom(QTextDocument* page, int position, bool fresh);

    std::vector<QTextDocument*> pages_;  // the first is the one given; the others are children of this
    std::vector<QTextCursor> pageEdits_; // edit blocks open on pages begun in this frame
    QByteArray source_;
    qsizetype shownBytes_ = 0; // the part of source_ the document shows
    QChar heldHighSurrogate_;
    qsizetype settledBytes_ = 0;
    int pageCharacters_ = MarkdownRenderer::kPageChars;
    int settledPage_ = 0; // the page that settledPosition_ is in
    int settledPosition_ = 0;
    bool settledFresh_ = true;
    qsizetype scannedBytes_ = 0;
    qsizetype lineSearchedBytes_ = 0; // how far the incomplete last line was searched for its end
    bool wholeText_ = false;
    bool pending_ = false;
    KeptItems keptItems_;
    OpenCode openCode_;
    OpenTable openTable_;
    OpenParagraph openParagraph_;
    QTimer frameTimer_;
};

} // namespace brivane::markdown
