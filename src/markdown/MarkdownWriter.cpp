#include "markdown/MarkdownWriter.h"

#include <algorithm>

#include <QBrush>
#include <QColor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <cmark-gfm-core-extensions.h>

#include "markdown/MarkdownParser.h"
#include "markdown/MarkdownRenderer.h"
#include "markdown/PageSource.h"

namespace brivane::markdown {

namespace {

constexpr qreal kBasePointSize = MarkdownRenderer::kBasePointSize;
constexpr qreal kCodePointSize = MarkdownRenderer::kCodePointSize;
constexpr int kIndentWidth = MarkdownRenderer::kIndentWidth;
constexpr qreal kBlockSpacing = MarkdownRenderer::kBlockSpacing;
constexpr int kListChunk = MarkdownRenderer::kListChunk;
constexpr int kFirstTablePart = MarkdownRenderer::kFirstTablePart;
constexpr int kTableChunkRows = MarkdownRenderer::kTableChunkRows;
constexpr int kParagraphChunk = MarkdownRenderer::kParagraphChunk;
constexpr int kMaxIndentLevels = MarkdownRenderer::kMaxIndentLevels;
constexpr qsizetype kLongLinkChars = 2 * MarkdownRenderer::kParagraphChunk;

enum class Kind {
    BlockQuote,
    List,
    Item,
    CodeBlock,
    HtmlBlock,
    Paragraph,
    Heading,
    ThematicBreak,
    Text,
    SoftBreak,
    LineBreak,
    Code,
    HtmlInline,
    Emph,
    Strong,
    Link,
    Image,
    Table,
    TableRow,
    TableCell,
    Strikethrough,
    Other,
};

Kind kindOf(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_BLOCK_QUOTE:
        return Kind::BlockQuote;
    case CMARK_NODE_LIST:
        return Kind::List;
    case CMARK_NODE_ITEM:
        return Kind::Item;
    case CMARK_NODE_CODE_BLOCK:
        return Kind::CodeBlock;
    case CMARK_NODE_HTML_BLOCK:
        return Kind::HtmlBlock;
    case CMARK_NODE_PARAGRAPH:
        return Kind::Paragraph;
    case CMARK_NODE_HEADING:
        return Kind::Heading;
    case CMARK_NODE_THEMATIC_BREAK:
        return Kind::ThematicBreak;
    case CMARK_NODE_TEXT:
        return Kind::Text;
    case CMARK_NODE_SOFTBREAK:
        return Kind::SoftBreak;
    case CMARK_NODE_LINEBREAK:
        return Kind::LineBreak;
    case CMARK_NODE_CODE:
        return Kind::Code;
    case CMARK_NODE_HTML_INLINE:
        return Kind::HtmlInline;
    case CMARK_NODE_EMPH:
        return Kind::Emph;
    case CMARK_NODE_STRONG:
        return Kind::Strong;
    case CMARK_NODE_LINK:
        return Kind::Link;
    case CMARK_NODE_IMAGE:
        return Kind::Image;
    default:
        break;
    }
    // Extension node types are registered at run time; they are known by name.
    const char* name = cmark_node_get_type_string(node);
    if (name == nullptr) {
        return Kind::Other;
    }
    const std::string_view type(name);
    if (type == "table") {
        return Kind::Table;
    }
    if (type == "table_row" || type == "table_header") {
        return Kind::TableRow;
    }
    if (type == "table_cell") {
        return Kind::TableCell;
    }
    if (type == "strikethrough") {
        return Kind::Strikethrough;
    }
    return Kind::Other;
}

bool isTaskItem(cmark_node* item) {
    const char* name = cmark_node_get_type_string(item);
    return name != nullptr && std::string_view(name) == "tasklist";
}

// A grey that reads on light and dark backgrounds alike.
QColor codeBackground() {
    return QColor(128, 128, 128, 40);
}

QColor ruleColor() {
    return QColor(128, 128, 128, 140);
}

QTextCharFormat codeModifier() {
    QTextCharFormat format;
    format.setFontFamilies(MarkdownRenderer::monospaceFamilies());
    format.setFontFixedPitch(true);
    format.setBackground(codeBackground());
    return format;
}

qreal headingScale(int level) {
    static constexpr qreal kScales[] = {2.0, 1.5, 1.25, 1.0, 0.875, 0.85};
    return kScales[std::clamp(level, 1, 6) - 1];
}

} // namespace

void MarkdownWriter::resetBlock(QTextDocument& document, int position) {
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    // Leave the list first: QTextList::remove adds the list's indent to the block.
    if (QTextList* list = cursor.currentList()) {
        list->remove(cursor.block());
    }
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
}

QString MarkdownWriter::literalText(cmark_node* block) {
    QString text = MarkdownParser::literalOf(block);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1); // the end of the last line
    }
    return text;
}

void MarkdownWriter::appendLines(QTextDocument& document, QStringView text) {
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat format = cursor.blockCharFormat();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            break;
        }
        cursor.insertText(text.mid(start, end - start).toString(), format);
        // The new line takes over the code block's closing margin.
        QTextBlockFormat last = cursor.blockFormat();
        QTextBlockFormat middle = last;
        middle.setBottomMargin(0);
        cursor.setBlockFormat(middle);
        if (last.hasProperty(QTextFormat::BlockTopMargin)) {
            last.setTopMargin(0);
        }
        cursor.insertBlock(last, format);
        start = end + 1;
    }
    cursor.insertText(text.mid(start).toString(), format);
}

void MarkdownWriter::removeLastLine(QTextDocument& document, int characters) {
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    const QTextBlockFormat closing = cursor.blockFormat();
    cursor.setPosition(cursor.position() - characters, QTextCursor::KeepAnchor);
    // Qt drops an empty block whose break is removed, and the block after it stays with its own
    // formats: the line before keeps its formats (a first line its opening margin) from here.
    QTextBlockFormat kept = cursor.blockFormat();
    const QTextCharFormat keptChars = cursor.blockCharFormat();
    cursor.removeSelectedText();
    kept.setBottomMargin(closing.bottomMargin());
    cursor.setBlockFormat(kept);
    cursor.setBlockCharFormat(keptChars);
}

std::vector<QTextTable*> MarkdownWriter::appendTableRows(QTextDocument& document, QTextTable* table,
                                                         cmark_node* tableNode, int firstRow, bool firstPart,
                                                         PageSource* pages, bool inQuote) {
    std::vector<cmark_node*> rows;
    for (cmark_node* row = cmark_node_first_child(tableNode); row != nullptr; row = cmark_node_next(row)) {
        rows.push_back(row);
    }
    if (table == nullptr || firstRow >= static_cast<int>(rows.size())) {
        return {};
    }
    MarkdownWriter writer(document, table->lastPosition(), false);
    writer.pages_ = pages;
    if (inQuote) {
        writer.enterQuote();
    }
    writer.table_.table = table;
    writer.setTableColumns(tableNode);
    writer.table_.row = table->rows() - 1;
    const int newRows = static_cast<int>(rows.size()) - firstRow;
    const int fitting =
        std::min(newRows, std::max(0, (firstPart ? kFirstTablePart : kTableChunkRows) - table->rows()));
    if (fitting > 0) {
        table->appendRows(fitting);
    }
    writer.table_.rows = table->rows();
    writer.table_.rowsLeft = newRows - fitting;
    // New cells start out with a plain character format; give them the one the table's cells had.
    const QTextCharFormat cellFormat = table->cellAt(0, 0).firstCursorPosition().blockCharFormat();
    for (int row = writer.table_.row + 1; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            table->cellAt(row, column).firstCursorPosition().setBlockCharFormat(cellFormat);
        }
    }
    writer.lastTable_.push_back(table);
    for (size_t row = static_cast<size_t>(firstRow); row < rows.size(); ++row) {
        writer.walk(rows[row]);
    }
    return {writer.lastTable_.begin() + 1, writer.lastTable_.end()};
}

void MarkdownWriter::writeTableRowAgain(QTextDocument& document, QTextTable* table, int row,
                                        cmark_node* tableNode, cmark_node* rowNode, bool inQuote) {
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        QTextCursor cursor = cell.firstCursorPosition();
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    MarkdownWriter writer(document, table->cellAt(row, 0).firstCursorPosition().position(), false);
    if (inQuote) {
        writer.enterQuote();
    }
    writer.table_.table = table;
    writer.setTableColumns(tableNode);
    writer.table_.rows = table->rows();
    writer.table_.row = row - 1;
    writer.walk(rowNode);
}

namespace {

// A block of no height, as between two parts of a long table.
void setGapFormats(QTextCursor& cursor) {
    QTextBlockFormat gap;
    gap.setLineHeight(0.01, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(gap);
    QTextCharFormat tiny;
    tiny.setFontPointSize(1);
    cursor.setBlockCharFormat(tiny);
}

// Whether the block at `cursor` is the one Qt keeps right after a table: the character before it
// ends the table's frame. (Qt finds the tables of an edit block only once the edit block ends.)
bool followsTable(const QTextCursor& cursor) {
    constexpr QChar kEndOfFrame(0xFDD1);
    return cursor.position() > 0 && cursor.document()->characterAt(cursor.position() - 1) == kEndOfFrame;
}

} // namespace

void MarkdownWriter::markPageSeam(QTextCursor& cursor, const QTextDocument& pageBefore) {
    setGapFormats(cursor);
    QTextBlockFormat seam = cursor.blockFormat();
    seam.setProperty(MarkdownRenderer::kPageSeamProperty, true);
    seam.setBottomMargin(pageBefore.lastBlock().blockFormat().bottomMargin());
    cursor.setBlockFormat(seam);
}

void MarkdownWriter::endTableAt(QTextTable* table, bool first) {
    QTextTableFormat format = table->format();
    QTextTableFormat last = format;
    last.setBottomMargin(kBlockSpacing);
    if (first) {
        last.clearColumnWidthConstraints();
    }
    if (last != format) {
        table->setFormat(last);
    }
}

MarkdownWriter::MarkdownWriter(QTextDocument& document, int position, bool atFreshBlock)
    : document_(&document), cursor_(&document), fresh_(atFreshBlock) {
    cursor_.setPosition(position);
    formats_.emplace_back();
}

void MarkdownWriter::setPageSource(PageSource* pages) {
    pages_ = pages;
}

QTextDocument& MarkdownWriter::document() const {
    return *document_;
}

int MarkdownWriter::position() const {
    return cursor_.position();
}

bool MarkdownWriter::atFreshBlock() const {
    return fresh_;
}

const std::vector<QTextTable*>& MarkdownWriter::lastTable() const {
    return lastTable_;
}

bool MarkdownWriter::lastTableInTightList() const {
    return tableInTightList_;
}

void MarkdownWriter::writeTopLevel(cmark_node* block) {
    lastTable_.clear();
    breaks_.clear();
    cuts_.clear();
    walk(block);
}

void MarkdownWriter::writeInlinesFrom(cmark_node* first, int blockChars) {
    breaks_.clear();
    cuts_.clear();
    paragraphChars_ = blockChars;
    // The block may have been cut after the place where writing goes on: it is the paragraph's
    // last block again, with the paragraph's spacing below.
    QTextBlockFormat spacing;
    spacing.setBottomMargin(paragraphFormat().bottomMargin());
    cursor_.mergeBlockFormat(spacing);
    for (cmark_node* node = first; node != nullptr; node = cmark_node_next(node)) {
        walk(node);
    }
    paragraphChars_ = -1;
}

bool MarkdownWriter::lastParagraphInTightList() const {
    return paragraphInTightList_;
}

const std::vector<MarkdownWriter::LineBreak>& MarkdownWriter::lineBreaks() const {
    return breaks_;
}

const std::vector<MarkdownWriter::ParagraphCut>& MarkdownWriter::paragraphCuts() const {
    return cuts_;
}

void MarkdownWriter::beginTopLevelList(cmark_node* list, const ListResume* resume) {
    enterList(list);
    if (resume != nullptr) {
        goOnInContainer();
        ListState& state = lists_.back();
        state.list = resume->list.data();
        state.nextNumber = resume->nextNumber;
        state.itemsInList = resume->itemsInList;
        state.format = resume->format;
        state.writesNumbers = resume->writesNumbers;
        state.tight = resume->tight;
        state.delimiter = resume->delimiter;
    }
}

void MarkdownWriter::resumeTopLevelList(bool tight, int depth) {
    goOnInContainer();
    for (int level = 1; level <= depth; ++level) {
        ListState state;
        state.tight = tight;
        state.format.setIndent(std::min(quoteDepth_ + level, kMaxIndentLevels));
        lists_.push_back(std::move(state));
    }
}

void MarkdownWriter::writeListItem(cmark_node* item) {
    lastTable_.clear();
    walk(item);
}

MarkdownWriter::ListResume MarkdownWriter::listResume() const {
    ListResume resume;
    if (!lists_.empty()) {
        const ListState& state = lists_.back();
        resume.list = state.list;
        resume.nextNumber = state.nextNumber;
        resume.itemsInList = state.itemsInList;
        resume.format = state.format;
        resume.writesNumbers = state.writesNumbers;
        resume.tight = state.tight;
        resume.delimiter = state.delimiter;
    }
    return resume;
}

void MarkdownWriter::endTopLevelList() {
    lists_.clear();
    endContainer();
}

void MarkdownWriter::beginTopLevelQuote(bool goesOn) {
    enterQuote();
    quoteChildren_ = 0;
    if (goesOn) {
        goOnInContainer();
    }
}

// Writing goes on in a top-level container after its blocks written before: the last of them is
// no longer the container's last block, so it gets back the spacing it had before the container's
// end gave it its own (endContainer), and the container has blocks whatever follows.
void MarkdownWriter::goOnInContainer() {
    containerEntryBlocks_ = -1;
    const QTextBlockFormat format = cursor_.blockFormat();
    if (format.hasProperty(kSpacingBeforeContainerEnd)) {
        QTextBlockFormat restored = format;
        restored.setBottomMargin(format.doubleProperty(kSpacingBeforeContainerEnd));
        restored.clearProperty(kSpacingBeforeContainerEnd);
        cursor_.setBlockFormat(restored);
    }
}

namespace {

// A quote that holds nothing but quotes that hold nothing ('>' or '> >' alone) shows nothing.
bool showsNothing(cmark_node* node) {
    if (cmark_node_get_type(node) != CMARK_NODE_BLOCK_QUOTE) {
        return false;
    }
    for (cmark_node* child = cmark_node_first_child(node); child != nullptr; child = cmark_node_next(child)) {
        if (!showsNothing(child)) {
            return false;
        }
    }
    return true;
}

} // namespace

void MarkdownWriter::writeQuoteChild(cmark_node* child) {
    // A long top-level quote goes on on a new page with its next block that shows something.
    if (quoteChildren_ > 0 && pageIsFull() && !showsNothing(child)) {
        goOnOnNewPage();
    }
    ++quoteChildren_;
    lastTable_.clear();
    walk(child);
}

void MarkdownWriter::endTopLevelQuote() {
    leaveQuote();
}

void MarkdownWriter::beginInnerQuote() {
    lastTable_.clear();
    enterQuote();
}

void MarkdownWriter::endInnerQuote() {
    leaveQuote();
}

void MarkdownWriter::walk(cmark_node* block) {
    cmark_iter* iter = cmark_iter_new(block);
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(iter)) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (skip_ != nullptr) {
            if (event == CMARK_EVENT_EXIT && node == skip_) {
                skip_ = nullptr;
            }
            continue;
        }
        if (event == CMARK_EVENT_ENTER) {
            enter(node);
        } else if (event == CMARK_EVENT_EXIT) {
            leave(node);
        }
    }
    cmark_iter_free(iter);
}

int MarkdownWriter::indentLevel() const {
    return std::min(quoteDepth_ + static_cast<int>(lists_.size()), kMaxIndentLevels);
}

// A block that goes on with a paragraph in a quote or a list: indented as its container's text, but
// no item of a list (that would show a marker).
QTextBlockFormat MarkdownWriter::continuationFormat() const {
    QTextBlockFormat format = paragraphFormat();
    format.setIndent(indentLevel());
    if (quoteDepth_ > 0) {
        format.setProperty(QTextFormat::BlockQuoteLevel, quoteDepth_);
    }
    return format;
}

QTextBlockFormat MarkdownWriter::paragraphFormat() const {
    QTextBlockFormat format;
    const bool tight = !lists_.empty() && lists_.back().tight;
    format.setBottomMargin(tight ? 0.0 : kBlockSpacing);
    return format;
}

void MarkdownWriter::startBlock(QTextBlockFormat blockFormat, const QTextCharFormat& charFormat) {
    ++blocksStarted_;
    ListState* item = (!lists_.empty() && lists_.back().itemPending) ? &lists_.back() : nullptr;
    // A list item's offset comes from its list; other blocks carry their own.
    blockFormat.setIndent(item != nullptr ? 0 : indentLevel());
    if (quoteDepth_ > 0) {
        blockFormat.setProperty(QTextFormat::BlockQuoteLevel, quoteDepth_);
    }
    // A long top-level list whose markers do not count goes on on a new page with a new part.
    if (item != nullptr && lists_.size() == 1 && quoteDepth_ == 0 && item->list != nullptr &&
        item->itemsInList >= kListChunk && pageIsFull()) {
        goOnOnNewPage();
    }
    if (fresh_ && followsTable(cursor_)) {
        // Qt lays an empty block right after a table out beside the table's bottom edge, with no
        // height (a rule, an empty heading or item, an empty code line would show there): the block
        // Qt keeps takes no height, and this one begins below it, with no spacing above as Qt gives
        // a block right after a table.
        setGapFormats(cursor_);
        if (blockFormat.hasProperty(QTextFormat::BlockTopMargin)) {
            blockFormat.setTopMargin(0);
        }
        cursor_.insertBlock(blockFormat, charFormat);
        fresh_ = false;
    } else if (fresh_) {
        cursor_.setBlockFormat(blockFormat);
        cursor_.setBlockCharFormat(charFormat);
        fresh_ = false;
    } else {
        cursor_.insertBlock(blockFormat, charFormat);
    }
    if (item != nullptr) {
        if (item->list == nullptr || item->itemsInList >= kListChunk) {
            item->list = cursor_.createList(item->format);
            item->itemsInList = 0;
        } else {
            item->list->add(cursor_.block());
        }
        ++item->itemsInList;
        item->itemPending = false;
        if (!item->itemPrefix.isEmpty()) {
            cursor_.insertText(item->itemPrefix, charFormat);
        }
        if (item->writesNumbers) {
            hangNumber(*item, charFormat);
        }
    }
}

// The block Qt keeps after a table stays on the table's page with the block written into it, and an
// empty block (an item that holds nothing) does not end a page: Qt gives an empty block right before
// or after a table no height, a page's first or last block never.
bool MarkdownWriter::pageIsFull() const {
    return pages_ != nullptr && !fresh_ && cursor_.block().length() > 1 &&
           document_->characterCount() >= pages_->pageCharacters();
}

// The writer goes on on a new page after the current one, after the seam block that begins it.
void MarkdownWriter::goOnOnNewPage() {
    QTextDocument* const before = document_;
    document_ = pages_->pageAfter(document_);
    cursor_ = QTextCursor(document_);
    markPageSeam(cursor_, *before);
}

// The number of an item hangs before its text, as far as its list's indent leaves room.
void MarkdownWriter::hangNumber(const ListState& item, const QTextCharFormat& charFormat) {
    const QFont font = charFormat.font().resolve(document_->defaultFont());
    const QString number = QString::number(item.nextNumber) + item.delimiter + QLatin1Char(' ');
    const qreal room = item.format.indent() * kIndentWidth;
    QTextBlockFormat hanging;
    hanging.setTextIndent(-std::min(QFontMetricsF(font).horizontalAdvance(number), room));
    cursor_.mergeBlockFormat(hanging);
}

// An item whose first content is a list, quote or table gets a block of its own for its marker.
void MarkdownWriter::startPendingItem() {
    if (!lists_.empty() && lists_.back().itemPending) {
        startBlock(paragraphFormat(), formats_.back());
    }
}

void MarkdownWriter::insertText(const QString& text) {
    if (!text.isEmpty()) {
        cursor_.insertText(text, formats_.back());
        if (paragraphChars_ >= 0) {
            paragraphChars_ += static_cast<int>(text.size());
        }
    }
}

namespace {

bool isAsciiPunctuation(QChar c) {
    return c.unicode() < 0x80 && (c.isPunct() || c.isSymbol());
}

// A block of a paragraph may begin at `text[i]` after a space when the text from there, parsed
// alone, begins as it does in the whole line: not with a digit or an ASCII mark that could begin
// other syntax (a list, heading, quote, rule, fence, table or inline markup).
bool startsSafelyAfterSpace(const QString& text, qsizetype i) {
    const QChar at = text[i];
    return text[i - 1] == QLatin1Char(' ') && !at.isSpace() && !isAsciiPunctuation(at) &&
           !(at.unicode() < 0x80 && at.isDigit());
}

// Inside a word, between two characters that are not part of one cluster (a surrogate pair, a
// letter and its marks, a joined emoji) and where neither is ASCII punctuation.
bool mayCutInWord(const QString& text, qsizetype i, QTextBoundaryFinder& graphemes) {
    const QChar before = text[i - 1];
    const QChar at = text[i];
    if (before.isSpace() || at.isSpace() || isAsciiPunctuation(before) || isAsciiPunctuation(at)) {
        return false;
    }
    graphemes.setPosition(i);
    return graphemes.isAtBoundary();
}

// Whether a block that begins after a space at `text[i]` begins with a word that more text may
// still make an address ("h" becomes "https://…", "user" becomes "user@example.com"): an ASCII
// word that reaches the end of its text node.
bool mayBecomeAddress(const QString& text, qsizetype i) {
    if (text[i].unicode() >= 0x80) {
        return false;
    }
    for (qsizetype at = i; at < text.size(); ++at) {
        if (text[at] == QLatin1Char(' ') || text[at] == QLatin1Char('\t')) {
            return false;
        }
    }
    return true;
}

} // namespace

// A text run of a paragraph, in blocks of bounded length: the rule looks at the text
// alone, so a paragraph cut at the same places whether rendered at once or piece by piece. It
// holds for every script: words, digits and symbols without a space are cut too.
void MarkdownWriter::insertParagraphText(cmark_node* node) {
    const QString text = MarkdownParser::literalOf(node);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const qsizetype chars = paragraphChars_ + (i - start);
        if (chars < kParagraphChunk) {
            continue;
        }
        const bool afterSpace = startsSafelyAfterSpace(text, i);
        if (!afterSpace && (chars < 2 * kParagraphChunk || !mayCutInWord(text, i, graphemes))) {
            continue;
        }
        insertText(text.mid(start, i - start));
        QTextBlockFormat above;
        above.setBottomMargin(0);
        // The new block ends the paragraph now (the one before may have lost its spacing to a cut).
        QTextBlockFormat format =
            lists_.empty() && quoteDepth_ == 0 ? cursor_.blockFormat() : continuationFormat();
        format.setBottomMargin(paragraphFormat().bottomMargin());
        format.setProperty(MarkdownRenderer::kParagraphGoesOnProperty, true);
        // Where the block before was laid out after another (ParagraphFlow), its copy is not.
        format.clearProperty(QTextFormat::TextIndent);
        format.clearProperty(QTextFormat::BlockTopMargin);
        const QTextCharFormat charFormat = cursor_.blockCharFormat();
        cursor_.mergeBlockFormat(above);
        // A QTextList lives in one document: a paragraph in a list stays on the list's page. A page
        // cannot lay a block out on the line where the page above ends, so a paragraph goes on on a
        // new page only once its page holds twice a page's characters: one no longer than a page is
        // never cut there, and breaks its lines as one paragraph.
        if (lists_.empty() && pages_ != nullptr &&
            document_->characterCount() >= 2 * pages_->pageCharacters()) {
            goOnOnNewPage(); // the paragraph goes on on a page of its own, after a seam
        }
        cursor_.insertBlock(format, charFormat);
        paragraphChars_ = 0;
        // A cut inside an address shown as text is kept only while the address cannot shrink back
        // below the length it shows as text at: its end may still drop an entity-like ending.
        // Nor is a cut before a word that may still become an address: the parser would take the
        // word out of the text, and the whole text has no cut there.
        const bool mayKeep = plainLink_ == nullptr ? !(afterSpace && mayBecomeAddress(text, i))
                                                   : plainLinkChars_ > kLongLinkChars + 64;
        cuts_.push_back(ParagraphCut{document_, cursor_.position(), node, i, afterSpace, mayKeep});
        start = i;
    }
    insertText(text.mid(start));
}

void MarkdownWriter::pushFormat(const QTextCharFormat& modifier) {
    QTextCharFormat format = formats_.back();
    format.merge(modifier);
    formats_.push_back(format);
}

void MarkdownWriter::popFormat() {
    if (formats_.size() > 1) {
        formats_.pop_back();
    }
}

// The last block of a top-level list or quote keeps the usual distance to what follows; it keeps
// its own spacing too, for when the container goes on after it. A container that showed nothing
// (an empty quote) leaves the block before it as it was.
void MarkdownWriter::endContainer() {
    if (lists_.empty() && quoteDepth_ == 0 && !fresh_ && containerShowsBlocks()) {
        QTextBlockFormat spacing = cursor_.blockFormat();
        if (spacing.bottomMargin() != kBlockSpacing && !spacing.hasProperty(kSpacingBeforeContainerEnd)) {
            spacing.setProperty(kSpacingBeforeContainerEnd, spacing.bottomMargin());
            spacing.setBottomMargin(kBlockSpacing);
            cursor_.setBlockFormat(spacing);
        }
    }
}

bool MarkdownWriter::containerShowsBlocks() const {
    return containerEntryBlocks_ < 0 || blocksStarted_ > containerEntryBlocks_;
}

// Where a top-level container begins: what it writes is counted from here.
void MarkdownWriter::enterTopLevelContainer() {
    if (lists_.empty() && quoteDepth_ == 0) {
        containerEntryBlocks_ = blocksStarted_;
    }
}

void MarkdownWriter::enter(cmark_node* node) {
    switch (kindOf(node)) {
    case Kind::BlockQuote:
    case Kind::List:
    case Kind::Item:
    case Kind::CodeBlock:
    case Kind::HtmlBlock:
    case Kind::Paragraph:
    case Kind::Heading:
    case Kind::ThematicBreak:
    case Kind::Table:
    case Kind::TableRow:
    case Kind::TableCell:
        enterBlock(node);
        break;
    default:
        enterInline(node);
        break;
    }
}

void MarkdownWriter::enterBlock(cmark_node* node) {
    switch (kindOf(node)) {
    case Kind::BlockQuote:
        enterQuote();
        break;
    case Kind::List:
        enterList(node);
        break;
    case Kind::Item:
        enterItem(node);
        break;
    case Kind::CodeBlock:
        writeCodeBlock(node);
        break;
    case Kind::HtmlBlock:
        writeLiteralBlock(node);
        break;
    case Kind::Paragraph:
        if (table_.table == nullptr) {
            startBlock(paragraphFormat(), formats_.back());
            // What a stream keeps of a paragraph comes from its own breaks and cuts: in a quote or
            // a list, those of the last one.
            breaks_.clear();
            cuts_.clear();
            paragraphChars_ = 0;
            paragraphInTightList_ = !lists_.empty() && lists_.back().tight;
        }
        break;
    case Kind::Heading:
        enterHeading(node);
        break;
    case Kind::ThematicBreak: {
        QTextBlockFormat format;
        format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                           QTextLength(QTextLength::PercentageLength, 100));
        format.setBottomMargin(kBlockSpacing);
        startBlock(format, formats_.back());
        break;
    }
    case Kind::Table:
        enterTable(node);
        break;
    case Kind::TableRow:
        enterTableRow(node);
        break;
    case Kind::TableCell:
        enterTableCell(node);
        break;
    default:
        break;
    }
}

void MarkdownWriter::enterInline(cmark_node* node) {
    QTextCharFormat modifier;
    switch (kindOf(node)) {
    case Kind::Text:
        if (paragraphChars_ >= 0 && (cmark_node_get_type(cmark_node_parent(node)) == CMARK_NODE_PARAGRAPH ||
                                     cmark_node_parent(node) == plainLink_)) {
            insertParagraphText(node);
        } else {
            insertText(MarkdownParser::literalOf(node));
        }
        return;
    case Kind::HtmlInline:
        insertText(MarkdownParser::literalOf(node));
        return;
    case Kind::SoftBreak:
        breaks_.push_back(LineBreak{document_, cursor_.position(), paragraphChars_});
        insertText(QStringLiteral(" "));
        return;
    case Kind::LineBreak:
        breaks_.push_back(LineBreak{document_, cursor_.position(), paragraphChars_});
        insertText(QString(QChar::LineSeparator));
        return;
    case Kind::Code:
        pushFormat(codeModifier());
        insertText(MarkdownParser::literalOf(node));
        popFormat();
        return;
    case Kind::Emph:
        modifier.setFontItalic(true);
        break;
    case Kind::Strong:
        modifier.setFontWeight(QFont::Bold);
        break;
    case Kind::Strikethrough:
        modifier.setFontStrikeOut(true);
        break;
    case Kind::Link:
        enterLink(node);
        return;
    case Kind::Image:
        break; // its children are the alt text
    default:
        return;
    }
    pushFormat(modifier);
}

void MarkdownWriter::enterQuote() {
    enterTopLevelContainer();
    startPendingItem();
    ++quoteDepth_;
    QTextCharFormat muted;
    QColor text = QGuiApplication::palette().color(QPalette::Text);
    text.setAlpha(170);
    muted.setForeground(text);
    pushFormat(muted);
}

void MarkdownWriter::leaveQuote() {
    popFormat();
    --quoteDepth_;
    endContainer();
}

void MarkdownWriter::enterHeading(cmark_node* node) {
    const int level = cmark_node_get_heading_level(node);
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(kBasePointSize * headingScale(level));
    pushFormat(heading);
    QTextBlockFormat format;
    format.setHeadingLevel(level);
    format.setTopMargin(level <= 2 ? 12.0 : 8.0);
    format.setBottomMargin(level <= 2 ? kBlockSpacing : 4.0);
    startBlock(format, formats_.back());
}

// The characters of a link's text.
qsizetype MarkdownWriter::linkTextSize(cmark_node* link) {
    qsizetype size = 0;
    cmark_iter* iter = cmark_iter_new(link);
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(iter)) {
        if (event == CMARK_EVENT_ENTER && cmark_node_get_type(cmark_iter_get_node(iter)) == CMARK_NODE_TEXT) {
            size += MarkdownParser::literalOf(cmark_iter_get_node(iter)).size();
        }
    }
    cmark_iter_free(iter);
    return size;
}

void MarkdownWriter::enterLink(cmark_node* node) {
    // An address of several thousand characters is no address a browser takes, and one that
    // keeps growing would be laid out again whole on every frame: it shows as its text, in
    // blocks of bounded length like the paragraph around it.
    const qsizetype chars = paragraphChars_ >= 0 && plainLink_ == nullptr ? linkTextSize(node) : 0;
    if (chars > kLongLinkChars) {
        plainLink_ = node;
        plainLinkChars_ = chars;
        pushFormat(QTextCharFormat());
        return;
    }
    QTextCharFormat link;
    link.setAnchor(true);
    const char* url = cmark_node_get_url(node);
    link.setAnchorHref(QString::fromUtf8(url != nullptr ? url : ""));
    const char* title = cmark_node_get_title(node);
    if (title != nullptr && *title != '\0') {
        // Qt shows a tooltip that looks like markup as rich text: the title is text only.
        const QString text = QString::fromUtf8(title);
        link.setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal)
                                                  : text);
    }
    link.setForeground(QGuiApplication::palette().color(QPalette::Link));
    link.setFontUnderline(true);
    pushFormat(link);
}

void MarkdownWriter::enterTableRow(cmark_node* node) {
    ++table_.row;
    if (table_.table != nullptr && table_.row == table_.rows && table_.rowsLeft > 0) {
        continueTable();
    }
    table_.column = -1;
    table_.headerRow = cmark_gfm_extensions_get_table_row_is_header(node) != 0;
}

void MarkdownWriter::leave(cmark_node* node) {
    switch (kindOf(node)) {
    case Kind::Paragraph:
        paragraphChars_ = -1;
        break;
    case Kind::BlockQuote:
        leaveQuote();
        break;
    case Kind::List:
        lists_.pop_back();
        endContainer();
        break;
    case Kind::Item:
        if (!lists_.empty()) {
            startPendingItem(); // an empty item still shows its marker
            ++lists_.back().nextNumber;
        }
        break;
    case Kind::Heading:
    case Kind::Emph:
    case Kind::Link:
        if (node == plainLink_) {
            plainLink_ = nullptr;
        }
        popFormat();
        break;
    case Kind::Strong:
    case Kind::Strikethrough:
    case Kind::Image:
    case Kind::TableCell:
        popFormat();
        break;
    case Kind::Table:
        leaveTable();
        break;
    default:
        break;
    }
}

void MarkdownWriter::enterList(cmark_node* node) {
    enterTopLevelContainer();
    startPendingItem();
    ListState state;
    state.tight = cmark_node_get_list_tight(node) != 0;
    const int depth = static_cast<int>(lists_.size()) + 1;
    state.format.setIndent(std::min(quoteDepth_ + depth, kMaxIndentLevels));
    if (cmark_node_get_list_type(node) == CMARK_ORDERED_LIST) {
        state.delimiter =
            cmark_node_get_list_delim(node) == CMARK_PAREN_DELIM ? QStringLiteral(")") : QStringLiteral(".");
        state.nextNumber = cmark_node_get_list_start(node);
        // Qt's numbered lists count from 1 and count every item of one QTextList, which a long
        // list is not: the numbers go into the text, hanging before it as Qt's would.
        state.format.setStyle(QTextListFormat::ListStyleUndefined);
        state.writesNumbers = true;
    } else {
        static constexpr QTextListFormat::Style kBullets[] = {
            QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
        state.format.setStyle(kBullets[(depth - 1) % 3]);
    }
    lists_.push_back(std::move(state));
}

void MarkdownWriter::enterItem(cmark_node* node) {
    if (lists_.empty()) {
        return;
    }
    ListState& list = lists_.back();
    list.itemPending = true;
    list.itemPrefix.clear();
    if (list.writesNumbers) {
        list.itemPrefix = QString::number(list.nextNumber) + list.delimiter + QLatin1Char(' ');
    }
    if (isTaskItem(node)) {
        list.itemPrefix += cmark_gfm_extensions_get_tasklist_item_checked(node) ? QStringLiteral("\u2612 ")
                                                                                : QStringLiteral("\u2610 ");
    }
}

void MarkdownWriter::enterTable(cmark_node* node) {
    startPendingItem();
    int rows = 0;
    for (cmark_node* row = cmark_node_first_child(node); row != nullptr; row = cmark_node_next(row)) {
        ++rows;
    }
    const int columns = cmark_gfm_extensions_get_table_columns(node);
    if (rows == 0 || columns == 0) {
        skip_ = node;
        return;
    }
    table_ = TableState{};
    table_.rows = std::min(rows, kFirstTablePart);
    table_.rowsLeft = rows - table_.rows;
    setTableColumns(node);
    cmark_node* first = cmark_node_first_child(node);
    const bool header = first != nullptr && cmark_gfm_extensions_get_table_row_is_header(first) != 0;

    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderBrush(ruleColor());
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(4);
    format.setHeaderRowCount(header ? 1 : 0);
    format.setTopMargin(4);
    format.setBottomMargin(kBlockSpacing);
    format.setLeftMargin(indentLevel() * kIndentWidth);
    format.setAlignment(Qt::AlignLeft);
    table_.table = cursor_.insertTable(table_.rows, columns, format);
    lastTable_ = {table_.table};
    tableInTightList_ = !lists_.empty() && lists_.back().tight;
    fresh_ = false;
}

// The next rows of a long table go into a QTextTable of their own right below the one that is
// full: both get the same column widths, and the block Qt keeps between them takes no height.
void MarkdownWriter::continueTable() {
    QTextTable* const previous = table_.table;
    QTextTableFormat format = previous->format();
    const QList<QTextLength> widths(previous->columns(),
                                    QTextLength(QTextLength::PercentageLength, 100.0 / previous->columns()));
    format.setColumnWidthConstraints(widths);
    format.setBottomMargin(0);
    previous->setFormat(format);
    // Up over the low block and onto the border of the one above: the two read as one table.
    format.setTopMargin(-3);
    format.setBottomMargin(kBlockSpacing);
    format.setHeaderRowCount(0);

    QTextCursor cursor(previous->document());
    cursor.setPosition(previous->lastPosition() + 1);
    setGapFormats(cursor);
    // Not in a list: a QTextList lives in one document, and the list's later items go on after the table.
    if (pages_ != nullptr && lists_.empty() &&
        previous->document()->characterCount() >= pages_->pageCharacters()) {
        // The part goes on on a page of its own, after a seam like the block it would stand on here.
        document_ = pages_->pageAfter(previous->document());
        cursor = QTextCursor(document_);
        markPageSeam(cursor, *previous->document());
    }
    const QTextCharFormat cellFormat = previous->cellAt(0, 0).firstCursorPosition().blockCharFormat();
    table_.rows = std::min(table_.rowsLeft, kTableChunkRows);
    table_.rowsLeft -= table_.rows;
    table_.row = 0;
    table_.table = cursor.insertTable(table_.rows, previous->columns(), format);
    for (int row = 0; row < table_.rows; ++row) {
        for (int column = 0; column < table_.columns; ++column) {
            table_.table->cellAt(row, column).firstCursorPosition().setBlockCharFormat(cellFormat);
        }
    }
    lastTable_.push_back(table_.table);
}

void MarkdownWriter::setTableColumns(cmark_node* node) {
    table_.columns = cmark_gfm_extensions_get_table_columns(node);
    table_.alignments.clear();
    const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(node);
    for (int column = 0; column < table_.columns; ++column) {
        const uint8_t alignment = alignments != nullptr ? alignments[column] : 0;
        table_.alignments.push_back(alignment == 'c'   ? Qt::AlignHCenter
                                    : alignment == 'r' ? Qt::AlignRight
                                                       : Qt::AlignLeft);
    }
}

void MarkdownWriter::enterTableCell(cmark_node* node) {
    ++table_.column;
    if (table_.table == nullptr || table_.row >= table_.rows || table_.column >= table_.columns) {
        skip_ = node;
        return;
    }
    cursor_ = table_.table->cellAt(table_.row, table_.column).firstCursorPosition();
    QTextBlockFormat format;
    format.setAlignment(table_.alignments[static_cast<size_t>(table_.column)]);
    cursor_.setBlockFormat(format);
    QTextCharFormat cell;
    if (table_.headerRow) {
        cell.setFontWeight(QFont::Bold);
    }
    pushFormat(cell);
}

void MarkdownWriter::leaveTable() {
    if (table_.table == nullptr) {
        return;
    }
    // Qt keeps an empty block after every table; the next block takes it over.
    cursor_.setPosition(table_.table->lastPosition());
    cursor_.movePosition(QTextCursor::NextBlock);
    table_ = TableState{};
    resetBlock(*document_, cursor_.position());
    fresh_ = true;
}

void MarkdownWriter::writeCodeBlock(cmark_node* node) {
    QTextBlockFormat format;
    format.setBackground(codeBackground());
    QTextCharFormat code;
    code.setFontFamilies(MarkdownRenderer::monospaceFamilies());
    code.setFontFixedPitch(true);
    code.setFontPointSize(kCodePointSize);
    pushFormat(code);
    // One block per line: a growing block is laid out again on every change.
    const QStringList lines = literalText(node).split(QLatin1Char('\n'));
    for (qsizetype line = 0; line < lines.size(); ++line) {
        QTextBlockFormat lineFormat = format;
        lineFormat.setTopMargin(line == 0 ? 4.0 : 0.0);
        lineFormat.setBottomMargin(line == lines.size() - 1 ? kBlockSpacing : 0.0);
        startBlock(lineFormat, formats_.back());
        insertText(lines[line]);
    }
    popFormat();
}

// HTML shows as its text, one block per line as code: a growing block is laid out again on every
// change.
void MarkdownWriter::writeLiteralBlock(cmark_node* node) {
    const QStringList lines = literalText(node).split(QLatin1Char('\n'));
    for (qsizetype line = 0; line < lines.size(); ++line) {
        QTextBlockFormat format = paragraphFormat();
        if (line < lines.size() - 1) {
            format.setBottomMargin(0);
        }
        startBlock(format, formats_.back());
        insertText(lines[line]);
    }
}

} // namespace brivane::markdown
