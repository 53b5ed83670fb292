#include "markdown/MarkdownStreamRenderer.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

#include "markdown/MarkdownParser.h"
#include "markdown/MarkdownRenderer.h"
#include "markdown/MarkdownWriter.h"
#include "markdown/SourceLines.h"

namespace brivane::markdown {

MarkdownStreamRenderer::MarkdownStreamRenderer(QTextDocument* document, QObject* parent)
    : QObject(parent), pager_(document) {
    frameTimer_.setSingleShot(true);
    frameTimer_.setInterval(kFrameIntervalMs);
    connect(&frameTimer_, &QTimer::timeout, this, [this] { render(kMaxBytesPerFrame); });
    connect(&pager_, &MarkdownPager::pageAdded, this, &MarkdownStreamRenderer::pageAdded);
    connect(&pager_, &MarkdownPager::pagesRemoving, this, &MarkdownStreamRenderer::pagesRemoving);
    MarkdownRenderer::resetDocument(*document);
}

void MarkdownStreamRenderer::append(QStringView piece) {
    if (piece.isEmpty()) {
        return;
    }
    QString text;
    if (!heldHighSurrogate_.isNull()) {
        text.append(heldHighSurrogate_);
        heldHighSurrogate_ = QChar();
    }
    text.append(piece);
    // A surrogate pair cut between two pieces is joined before it becomes UTF-8.
    if (text.back().isHighSurrogate()) {
        heldHighSurrogate_ = text.back();
        text.chop(1);
    }
    if (text.isEmpty()) {
        return;
    }
    source_.append(text.toUtf8());
    pending_ = true;
    if (!frameTimer_.isActive()) {
        frameTimer_.start();
    }
}

void MarkdownStreamRenderer::setMarkdown(QStringView markdown) {
    frameTimer_.stop();
    source_ = markdown.toUtf8();
    shownBytes_ = 0;
    frameTimer_.setInterval(kFrameIntervalMs);
    heldHighSurrogate_ = QChar();
    references_ = ReferenceDefinitionScan();
    wholeText_ = false;
    dropKeptBlocks();
    pending_ = true;
    flush();
}

bool MarkdownStreamRenderer::hasPendingUpdate() const {
    return pending_;
}

int MarkdownStreamRenderer::frameInterval() const {
    return frameTimer_.interval();
}

QString MarkdownStreamRenderer::markdown() const {
    QString text = QString::fromUtf8(source_);
    if (!heldHighSurrogate_.isNull()) {
        text.append(heldHighSurrogate_);
    }
    return text;
}

qsizetype MarkdownStreamRenderer::settledBytes() const {
    return pager_.settledBytes();
}

int MarkdownStreamRenderer::keptListItems() const {
    return list_ ? list_->items() : 0;
}

const std::vector<QTextDocument*>& MarkdownStreamRenderer::pages() const {
    return pager_.pages();
}

void MarkdownStreamRenderer::setPageCharacters(int characters) {
    pager_.setPageCharacters(characters);
}

void MarkdownStreamRenderer::flush() {
    render(source_.size());
}

std::string_view MarkdownStreamRenderer::shownText() const {
    return std::string_view(source_.constData(), static_cast<size_t>(shownBytes_));
}

// Nothing is kept: the next update writes the whole text.
void MarkdownStreamRenderer::dropKeptBlocks() {
    pager_.settle(0, pager_.settled());
    dropKeptAtEnd();
}

// Shows at most `maxBytes` more of the source, cut before a character; the rest follows a frame later.
void MarkdownStreamRenderer::render(qsizetype maxBytes) {
    frameTimer_.stop();
    if (!pending_) {
        return;
    }
    qsizetype end = source_.size();
    if (end - shownBytes_ > maxBytes) {
        end = shownBytes_ + maxBytes;
        while (end > shownBytes_ && (static_cast<unsigned char>(source_[end]) & 0xC0) == 0x80) {
            --end;
        }
    }
    shownBytes_ = end;
    pending_ = shownBytes_ < source_.size();
    QElapsedTimer busy;
    busy.start();
    renderShown();
    pager_.endPageEdits();
    emit rendered();
    // The next frame waits at least as long as this one held the event loop (the view's layout,
    // run from `rendered`, included): a block that is slow to lay out never holds the interface
    // for more than about half of the time.
    frameTimer_.setInterval(static_cast<int>(std::clamp<qint64>(busy.elapsed(), kFrameIntervalMs, 1000)));
    if (pending_) {
        frameTimer_.start();
    }
}

void MarkdownStreamRenderer::renderShown() {
    if (!wholeText_ && references_.findsIn(shownText())) {
        wholeText_ = true;
        dropKeptBlocks();
    }
    if (!wholeText_ && continueAtEnd()) {
        return;
    }
    writeTail();
}

// The block at the end that can take the new text on its own does.
bool MarkdownStreamRenderer::continueAtEnd() {
    if (table_) {
        const OpenTable::Take take = table_->take(shownText(), pager_);
        if (take == OpenTable::Take::Taken) {
            return true;
        }
        if (take == OpenTable::Take::Closed) {
            dropKeptAtEnd(); // the text after the table is the tail now
        }
    }
    if (literal_) {
        const OpenLiteralBlock::Take take = literal_->take(shownText(), pager_);
        if (take == OpenLiteralBlock::Take::Taken) {
            return true;
        }
        if (take == OpenLiteralBlock::Take::Closed) {
            dropKeptAtEnd();
        }
    }
    if (paragraph_) {
        if (std::optional<OpenParagraph::Taken> taken = paragraph_->take(shownText(), pager_)) {
            paragraph_ = std::move(taken->keeps);
            return true;
        }
        paragraph_.reset();
    }
    // A list or quote writes its last blocks again, and says what a paragraph or a table that ends
    // it keeps.
    if ((list_ && list_->take(shownText(), pager_, paragraph_, table_)) ||
        (quote_ && quote_->take(shownText(), pager_, paragraph_, table_))) {
        return true;
    }
    table_.reset();
    paragraph_.reset();
    literal_.reset();
    return false;
}

void MarkdownStreamRenderer::dropKeptAtEnd() {
    table_.reset();
    paragraph_.reset();
    list_.reset();
    quote_.reset();
    literal_.reset();
}

// A table that follows paragraph lines splits their paragraph in two: the lines before the table
// come out as a paragraph without a line (0), and the table carries the line the paragraph began
// on. Both begin there, so the paragraph is where the boundary lies. (A line that could still
// join the block before it, as a lazy continuation, a setext underline or a table's delimiter
// row, does not begin a block.)
MarkdownStreamRenderer::Boundary MarkdownStreamRenderer::boundaryOf(cmark_node* first, int completeLines) {
    Boundary boundary;
    cmark_node* head = first;
    for (cmark_node* block = first; block != nullptr; block = cmark_node_next(block)) {
        cmark_node* const previous = cmark_node_previous(block);
        if (previous == nullptr || cmark_node_get_start_line(previous) > 0) {
            head = block;
        }
        const int line = cmark_node_get_start_line(block);
        if (head != first && line >= 2 && line <= completeLines) {
            boundary = Boundary{block, head};
        }
    }
    return boundary;
}

// Parses the tail after the settled text and writes it again, from the kept items of a list that
// opens it when there are some; the blocks before its last one that began on a complete line
// become settled.
void MarkdownStreamRenderer::writeTail() {
    const qsizetype tailStart = pager_.settledBytes();
    const std::string_view tail = shownText().substr(static_cast<size_t>(tailStart));
    const SourceLines lines(tail);
    const MarkdownTree tree = MarkdownParser::parse(tail);
    cmark_node* const first = cmark_node_first_child(tree.get());
    cmark_node* const last = cmark_node_last_child(tree.get());
    const Boundary boundary = wholeText_ ? Boundary{} : boundaryOf(first, lines.complete());

    const cmark_node_type firstType =
        first != nullptr && !wholeText_ ? cmark_node_get_type(first) : CMARK_NODE_NONE;
    if (!wholeText_ && pager_.startPageAtSettledIfFull()) {
        // Their kept parts are on the page before.
        list_.reset();
        quote_.reset();
    }
    const bool goesOn = (firstType == CMARK_NODE_LIST && list_ && list_->goesOnAs(first, pager_)) ||
                        (firstType == CMARK_NODE_BLOCK_QUOTE && quote_ && quote_->goesOnAs(first, pager_));
    if (!goesOn) {
        list_.reset();
        quote_.reset();
        if (tailStart == 0) {
            pager_.startOver();
        }
    }
    const PagePlace start = !goesOn ? pager_.settled() : list_ ? list_->place() : quote_->place();
    // One edit block: the layout runs once per update, not after every insertion.
    QTextCursor edit(pager_.page(start.page));
    edit.beginEditBlock();
    if (tailStart > 0 || goesOn) {
        pager_.removeFrom(start);
    }
    MarkdownWriter writer(*pager_.page(start.page), start.position, start.fresh);
    writer.setPageSource(&pager_);
    PagePlace boundaryPlace = pager_.settled();
    for (cmark_node* block = first; block != nullptr; block = cmark_node_next(block)) {
        if (block == boundary.head) {
            boundaryPlace = pager_.placeOf(writer);
        }
        if (block == first && firstType == CMARK_NODE_LIST) {
            writeList(first, goesOn, writer, lines, tailStart);
        } else if (block == first && firstType == CMARK_NODE_BLOCK_QUOTE) {
            writer.beginTopLevelQuote(goesOn && quote_->shows());
            const int kept = goesOn ? quote_->blocks() : 0;
            quote_ = OpenQuote::write(first, goesOn ? quote_->depth() : 1, kept, kept, writer, lines,
                                      tailStart, 0, pager_, quote_);
            writer.endTopLevelQuote();
        } else {
            writer.writeTopLevel(block);
        }
    }
    if (boundary.block != nullptr) {
        const int line = cmark_node_get_start_line(boundary.block);
        pager_.settle(tailStart + static_cast<qsizetype>(lines.start(line)), boundaryPlace);
        list_.reset();
        quote_.reset();
    }
    keepAtEnd(last, writer, tail, lines);
    edit.endEditBlock();
}

// Writes the list that opens the tail, from its kept items on when it goes on from them, and
// keeps its items before the last one that began on a complete line (it closes them for good).
void MarkdownStreamRenderer::writeList(cmark_node* list, bool goesOn, MarkdownWriter& writer,
                                       const SourceLines& lines, qsizetype tailStart) {
    writer.beginTopLevelList(list, goesOn ? &list_->resume() : nullptr);
    int index = goesOn ? list_->items() : 0;
    for (cmark_node* item = MarkdownParser::childAt(list, index); item != nullptr;
         item = cmark_node_next(item), ++index) {
        const int line = cmark_node_get_start_line(item);
        if (index > 0 && line <= lines.complete()) {
            list_ = OpenList::keptAt(list, index, line, tailStart + static_cast<qsizetype>(lines.start(line)),
                                     writer, pager_);
        }
        writer.writeListItem(item);
    }
    writer.endTopLevelList();
}

// The block at the end of a tail just written keeps what no later text changes: an open code or
// HTML block its text, a paragraph its first lines (also one that ends a quote or a list), a table
// its complete rows.
void MarkdownStreamRenderer::keepAtEnd(cmark_node* last, const MarkdownWriter& writer, std::string_view tail,
                                       const SourceLines& lines) {
    if (wholeText_ || last == nullptr) {
        return;
    }
    const qsizetype tailStart = static_cast<qsizetype>(tail.data() - source_.constData());
    literal_ = OpenLiteralBlock::atEnd(last, tail, lines, tailStart, pager_);
    if (cmark_node_get_type(last) == CMARK_NODE_PARAGRAPH && cmark_node_get_start_line(last) >= 1) {
        paragraph_ = OpenParagraph::kept(
            last, writer, OpenParagraph::Parsed{tail, lines, cmark_node_get_start_line(last), tailStart},
            pager_, std::nullopt);
    } else {
        paragraph_ = OpenParagraph::keptInContainer(
            last, writer, OpenParagraph::Parsed{tail, lines, 1, tailStart}, shownText(), pager_);
    }
    table_ =
        OpenTable::atEnd(last, writer.lastTable(), writer.lastTableInTightList(), tail, lines, tailStart);
}

} // namespace brivane::markdown
