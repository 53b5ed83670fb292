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
    : QObject(parent), m_document(document) {
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(kFrameIntervalMs);
    connect(&m_frameTimer, &QTimer::timeout, this, &MarkdownStreamRenderer::flush);
    MarkdownRenderer::resetDocument(*m_document);
}

void MarkdownStreamRenderer::append(QStringView piece) {
    if (piece.isEmpty()) {
        return;
    }
    QString text;
    if (!m_heldHighSurrogate.isNull()) {
        text.append(m_heldHighSurrogate);
        m_heldHighSurrogate = QChar();
    }
    text.append(piece);
    // A surrogate pair cut between two pieces is joined before it becomes UTF-8.
    if (text.back().isHighSurrogate()) {
        m_heldHighSurrogate = text.back();
        text.chop(1);
    }
    if (text.isEmpty()) {
        return;
    }
    m_source.append(text.toUtf8());
    m_pending = true;
    if (!m_frameTimer.isActive()) {
        m_frameTimer.start();
    }
}

void MarkdownStreamRenderer::setMarkdown(QStringView markdown) {
    m_frameTimer.stop();
    m_source = markdown.toUtf8();
    m_heldHighSurrogate = QChar();
    m_settledBytes = 0;
    m_scannedBytes = 0;
    m_wholeText = false;
    m_keptItems = KeptItems{};
    m_openCode = OpenCode{};
    m_pending = true;
    flush();
}

bool MarkdownStreamRenderer::hasPendingUpdate() const {
    return m_pending;
}

QString MarkdownStreamRenderer::markdown() const {
    QString text = QString::fromUtf8(m_source);
    if (!m_heldHighSurrogate.isNull()) {
        text.append(m_heldHighSurrogate);
    }
    return text;
}

qsizetype MarkdownStreamRenderer::settledBytes() const {
    return m_settledBytes;
}

int MarkdownStreamRenderer::keptListItems() const {
    return m_keptItems.valid ? m_keptItems.items : 0;
}

void MarkdownStreamRenderer::scanForReferenceDefinitions() {
    if (m_wholeText) {
        return;
    }
    const std::string_view source(m_source.constData(), static_cast<size_t>(m_source.size()));
    size_t start = static_cast<size_t>(m_scannedBytes);
    while (start < source.size()) {
        const size_t end = source.find('\n', start);
        const std::string_view line = source.substr(start, end == std::string_view::npos ? end : end - start);
        if (mayDefineReference(line)) {
            m_wholeText = true;
            m_settledBytes = 0;
            m_keptItems = KeptItems{};
            m_openCode = OpenCode{};
            return;
        }
        if (end == std::string_view::npos) {
            break; // the last line is looked at again once it is complete
        }
        start = end + 1;
        m_scannedBytes = static_cast<qsizetype>(start);
    }
}

// Removes everything after `position`, leaving the block there as it was first rendered.
void MarkdownStreamRenderer::removeFrom(int position, bool fresh) {
    QTextCursor cursor(m_document);
    cursor.setPosition(position);
    const QTextBlockFormat keptFormat = cursor.blockFormat();
    const QTextCharFormat keptCharFormat = cursor.blockCharFormat();
    const QPointer<QTextList> keptList = cursor.currentList();
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (fresh) {
        MarkdownRenderer::resetBlock(*m_document, position);
    } else {
        // Deleting from the end of an empty block gives it the formats of the block after it.
        restoreBlock(cursor, keptFormat, keptCharFormat, keptList);
    }
}

void MarkdownStreamRenderer::flush() {
    m_frameTimer.stop();
    if (!m_pending) {
        return;
    }
    m_pending = false;
    scanForReferenceDefinitions();

    const std::string_view tail(m_source.constData() + m_settledBytes,
                                static_cast<size_t>(m_source.size() - m_settledBytes));
    // Where each line of the tail starts; a last line without its line end is not complete.
    std::vector<size_t> lineStarts{0};
    for (size_t i = 0; i < tail.size(); ++i) {
        if (tail[i] == '\n' || (tail[i] == '\r' && i + 1 < tail.size() && tail[i + 1] != '\n')) {
            lineStarts.push_back(i + 1);
        }
    }
    const int completeLines = static_cast<int>(lineStarts.size()) - 1;
    const auto lineText = [&](int line) {
        const size_t begin = lineStarts[static_cast<size_t>(line - 1)];
        const size_t end = static_cast<size_t>(line) < lineStarts.size() ? lineStarts[static_cast<size_t>(line)]
                                                                          : tail.size();
        return tail.substr(begin, end - begin);
    };

    const MarkdownTree tree = MarkdownParser::parse(tail);
    cmark_node* const first = cmark_node_first_child(tree.get());
    // The last block that began on a complete line after a blank line: every block before it
    // is closed for good, whatever text follows.
    cmark_node* boundary = nullptr;
    if (!m_wholeText) {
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
    const bool lastIsOpenCode = !m_wholeText && last != nullptr &&
                                cmark_node_get_type(last) == CMARK_NODE_CODE_BLOCK &&
                                cmark_node_get_fenced(last, &fenceLength, &fenceOffset, &fenceCharacter) != 0 &&
                                cmark_node_get_start_line(last) <= completeLines;
    if (boundary == nullptr && lastIsOpenCode && m_openCode.valid &&
        m_openCode.startLine == cmark_node_get_start_line(last)) {
        const QString text = MarkdownRenderer::codeBlockText(last);
        if (text.startsWith(m_openCode.text)) {
            if (text.size() > m_openCode.text.size()) {
                QTextCursor edit(m_document);
                edit.beginEditBlock();
                MarkdownRenderer::appendCodeText(*m_document, QStringView(text).mid(m_openCode.text.size()));
                edit.endEditBlock();
            }
            m_openCode.text = text;
            emit rendered();
            return;
        }
    }
    m_openCode = OpenCode{};

    // A list that opens the tail keeps its complete items while its tightness stays the same.
    const bool listFirst = !m_wholeText && first != nullptr && cmark_node_get_type(first) == CMARK_NODE_LIST;
    std::vector<cmark_node*> items;
    if (listFirst) {
        for (cmark_node* item = cmark_node_first_child(first); item != nullptr; item = cmark_node_next(item)) {
            items.push_back(item);
        }
    }
    const bool resume = listFirst && m_keptItems.valid && !m_keptItems.resume.list.isNull() &&
                        m_keptItems.tight == (cmark_node_get_list_tight(first) != 0) &&
                        static_cast<int>(items.size()) > m_keptItems.items &&
                        cmark_node_get_start_line(items[static_cast<size_t>(m_keptItems.items)]) ==
                            m_keptItems.startLine;
    if (!resume) {
        m_keptItems = KeptItems{};
    }
    if (m_settledBytes == 0 && !resume) {
        MarkdownRenderer::resetDocument(*m_document);
        m_settledPosition = 0;
        m_settledFresh = true;
    }
    const int keptPosition = resume ? m_keptItems.position : m_settledPosition;
    const bool keptFresh = resume ? m_keptItems.fresh : m_settledFresh;
    // One edit block: the layout runs once per update, not after every insertion.
    QTextCursor edit(m_document);
    edit.beginEditBlock();
    if (m_settledBytes > 0 || resume) {
        removeFrom(keptPosition, keptFresh);
    }

    MarkdownRenderer renderer(*m_document, keptPosition, keptFresh);
    int boundaryPosition = m_settledPosition;
    bool boundaryFresh = m_settledFresh;
    KeptItems kept = m_keptItems;
    for (cmark_node* block = first; block != nullptr; block = cmark_node_next(block)) {
        if (block == boundary) {
            boundaryPosition = renderer.position();
            boundaryFresh = renderer.atFreshBlock();
        }
        if (block != first || !listFirst) {
            renderer.renderTopLevel(block);
            continue;
        }
        renderer.beginTopLevelList(first, resume ? &m_keptItems.resume : nullptr);
        for (size_t index = resume ? static_cast<size_t>(m_keptItems.items) : 0; index < items.size(); ++index) {
            // An item that began on a complete line closes the one before it for good.
            const int line = cmark_node_get_start_line(items[index]);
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
        m_settledBytes +=
            static_cast<qsizetype>(lineStarts[static_cast<size_t>(cmark_node_get_start_line(boundary) - 1)]);
        m_settledPosition = boundaryPosition;
        m_settledFresh = boundaryFresh;
        m_keptItems = KeptItems{};
    } else {
        m_keptItems = kept;
    }
    if (lastIsOpenCode) {
        m_openCode = OpenCode{true, cmark_node_get_start_line(last) -
                                        (boundary != nullptr ? cmark_node_get_start_line(boundary) - 1 : 0),
                              MarkdownRenderer::codeBlockText(last)};
    }
    edit.endEditBlock();
    emit rendered();
}

} // namespace brivane::capture
