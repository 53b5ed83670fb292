/*
 * Renders Markdown that arrives in pieces into a QTextDocument without redrawing it all each time.
 * append() gathers UTF-8 bytes and starts a single-shot frame timer. flush() parses only the
 * unsettled tail after settledBytes_, cuts the document back to a kept position and renders the
 * tail again from there. Three shortcuts avoid rework: the settled point moves to the last block
 * after a blank line, a trailing fenced code block that only grew is extended in place, and a list
 * at the start of the tail keeps its complete items. A line that may define a link reference
 * switches to whole-text mode, re-rendering the whole source on every flush until setMarkdown()
 * resets it.
 */
#include "capture/MarkdownStreamRenderer.h"

#include <string_view>
#include <vector>

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "capture/MarkdownParser.h"
#include "capture/MarkdownRenderer.h"

namespace brivane::capture {

namespace {

// Only spaces, tabs, CR and LF count, and an empty line is blank.
bool isBlank(std::string_view line) {
    for (const char c : line) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

// A line that may hold a link reference definition, also inside quotes and list items.
// Such a definition can turn text anywhere before it into a link.
bool mayDefineReference(std::string_view line) {
    size_t i = 0;
    // Reading past the end yields '\0', which matches none of the tested characters, so each loop
    // stops there.
    const auto at = [&](size_t index) { return index < line.size() ? line[index] : '\0'; };
    // Strips quote and list markers in any order. For "  > 2) [a]: /u" it skips the spaces, '>',
    // the space, then "2) ", and stops at '['.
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
    // A rough test: a '[' with a "]:" somewhere after it. A false match only switches to
    // whole-text rendering.
    return at(i) == '[' && line.find("]:", i + 1) != std::string_view::npos;
}

void restoreBlock(QTextCursor& cursor, const QTextBlockFormat& format, const QTextCharFormat& charFormat,
                  const QPointer<QTextList>& list) {
    QTextList* now = cursor.currentList();
    // List membership changes only when it differs from the captured list; the formats are always
    // restored.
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
    : QObject(parent), document_(document) {
    // The timer is not restarted by later pieces (see append), so pieces within one interval share
    // a single flush.
    frameTimer_.setSingleShot(true);
    frameTimer_.setInterval(kFrameIntervalMs);
    connect(&frameTimer_, &QTimer::timeout, this, &MarkdownStreamRenderer::flush);
    MarkdownRenderer::resetDocument(*document_);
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
    // source_ holds UTF-8 bytes, and settledBytes_ and scannedBytes_ are byte offsets into it.
    source_.append(text.toUtf8());
    pending_ = true;
    // The first piece after a flush fixes the deadline, so a steady stream still renders at least
    // once per interval.
    if (!frameTimer_.isActive()) {
        frameTimer_.start();
    }
}

void MarkdownStreamRenderer::setMarkdown(QStringView markdown) {
    frameTimer_.stop();
    // All incremental state is cleared, so the synchronous flush below renders the new text from
    // an empty document.
    source_ = markdown.toUtf8();
    heldHighSurrogate_ = QChar();
    settledBytes_ = 0;
    scannedBytes_ = 0;
    wholeText_ = false;
    keptItems_ = KeptItems{};
    openCode_ = OpenCode{};
    pending_ = true;
    flush();
}

bool MarkdownStreamRenderer::hasPendingUpdate() const {
    return pending_;
}

QString MarkdownStreamRenderer::markdown() const {
    QString text = QString::fromUtf8(source_);
    // The held surrogate is included, so the caller gets every character received.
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

void MarkdownStreamRenderer::scanForReferenceDefinitions() {
    if (wholeText_) {
        return;
    }
    const std::string_view source(source_.constData(), static_cast<size_t>(source_.size()));
    // Scanning resumes after the last complete line already checked, so each line is tested once,
    // apart from the final incomplete one.
    size_t start = static_cast<size_t>(scannedBytes_);
    while (start < source.size()) {
        const size_t end = source.find('\n', start);
        const std::string_view line = source.substr(start, end == std::string_view::npos ? end : end - start);
        if (mayDefineReference(line)) {
            wholeText_ = true;
            // settledBytes_ 0 makes the flush render the whole source from a reset document; kept
            // items and code refer to the old tail, so they are dropped.
            settledBytes_ = 0;
            keptItems_ = KeptItems{};
            openCode_ = OpenCode{};
            return;
        }
        if (end == std::string_view::npos) {
            break; // the last line is looked at again once it is complete
        }
        start = end + 1;
        scannedBytes_ = static_cast<qsizetype>(start);
    }
}

// Removes everything after `position`, leaving the block there as it was first rendered.
void MarkdownStreamRenderer::removeFrom(int position, bool fresh) {
    QTextCursor cursor(document_);
    cursor.setPosition(position);
    // Captured before the deletion changes them.
    const QTextBlockFormat keptFormat = cursor.blockFormat();
    const QTextCharFormat keptCharFormat = cursor.blockCharFormat();
    const QPointer<QTextList> keptList = cursor.currentList();
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (fresh) {
        MarkdownRenderer::resetBlock(*document_, position);
    } else {
        // Deleting from the end of an empty block gives it the formats of the block after it.
        restoreBlock(cursor, keptFormat, keptCharFormat, keptList);
    }
}

void MarkdownStreamRenderer::flush() {
    frameTimer_.stop();
    if (!pending_) {
        return;
    }
    pending_ = false;
    // Runs before the tail is taken, so a switch to whole-text mode already applies to this flush.
    scanForReferenceDefinitions();

    const std::string_view tail(source_.constData() + settledBytes_,
                                static_cast<size_t>(source_.size() - settledBytes_));
    // Where each line of the tail starts; a last line without its line end is not complete.
    std::vector<size_t> lineStarts{0};
    for (size_t i = 0; i < tail.size(); ++i) {
        // LF, or a CR not followed by LF, ends a line, and CRLF counts once at its LF. Example:
        // "a\r\nb\rc" gives starts {0, 3, 5}, two complete lines, and "c" incomplete.
        if (tail[i] == '\n' || (tail[i] == '\r' && i + 1 < tail.size() && tail[i + 1] != '\n')) {
            lineStarts.push_back(i + 1);
        }
    }
    const int completeLines = static_cast<int>(lineStarts.size()) - 1;
    // Line numbers are 1-based like cmark's, and the returned text includes its line end.
    const auto lineText = [&](int line) {
        const size_t begin = lineStarts[static_cast<size_t>(line - 1)];
        const size_t end = static_cast<size_t>(line) < lineStarts.size()
                               ? lineStarts[static_cast<size_t>(line)]
                               : tail.size();
        return tail.substr(begin, end - begin);
    };

    const MarkdownTree tree = MarkdownParser::parse(tail);
    cmark_node* const first = cmark_node_first_child(tree.get());
    // The last block that began on a complete line after a blank line: every block before it
    // is closed for good, whatever text follows.
    cmark_node* boundary = nullptr;
    if (!wholeText_) {
        for (cmark_node* block = first; block != nullptr; block = cmark_node_next(block)) {
            const int line = cmark_node_get_start_line(block);
            if (block != first && line >= 2 && line <= completeLines && isBlank(lineText(line - 1))) {
                boundary = block;
            }
        }
    }

    // An open fenced code block at the end that only grew: append what is new.
    cmark_node* const last = cmark_node_last_child(tree.get());
    int fenceLength = 0;
    int fenceOffset = 0;
    char fenceCharacter = 0;
    // The block's first line must be complete; whether its fence is closed is not checked here.
    const bool lastIsOpenCode =
        !wholeText_ && last != nullptr && cmark_node_get_type(last) == CMARK_NODE_CODE_BLOCK &&
        cmark_node_get_fenced(last, &fenceLength, &fenceOffset, &fenceCharacter) != 0 &&
        cmark_node_get_start_line(last) <= completeLines;
    // Taken only when no boundary moves this time and the previous flush saw the code block start
    // on the same tail line.
    if (boundary == nullptr && lastIsOpenCode && openCode_.valid &&
        openCode_.startLine == cmark_node_get_start_line(last)) {
        const QString text = MarkdownRenderer::codeBlockText(last);
        // Example: old "a\n" and new "a\nb\n" appends only "b\n". Text that no longer starts with
        // the old text falls through to a full render of the tail.
        if (text.startsWith(openCode_.text)) {
            if (text.size() > openCode_.text.size()) {
                QTextCursor edit(document_);
                edit.beginEditBlock();
                MarkdownRenderer::appendCodeText(*document_, QStringView(text).mid(openCode_.text.size()));
                edit.endEditBlock();
            }
            openCode_.text = text;
            emit rendered();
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
    // Resuming needs the kept list to still exist, its tightness unchanged, more items than were
    // kept, and the first item not kept still starting on the recorded line.
    const bool resume =
        listFirst && keptItems_.valid && !keptItems_.resume.list.isNull() &&
        keptItems_.tight == (cmark_node_get_list_tight(first) != 0) &&
        static_cast<int>(items.size()) > keptItems_.items &&
        cmark_node_get_start_line(items[static_cast<size_t>(keptItems_.items)]) == keptItems_.startLine;
    if (!resume) {
        keptItems_ = KeptItems{};
    }
    // Nothing to keep, so the document is rebuilt from empty.
    if (settledBytes_ == 0 && !resume) {
        MarkdownRenderer::resetDocument(*document_);
        settledPosition_ = 0;
        settledFresh_ = true;
    }
    const int keptPosition = resume ? keptItems_.position : settledPosition_;
    const bool keptFresh = resume ? keptItems_.fresh : settledFresh_;
    // One edit block: the layout runs once per update, not after every insertion.
    QTextCursor edit(document_);
    edit.beginEditBlock();
    // The document is cut back to the kept point, and everything after it is rendered again below.
    if (settledBytes_ > 0 || resume) {
        removeFrom(keptPosition, keptFresh);
    }

    MarkdownRenderer renderer(*document_, keptPosition, keptFresh);
    // These default to the current settled point, which stays unchanged when there is no boundary.
    int boundaryPosition = settledPosition_;
    bool boundaryFresh = settledFresh_;
    KeptItems kept = keptItems_;
    for (cmark_node* block = first; block != nullptr; block = cmark_node_next(block)) {
        if (block == boundary) {
            // Taken before the boundary block is rendered, so the settled document ends just
            // before it.
            boundaryPosition = renderer.position();
            boundaryFresh = renderer.atFreshBlock();
        }
        if (block != first || !listFirst) {
            renderer.renderTopLevel(block);
            continue;
        }
        renderer.beginTopLevelList(first, resume ? &keptItems_.resume : nullptr);
        // When resuming, rendering starts at the first item not kept, and earlier items stay in
        // the document untouched.
        for (size_t index = resume ? static_cast<size_t>(keptItems_.items) : 0; index < items.size();
             ++index) {
            // An item that began on a complete line closes the one before it for good.
            const int line = cmark_node_get_start_line(items[index]);
            // Recorded before item `index` is rendered, so it keeps items 0 to index-1 and marks
            // where item `index` begins. The last such item wins.
            if (index > 0 && line <= completeLines) {
                kept.valid = true;
                kept.items = static_cast<int>(index);
                kept.startLine = line;
                kept.tight = cmark_node_get_list_tight(first) != 0;
                kept.position = renderer.position();
                kept.fresh = renderer.atFreshBlock();
                kept.resume = renderer.listResume();
            }
            renderer.renderListItem(items[index]);
        }
        renderer.endTopLevelList();
    }
    if (boundary != nullptr) {
        settledBytes_ +=
            static_cast<qsizetype>(lineStarts[static_cast<size_t>(cmark_node_get_start_line(boundary) - 1)]);
        settledPosition_ = boundaryPosition;
        settledFresh_ = boundaryFresh;
        // Kept items were measured in the old tail's lines, which no longer apply after the
        // settled point moves.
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
    edit.endEditBlock();
    emit rendered();
}

} // namespace brivane::capture
