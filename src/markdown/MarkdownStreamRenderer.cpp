#include "markdown/MarkdownStreamRenderer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include <QElapsedTimer>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <cmark-gfm-core-extensions.h>

#include "markdown/MarkdownParser.h"
#include "markdown/MarkdownRenderer.h"

namespace brivane::markdown {

namespace {

// A line that may hold a link reference definition, also inside quotes and list items.
// Such a definition can turn text anywhere before it into a link.
bool mayDefineReference(std::string_view line) {
    size_t i = 0;
    const auto at = [&](size_t index) { return index < line.size() ? line[index] : '\0'; };
    for (;;) {
        while (at(i) == ' ' || at(i) == '\t') {
            ++i;
        }
        if (at(i) == '>') {
            ++i;
            continue;
        }
        if ((at(i) == '-' || at(i) == '*' || at(i) == '+') && (at(i + 1) == ' ' || at(i + 1) == '\t')) {
            i += 2;
            continue;
        }
        size_t digits = i;
        while (at(digits) >= '0' && at(digits) <= '9') {
            ++digits;
        }
        if (digits > i && (at(digits) == '.' || at(digits) == ')') &&
            (at(digits + 1) == ' ' || at(digits + 1) == '\t')) {
            i = digits + 2;
            continue;
        }
        break;
    }
    return at(i) == '[' && line.find("]:", i + 1) != std::string_view::npos;
}

// A line, maybe not complete yet, whose first character already rules a link reference definition
// out, in a quote or list item or not.
bool cannotDefineReference(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    return i < line.size() && std::string_view("[>-*+0123456789").find(line[i]) == std::string_view::npos;
}

// Where each line begins; a last line without its line end is not complete, so the number of
// complete lines is one less than the result's size.
std::vector<size_t> lineStartsOf(std::string_view text) {
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] != '\n')) {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

// Whether the line that ends where `text` ends (at a line start) holds nothing but blanks.
bool lineBeforeIsBlank(std::string_view text) {
    size_t end = text.size();
    if (end > 0 && text[end - 1] == '\n') {
        --end;
    }
    if (end > 0 && text[end - 1] == '\r') {
        --end;
    }
    size_t start = end;
    while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r') {
        --start;
    }
    return text.substr(start, end - start).find_first_not_of(" \t") == std::string_view::npos;
}

bool isBreak(cmark_node* node) {
    const cmark_node_type type = cmark_node_get_type(node);
    return type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK;
}

// The lines of a paragraph, from its first, that no later text can change: those before the
// first line with a character that could still pair with later text (an emphasis, bracket,
// backtick or angle bracket without its partner stays in a text node as such a character).
int unchangeableLines(cmark_node* paragraph) {
    int line = 0;
    int result = -1;
    cmark_iter* iter = cmark_iter_new(paragraph);
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE && result < 0;
         event = cmark_iter_next(iter)) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event != CMARK_EVENT_ENTER) {
            continue;
        }
        if (isBreak(node)) {
            ++line;
        } else if (cmark_node_get_type(node) == CMARK_NODE_TEXT) {
            const char* literal = cmark_node_get_literal(node);
            if (literal != nullptr && std::strpbrk(literal, "*_~`[]<") != nullptr) {
                result = line;
            }
        }
    }
    cmark_iter_free(iter);
    return result >= 0 ? result : line + 1;
}

// Whether each line break of a paragraph, in order, lies outside every inline container (an
// emphasis or link across a line end holds its break).
std::vector<bool> breaksAtTopLevel(cmark_node* paragraph) {
    std::vector<bool> topLevel;
    cmark_iter* iter = cmark_iter_new(paragraph);
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(iter)) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && isBreak(node)) {
            topLevel.push_back(cmark_node_parent(node) == paragraph);
        }
    }
    cmark_iter_free(iter);
    return topLevel;
}

void restoreBlock(QTextCursor& cursor, const QTextBlockFormat& format, const QTextCharFormat& charFormat,
                  const QPointer<QTextList>& list) {
    QTextList* now = cursor.currentList();
    if (now != list.data()) {
        if (now != nullptr) {
            now->remove(cursor.block());
        }
        if (!list.isNull()) {
            list->add(cursor.block());
        }
    }
    cursor.setBlockFormat(format);
    cursor.setBlockCharFormat(charFormat);
}

} // namespace

MarkdownStreamRenderer::MarkdownStreamRenderer(QTextDocument* document, QObject* parent)
    : QObject(parent), pages_{document} {
    frameTimer_.setSingleShot(true);
    frameTimer_.setInterval(kFrameIntervalMs);
    connect(&frameTimer_, &QTimer::timeout, this, [this] { render(kMaxBytesPerFrame); });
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
    settledBytes_ = 0;
    scannedBytes_ = 0;
    lineSearchedBytes_ = 0;
    wholeText_ = false;
    keptItems_ = KeptItems{};
    openCode_ = OpenCode{};
    openTable_ = OpenTable{};
    openParagraph_ = OpenParagraph{};
    settledPage_ = 0;
    pending_ = true;
    flush();
}

bool MarkdownStreamRenderer::hasPendingUpdate() const {
    return pending_;
}

QString MarkdownStreamRenderer::markdown() const {
    QString text = QString::fromUtf8(source_);
    if (!heldHighSurrogate_.isNull()) {
        text.append(heldHighSurrogate_);
    }
    return text;
}

qsizetype MarkdownStreamRenderer::settledBytes() const {
    return settledBytes_;
}

int MarkdownStreamRenderer::keptListItems() const {
    return keptItems_.valid ? keptItems_.items : 0;
}

const std::vector<QTextDocument*>& MarkdownStreamRenderer::pages() const {
    return pages_;
}

void MarkdownStreamRenderer::setPageCharacters(int characters) {
    pageCharacters_ = characters;
}

int MarkdownStreamRenderer::pageCharacters() const {
    return pageCharacters_;
}

QTextDocument* MarkdownStreamRenderer::pageAfter(QTextDocument* page) {
    keepPages(pageIndex(page) + 1);
    auto* next = new QTextDocument(this);
    MarkdownRenderer::resetDocument(*next);
    next->setDocumentMargin(pages_.front()->documentMargin());
    pages_.push_back(next);
    // Layout waits for the end of the frame, as on the page the frame began with.
    pageEdits_.emplace_back(next);
    pageEdits_.back().beginEditBlock();
    emit pageAdded(next);
    return next;
}

void MarkdownStreamRenderer::keepPages(int count) {
    if (count >= static_cast<int>(pages_.size())) {
        return;
    }
    emit pagesRemoving(count);
    while (static_cast<int>(pages_.size()) > count) {
        delete pages_.back();
        pages_.pop_back();
    }
}

int MarkdownStreamRenderer::pageIndex(const QTextDocument* page) const {
    const auto found = std::find(pages_.begin(), pages_.end(), page);
    return found == pages_.end() ? 0 : static_cast<int>(found - pages_.begin());
}

QTextDocument* MarkdownStreamRenderer::lastPage() const {
    return pages_.back();
}

void MarkdownStreamRenderer::endPageEdits() {
    // A cursor on a page deleted since is null and ends nothing.
    for (QTextCursor& edit : pageEdits_) {
        edit.endEditBlock();
    }
    pageEdits_.clear();
}

void MarkdownStreamRenderer::scanForReferenceDefinitions() {
    if (wholeText_) {
        return;
    }
    const std::string_view source(source_.constData(), static_cast<size_t>(shownBytes_));
    size_t start = static_cast<size_t>(scannedBytes_);
    while (start < source.size()) {
        const size_t end = source.find('\n', std::max(start, static_cast<size_t>(lineSearchedBytes_)));
        const std::string_view line = source.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos && cannotDefineReference(line)) {
            // A long last line is not searched again from its start for every piece.
            lineSearchedBytes_ = static_cast<qsizetype>(source.size());
            break;
        }
        if (mayDefineReference(line)) {
            wholeText_ = true;
            settledBytes_ = 0;
            keptItems_ = KeptItems{};
            openCode_ = OpenCode{};
            openTable_ = OpenTable{};
            openParagraph_ = OpenParagraph{};
            return;
        }
        if (end == std::string_view::npos) {
            break; // the last line is looked at again once it is complete
        }
        start = end + 1;
        scannedBytes_ = static_cast<qsizetype>(start);
    }
}

// The rows after the kept ones, parsed with the table's header and delimiter lines alone: when
// they are all still rows of the table, they replace the rows that were not kept, and what
// follows the table on the incomplete last line (say a lone "|") is rendered after it. When a
// block after the table begins on a complete line, the table is complete: its rows are shown,
// it becomes settled, and false sends the text after it to be rendered as the tail. False too
// when the table changed; the tail is then rendered again as a whole.
bool MarkdownStreamRenderer::appendToOpenTable() {
    // The QTextTable that holds the last kept row: the ones after it are rendered again.
    const int first = MarkdownRenderer::kFirstTablePart;
    const int kept = openTable_.keptRows <= first
                         ? 0
                         : 1 + (openTable_.keptRows - first - 1) / MarkdownRenderer::kTableChunkRows;
    const int keptInPart = kept == 0
                               ? openTable_.keptRows
                               : openTable_.keptRows - first - (kept - 1) * MarkdownRenderer::kTableChunkRows;
    if (kept >= static_cast<int>(openTable_.parts.size())) {
        return false;
    }
    QTextTable* const table = openTable_.parts[static_cast<size_t>(kept)].data();
    if (table == nullptr || table->rows() < keptInPart) {
        return false;
    }
    QByteArray text = openTable_.head;
    text.append(source_.constData() + openTable_.nextRowBytes, shownBytes_ - openTable_.nextRowBytes);
    const std::string_view source(text.constData(), static_cast<size_t>(text.size()));
    const std::vector<size_t> lineStarts = lineStartsOf(source);
    const int completeLines = static_cast<int>(lineStarts.size()) - 1;
    const MarkdownTree tree = MarkdownParser::parse(source);
    cmark_node* const parsed = cmark_node_first_child(tree.get());
    if (parsed == nullptr || cmark_node_get_type_string(parsed) == nullptr ||
        std::string_view(cmark_node_get_type_string(parsed)) != "table" ||
        cmark_gfm_extensions_get_table_columns(parsed) != table->columns()) {
        return false;
    }
    // A block after the table that began on a complete line: no later text changes the table.
    // Paragraph lines that a later table split off come out with line 0 and belong to the block
    // after them (which carries their first line), so they never close the table themselves.
    cmark_node* closing = nullptr;
    for (cmark_node* after = cmark_node_next(parsed); after != nullptr && closing == nullptr;
         after = cmark_node_next(after)) {
        const int line = cmark_node_get_start_line(after);
        if (line > 0 && line <= completeLines) {
            closing = after;
        }
    }
    // Rows on complete lines stay from now on; the line numbers count the two head lines.
    int finalRows = 0;
    for (cmark_node* row = cmark_node_next(cmark_node_first_child(parsed)); row != nullptr;
         row = cmark_node_next(row)) {
        if (cmark_node_get_start_line(row) != 3 + finalRows || 3 + finalRows > completeLines) {
            break;
        }
        ++finalRows;
    }
    // The rows after the kept ones, as shown now and as parsed.
    std::vector<std::pair<QTextTable*, int>> shown;
    for (size_t part = static_cast<size_t>(kept); part < openTable_.parts.size(); ++part) {
        QTextTable* const partTable = openTable_.parts[part].data();
        if (partTable == nullptr) {
            return false;
        }
        for (int row = part == static_cast<size_t>(kept) ? keptInPart : 0; row < partTable->rows(); ++row) {
            shown.emplace_back(partTable, row);
        }
    }
    std::vector<cmark_node*> rows;
    for (cmark_node* row = cmark_node_next(cmark_node_first_child(parsed)); row != nullptr;
         row = cmark_node_next(row)) {
        rows.push_back(row);
    }
    QTextDocument* const tablePage = table->document();
    QTextCursor edit(tablePage);
    edit.beginEditBlock();
    QTextCursor lastEdit(lastPage());
    lastEdit.beginEditBlock();
    if (!rows.empty() && rows.size() == shown.size()) {
        // The same rows, only longer: their cells are rendered again. Adding or removing rows
        // makes Qt walk the whole document for its frames, so that happens once per new row.
        for (size_t row = 0; row < rows.size(); ++row) {
            MarkdownRenderer::renderTableRowAgain(*shown[row].first->document(), shown[row].first,
                                                  shown[row].second, parsed, rows[row]);
        }
    } else {
        // What followed the table goes first: the block after it may become the one the next
        // part stands on, on a page of its own.
        QTextTable* const shownLast = openTable_.parts.back().data();
        removeFrom(shownLast->document(), shownLast->lastPosition() + 1, true);
        if (static_cast<int>(openTable_.parts.size()) > kept + 1) {
            removeFrom(tablePage, table->lastPosition() + 1, true);
            openTable_.parts.resize(static_cast<size_t>(kept + 1));
            MarkdownRenderer::endTableAt(table, kept == 0);
        }
        if (table->rows() > keptInPart) {
            table->removeRows(keptInPart, table->rows() - keptInPart);
        }
        const std::vector<QTextTable*> added =
            MarkdownRenderer::appendTableRows(*tablePage, table, parsed, 1, kept == 0, this);
        openTable_.parts.insert(openTable_.parts.end(), added.begin(), added.end());
    }
    QTextTable* const lastPart = openTable_.parts.back().data();
    const int afterTable = lastPart->lastPosition() + 1;
    removeFrom(lastPart->document(), afterTable, true);
    if (closing != nullptr) {
        // The text after the table is the tail from now on; the table is never rendered again.
        lastEdit.endEditBlock();
        edit.endEditBlock();
        const size_t rowsStart = lineStarts[2];
        settledBytes_ =
            openTable_.nextRowBytes +
            static_cast<qsizetype>(lineStarts[static_cast<size_t>(cmark_node_get_start_line(closing) - 1)] -
                                   rowsStart);
        settledPage_ = pageIndex(lastPart->document());
        settledPosition_ = afterTable;
        settledFresh_ = true;
        keptItems_ = KeptItems{};
        openCode_ = OpenCode{};
        openParagraph_ = OpenParagraph{};
        return false;
    }
    MarkdownRenderer renderer(*lastPart->document(), afterTable, true);
    for (cmark_node* after = cmark_node_next(parsed); after != nullptr; after = cmark_node_next(after)) {
        renderer.renderTopLevel(after);
    }
    lastEdit.endEditBlock();
    edit.endEditBlock();
    openTable_.keptRows += finalRows;
    openTable_.nextRowBytes +=
        static_cast<qsizetype>(lineStarts[static_cast<size_t>(2 + finalRows)] - lineStarts[2]);
    return true;
}

// `paragraph`, parsed from `source` (found at `sourceOffset` in the whole text) where it begins on
// line `firstLine`, ends the document and was rendered by `renderer`: its first lines that no
// later text can change are kept from now on, or its first blocks when that keeps more.
// `midLine` and `afterSpace` say where `source` begins when that is not at a line start.
void MarkdownStreamRenderer::keepParagraphLines(cmark_node* paragraph, const MarkdownRenderer& renderer,
                                                std::string_view source,
                                                const std::vector<size_t>& lineStarts, int firstLine,
                                                qsizetype sourceOffset, bool midLine, bool afterSpace) {
    // A block start kept before stays kept until something further on is.
    const OpenParagraph previous =
        openParagraph_.valid && !openParagraph_.atBreak ? openParagraph_ : OpenParagraph{};
    openParagraph_ = OpenParagraph{};
    const std::vector<MarkdownRenderer::LineBreak>& breaks = renderer.lineBreaks();
    const int completeLines = static_cast<int>(lineStarts.size()) - 1;
    const int lines = completeLines - firstLine + 1 + (lineStarts.back() < source.size() ? 1 : 0);
    // A code span, link or inline tag across a line end leaves no break: lines and breaks no
    // longer match up, and nothing is kept.
    if (static_cast<int>(breaks.size()) != lines - 1) {
        return;
    }
    // The kept text ends where a line break outside any inline container begins.
    const std::vector<bool> topLevel = breaksAtTopLevel(paragraph);
    if (topLevel.size() != breaks.size()) {
        return;
    }
    int kept = std::min(unchangeableLines(paragraph), static_cast<int>(breaks.size()));
    while (kept >= 1 && !topLevel[static_cast<size_t>(kept - 1)]) {
        --kept;
    }
    if (kept >= 1) {
        const int lastKept = firstLine + kept - 1;
        openParagraph_.valid = true;
        openParagraph_.lineBytes =
            sourceOffset + static_cast<qsizetype>(lineStarts[static_cast<size_t>(lastKept - 1)]);
        const MarkdownRenderer::LineBreak& lineBreak = breaks[static_cast<size_t>(kept - 1)];
        openParagraph_.page = pageIndex(lineBreak.page);
        openParagraph_.position = lineBreak.position;
        openParagraph_.blockChars = lineBreak.blockChars;
        // The last kept line is the first one of `source`: it begins where `source` does.
        openParagraph_.midLine = midLine && lastKept == 1;
        openParagraph_.afterSpace = afterSpace;
    }
    keepParagraphBlock(paragraph, renderer, source, lineStarts, sourceOffset);
    if (!openParagraph_.valid) {
        openParagraph_ = previous;
    }
}

// Keeps the paragraph up to the start of its last block that no later text can change, when
// that lies after what is kept already: no character before it could still pair with later
// text, and its line holds no '|' (a later delimiter row could make the line a table header).
void MarkdownStreamRenderer::keepParagraphBlock(cmark_node* paragraph, const MarkdownRenderer& renderer,
                                                std::string_view source,
                                                const std::vector<size_t>& lineStarts,
                                                qsizetype sourceOffset) {
    const std::vector<MarkdownRenderer::ParagraphCut>& cuts = renderer.paragraphCuts();
    if (cuts.empty()) {
        return;
    }
    // The cuts before the first character that could still pair with later text.
    size_t stable = 0;
    cmark_iter* iter = cmark_iter_new(paragraph);
    bool open = false;
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE && !open;
         event = cmark_iter_next(iter)) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_TEXT) {
            continue;
        }
        const char* literal = cmark_node_get_literal(node);
        const QString text = QString::fromUtf8(literal != nullptr ? literal : "");
        qsizetype pairing = text.size();
        for (qsizetype i = 0; i < text.size() && pairing == text.size(); ++i) {
            if (QStringView(u"*_~`[]<").contains(text[i])) {
                pairing = i;
            }
        }
        while (stable < cuts.size() && cuts[stable].text == node && cuts[stable].offset <= pairing) {
            ++stable;
        }
        open = pairing < text.size();
    }
    cmark_iter_free(iter);
    for (size_t index = stable; index-- > 0;) {
        const MarkdownRenderer::ParagraphCut& cut = cuts[index];
        const int cutPage = pageIndex(cut.page);
        if (openParagraph_.valid &&
            (cutPage < openParagraph_.page ||
             (cutPage == openParagraph_.page && cut.position <= openParagraph_.position))) {
            return;
        }
        const int line = cmark_node_get_start_line(cut.text);
        const int column = cmark_node_get_start_column(cut.text);
        if (line < 1 || line > static_cast<int>(lineStarts.size()) || column < 1) {
            continue;
        }
        const size_t lineStart = lineStarts[static_cast<size_t>(line - 1)];
        const size_t lineEnd = static_cast<size_t>(line) < lineStarts.size()
                                   ? lineStarts[static_cast<size_t>(line)]
                                   : source.size();
        if (source.substr(lineStart, lineEnd - lineStart).find('|') != std::string_view::npos) {
            continue;
        }
        const char* literal = cmark_node_get_literal(cut.text);
        const qsizetype bytes = QString::fromUtf8(literal).left(cut.offset).toUtf8().size();
        const size_t at = lineStart + static_cast<size_t>(column - 1) + static_cast<size_t>(bytes);
        // The source must show the text node's characters there (its position is right).
        if (at > source.size() || at < static_cast<size_t>(bytes) ||
            source.substr(at - static_cast<size_t>(bytes), static_cast<size_t>(bytes)) !=
                std::string_view(literal, static_cast<size_t>(bytes))) {
            continue;
        }
        openParagraph_.valid = true;
        openParagraph_.lineBytes = sourceOffset + static_cast<qsizetype>(at);
        openParagraph_.page = cutPage;
        openParagraph_.position = cut.position;
        openParagraph_.blockChars = 0;
        openParagraph_.midLine = true;
        openParagraph_.afterSpace = cut.afterSpace;
        openParagraph_.atBreak = false;
        return;
    }
}

// The paragraph from its last kept line (or block) on, parsed alone: while it is still one
// paragraph, what follows is rendered again after the kept text. False when the paragraph
// became something else (a heading, a table) or a block follows it, or when text parsed from
// mid-line might not render as it would in the whole line; the tail is then rendered again.
bool MarkdownStreamRenderer::appendToOpenParagraph() {
    const std::string_view source(source_.constData() + openParagraph_.lineBytes,
                                  static_cast<size_t>(shownBytes_ - openParagraph_.lineBytes));
    if (openParagraph_.midLine) {
        const size_t lineEnd = std::min(source.find('\n'), source.find('\r'));
        if (source.substr(0, lineEnd).find('|') != std::string_view::npos) {
            return false;
        }
        // A word cut in two: an address or a link in it would take the part before the cut too.
        if (!openParagraph_.afterSpace) {
            for (const char c : source) {
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                    break;
                }
                if (!std::isalnum(static_cast<unsigned char>(c))) {
                    return false;
                }
            }
        }
    }
    const MarkdownTree tree = MarkdownParser::parse(source);
    cmark_node* const paragraph = cmark_node_first_child(tree.get());
    if (paragraph == nullptr || cmark_node_get_type(paragraph) != CMARK_NODE_PARAGRAPH ||
        cmark_node_next(paragraph) != nullptr || openParagraph_.page >= static_cast<int>(pages_.size()) ||
        openParagraph_.position > pages_[static_cast<size_t>(openParagraph_.page)]->characterCount() - 1) {
        return false;
    }
    cmark_node* from = cmark_node_first_child(paragraph);
    if (openParagraph_.atBreak) {
        // Kept up to a line: the first line break, after the kept line, must still lie outside
        // any inline container.
        cmark_node* lineBreak = nullptr;
        cmark_iter* iter = cmark_iter_new(paragraph);
        for (cmark_event_type event = cmark_iter_next(iter);
             event != CMARK_EVENT_DONE && lineBreak == nullptr; event = cmark_iter_next(iter)) {
            if (event == CMARK_EVENT_ENTER && isBreak(cmark_iter_get_node(iter))) {
                lineBreak = cmark_iter_get_node(iter);
            }
        }
        cmark_iter_free(iter);
        if (lineBreak == nullptr || cmark_node_parent(lineBreak) != paragraph) {
            return false;
        }
        from = lineBreak;
    }
    keepPages(openParagraph_.page + 1);
    QTextDocument* const page = lastPage();
    QTextCursor edit(page);
    edit.beginEditBlock();
    edit.setPosition(openParagraph_.position);
    edit.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    MarkdownRenderer renderer(*page, openParagraph_.position, false);
    renderer.setPageSource(this);
    renderer.renderInlinesFrom(from, openParagraph_.blockChars);
    edit.endEditBlock();
    keepParagraphLines(paragraph, renderer, source, lineStartsOf(source), 1, openParagraph_.lineBytes,
                       openParagraph_.midLine, openParagraph_.afterSpace);
    return true;
}

// The settled text fills its page: the tail goes on on a new one. After a table the block Qt
// keeps stays behind as a seam, and the new page's first block takes its place; otherwise the
// new page begins with a seam and the tail is rendered after it.
void MarkdownStreamRenderer::startPageAtSettled() {
    QTextDocument* const page = pages_[static_cast<size_t>(settledPage_)];
    QTextCursor edit(page);
    edit.beginEditBlock();
    removeFrom(page, settledPosition_, settledFresh_);
    if (settledFresh_) {
        QTextCursor seam(page);
        seam.setPosition(settledPosition_);
        MarkdownRenderer::markPageSeam(seam);
    }
    edit.endEditBlock();
    QTextDocument* const next = pageAfter(page);
    if (!settledFresh_) {
        QTextCursor seam(next);
        MarkdownRenderer::markPageSeam(seam);
    }
    settledPage_ = static_cast<int>(pages_.size()) - 1;
    settledPosition_ = 0;
    keptItems_ = KeptItems{};
}

// The items of a list at the start of the tail after the kept ones, parsed alone: while they
// are still items of that one list, nothing follows it and it stays as tight or loose as it was,
// they are rendered again after the kept items, so a long list is parsed in proportion to its
// last items. False otherwise; the tail is then parsed and rendered again as a whole.
bool MarkdownStreamRenderer::appendToOpenList() {
    const qsizetype from = keptItems_.itemBytes;
    if (from <= settledBytes_ || from > shownBytes_ || keptItems_.resume.list.isNull()) {
        return false;
    }
    const std::string_view source(source_.constData() + from, static_cast<size_t>(shownBytes_ - from));
    const std::vector<size_t> lineStarts = lineStartsOf(source);
    const int completeLines = static_cast<int>(lineStarts.size()) - 1;
    const MarkdownTree tree = MarkdownParser::parse(source);
    cmark_node* const list = cmark_node_first_child(tree.get());
    if (list == nullptr || cmark_node_get_type(list) != CMARK_NODE_LIST || cmark_node_next(list) != nullptr ||
        cmark_node_get_list_type(list) != keptItems_.listType ||
        cmark_node_get_list_delim(list) != keptItems_.listDelim) {
        return false;
    }
    cmark_node* const firstItem = cmark_node_first_child(list);
    if (firstItem == nullptr || cmark_node_get_start_line(firstItem) != 1) {
        return false;
    }
    // A tight list turns loose when a blank line comes between two items (just before the first
    // one parsed here) or into an item; a loose one stays loose.
    if (keptItems_.tight &&
        (cmark_node_get_list_tight(list) == 0 ||
         lineBeforeIsBlank(std::string_view(source_.constData() + settledBytes_,
                                            static_cast<size_t>(from - settledBytes_))))) {
        return false;
    }
    if (keptItems_.page >= static_cast<int>(pages_.size())) {
        return false;
    }
    QTextDocument* const page = pages_[static_cast<size_t>(keptItems_.page)];
    QTextCursor edit(page);
    edit.beginEditBlock();
    removeFrom(page, keptItems_.position, keptItems_.fresh);
    MarkdownRenderer renderer(*page, keptItems_.position, keptItems_.fresh);
    renderer.setPageSource(this);
    renderer.beginTopLevelList(list, &keptItems_.resume);
    KeptItems kept = keptItems_;
    int index = 0;
    for (cmark_node* item = firstItem; item != nullptr; item = cmark_node_next(item), ++index) {
        // An item that began on a complete line closes the one before it for good.
        const int line = cmark_node_get_start_line(item);
        if (index > 0 && line <= completeLines) {
            kept.items = keptItems_.items + index;
            kept.startLine = keptItems_.startLine + line - 1;
            kept.itemBytes = from + static_cast<qsizetype>(lineStarts[static_cast<size_t>(line - 1)]);
            keepListAt(kept, renderer);
        }
        renderer.renderListItem(item);
    }
    renderer.endTopLevelList();
    edit.endEditBlock();
    keptItems_ = kept;
    return true;
}

// The items rendered so far stay: the list goes on from where `renderer` is now.
void MarkdownStreamRenderer::keepListAt(KeptItems& kept, const MarkdownRenderer& renderer) const {
    kept.page = pageIndex(&renderer.document());
    kept.position = renderer.position();
    kept.fresh = renderer.atFreshBlock();
    kept.resume = renderer.listResume();
}

// Removes everything after `position` of `page` (the pages after it too), leaving the block
// there as it was first rendered.
void MarkdownStreamRenderer::removeFrom(QTextDocument* page, int position, bool fresh) {
    keepPages(pageIndex(page) + 1);
    QTextCursor cursor(page);
    cursor.setPosition(position);
    const QTextBlockFormat keptFormat = cursor.blockFormat();
    const QTextCharFormat keptCharFormat = cursor.blockCharFormat();
    const QPointer<QTextList> keptList = cursor.currentList();
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (fresh) {
        MarkdownRenderer::resetBlock(*page, position);
    } else {
        // Deleting from the end of an empty block gives it the formats of the block after it.
        restoreBlock(cursor, keptFormat, keptCharFormat, keptList);
    }
}

void MarkdownStreamRenderer::flush() {
    render(source_.size());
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
    endPageEdits();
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
    scanForReferenceDefinitions();
    if ((openTable_.valid && !wholeText_ && appendToOpenTable()) ||
        (openParagraph_.valid && !wholeText_ && appendToOpenParagraph()) ||
        (keptItems_.valid && !wholeText_ && appendToOpenList())) {
        return;
    }
    openTable_ = OpenTable{};
    openParagraph_ = OpenParagraph{};
    const qsizetype tailStart = settledBytes_;

    const std::string_view tail(source_.constData() + settledBytes_,
                                static_cast<size_t>(shownBytes_ - settledBytes_));
    const std::vector<size_t> lineStarts = lineStartsOf(tail);
    const int completeLines = static_cast<int>(lineStarts.size()) - 1;

    const MarkdownTree tree = MarkdownParser::parse(tail);
    cmark_node* const first = cmark_node_first_child(tree.get());
    // The last top-level block that began on a complete line: every block before it is closed
    // for good, whatever text follows. (A line that could still join the block before it, as a
    // lazy continuation, a setext underline or a table's delimiter row, does not begin a block.)
    // A table that follows paragraph lines splits their paragraph in two: the lines before the
    // table come out as a paragraph without a line (0), and the table carries the line the
    // paragraph began on. Both begin there, so the paragraph is where the boundary lies.
    cmark_node* boundary = nullptr;
    cmark_node* boundaryHead = nullptr;
    if (!wholeText_) {
        cmark_node* head = first;
        for (cmark_node* block = first; block != nullptr; block = cmark_node_next(block)) {
            cmark_node* const previous = cmark_node_previous(block);
            if (previous == nullptr || cmark_node_get_start_line(previous) > 0) {
                head = block;
            }
            const int line = cmark_node_get_start_line(block);
            if (head != first && line >= 2 && line <= completeLines) {
                boundary = block;
                boundaryHead = head;
            }
        }
    }

    // An open fenced code block at the end that only grew: append what is new.
    cmark_node* const last = cmark_node_last_child(tree.get());
    int fenceLength = 0;
    int fenceOffset = 0;
    char fenceCharacter = 0;
    const bool lastIsOpenCode =
        !wholeText_ && last != nullptr && cmark_node_get_type(last) == CMARK_NODE_CODE_BLOCK &&
        cmark_node_get_fenced(last, &fenceLength, &fenceOffset, &fenceCharacter) != 0 &&
        cmark_node_get_start_line(last) <= completeLines;
    if (boundary == nullptr && lastIsOpenCode && openCode_.valid &&
        openCode_.startLine == cmark_node_get_start_line(last)) {
        const QString text = MarkdownRenderer::codeBlockText(last);
        if (text.startsWith(openCode_.text)) {
            if (text.size() > openCode_.text.size()) {
                QTextCursor edit(lastPage());
                edit.beginEditBlock();
                MarkdownRenderer::appendCodeText(*lastPage(), QStringView(text).mid(openCode_.text.size()));
                edit.endEditBlock();
            }
            openCode_.text = text;
            return;
        }
    }
    openCode_ = OpenCode{};

    // A list that opens the tail keeps its complete items while its tightness stays the same.
    const bool listFirst = !wholeText_ && first != nullptr && cmark_node_get_type(first) == CMARK_NODE_LIST;
    std::vector<cmark_node*> items;
    if (listFirst) {
        for (cmark_node* item = cmark_node_first_child(first); item != nullptr;
             item = cmark_node_next(item)) {
            items.push_back(item);
        }
    }
    if (!wholeText_ && settledBytes_ > 0 && settledPosition_ >= pageCharacters_) {
        startPageAtSettled();
    }
    const bool resume =
        listFirst && keptItems_.valid && !keptItems_.resume.list.isNull() &&
        keptItems_.page < static_cast<int>(pages_.size()) &&
        keptItems_.tight == (cmark_node_get_list_tight(first) != 0) &&
        static_cast<int>(items.size()) > keptItems_.items &&
        cmark_node_get_start_line(items[static_cast<size_t>(keptItems_.items)]) == keptItems_.startLine;
    if (!resume) {
        keptItems_ = KeptItems{};
    }
    if (settledBytes_ == 0 && !resume) {
        keepPages(1);
        MarkdownRenderer::resetDocument(*pages_.front());
        settledPage_ = 0;
        settledPosition_ = 0;
        settledFresh_ = true;
    }
    const int keptPosition = resume ? keptItems_.position : settledPosition_;
    const bool keptFresh = resume ? keptItems_.fresh : settledFresh_;
    // One edit block: the layout runs once per update, not after every insertion.
    QTextDocument* const page = pages_[static_cast<size_t>(resume ? keptItems_.page : settledPage_)];
    QTextCursor edit(page);
    edit.beginEditBlock();
    if (settledBytes_ > 0 || resume) {
        removeFrom(page, keptPosition, keptFresh);
    }

    MarkdownRenderer renderer(*page, keptPosition, keptFresh);
    renderer.setPageSource(this);
    int boundaryPage = settledPage_;
    int boundaryPosition = settledPosition_;
    bool boundaryFresh = settledFresh_;
    KeptItems kept = keptItems_;
    for (cmark_node* block = first; block != nullptr; block = cmark_node_next(block)) {
        if (block == boundaryHead) {
            boundaryPage = pageIndex(&renderer.document());
            boundaryPosition = renderer.position();
            boundaryFresh = renderer.atFreshBlock();
        }
        if (block != first || !listFirst) {
            renderer.renderTopLevel(block);
            continue;
        }
        renderer.beginTopLevelList(first, resume ? &keptItems_.resume : nullptr);
        for (size_t index = resume ? static_cast<size_t>(keptItems_.items) : 0; index < items.size();
             ++index) {
            // An item that began on a complete line closes the one before it for good.
            const int line = cmark_node_get_start_line(items[index]);
            if (index > 0 && line <= completeLines) {
                kept.valid = true;
                kept.items = static_cast<int>(index);
                kept.startLine = line;
                kept.listType = cmark_node_get_list_type(first);
                kept.listDelim = cmark_node_get_list_delim(first);
                kept.itemBytes =
                    tailStart + static_cast<qsizetype>(lineStarts[static_cast<size_t>(line - 1)]);
                kept.tight = cmark_node_get_list_tight(first) != 0;
                keepListAt(kept, renderer);
            }
            renderer.renderListItem(items[index]);
        }
        renderer.endTopLevelList();
    }
    if (boundary != nullptr) {
        settledBytes_ +=
            static_cast<qsizetype>(lineStarts[static_cast<size_t>(cmark_node_get_start_line(boundary) - 1)]);
        settledPage_ = boundaryPage;
        settledPosition_ = boundaryPosition;
        settledFresh_ = boundaryFresh;
        keptItems_ = KeptItems{};
    } else {
        keptItems_ = kept;
    }
    if (lastIsOpenCode) {
        openCode_ = OpenCode{true,
                             cmark_node_get_start_line(last) -
                                 (boundary != nullptr ? cmark_node_get_start_line(boundary) - 1 : 0),
                             MarkdownRenderer::codeBlockText(last)};
    }
    if (!wholeText_ && last != nullptr && cmark_node_get_type(last) == CMARK_NODE_PARAGRAPH &&
        cmark_node_get_start_line(last) >= 1) {
        keepParagraphLines(last, renderer, tail, lineStarts, cmark_node_get_start_line(last), tailStart,
                           false, true);
    }
    // A table at the end with a body row: its header and delimiter are the two lines before
    // that row, and its rows on complete lines stay.
    cmark_node* const header = last != nullptr ? cmark_node_first_child(last) : nullptr;
    cmark_node* const firstRow = header != nullptr ? cmark_node_next(header) : nullptr;
    if (!wholeText_ && !renderer.lastTable().empty() && firstRow != nullptr &&
        cmark_node_get_start_line(firstRow) >= 3 &&
        std::string_view(cmark_node_get_type_string(last)) == "table") {
        const int bodyLine = cmark_node_get_start_line(firstRow);
        int finalRows = 0;
        for (cmark_node* row = firstRow; row != nullptr; row = cmark_node_next(row)) {
            if (cmark_node_get_start_line(row) == bodyLine + finalRows &&
                bodyLine + finalRows <= completeLines) {
                ++finalRows;
            }
        }
        const size_t headBegin = lineStarts[static_cast<size_t>(bodyLine - 3)];
        const size_t rowsBegin = lineStarts[static_cast<size_t>(bodyLine - 1)];
        openTable_.valid = true;
        openTable_.parts.assign(renderer.lastTable().begin(), renderer.lastTable().end());
        openTable_.head = QByteArray(tail.data() + headBegin, static_cast<qsizetype>(rowsBegin - headBegin));
        openTable_.nextRowBytes =
            tailStart + static_cast<qsizetype>(lineStarts[static_cast<size_t>(bodyLine - 1 + finalRows)]);
        openTable_.keptRows = 1 + finalRows;
    }
    edit.endEditBlock();
}

} // namespace brivane::markdown
