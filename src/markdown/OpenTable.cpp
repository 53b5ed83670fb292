#include "markdown/OpenTable.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cmark-gfm-core-extensions.h>

#include "markdown/MarkdownPager.h"
#include "markdown/MarkdownParser.h"
#include "markdown/MarkdownRenderer.h"
#include "markdown/MarkdownWriter.h"
#include "markdown/SourceLines.h"

namespace brivane::markdown {

namespace {

bool isTable(cmark_node* node) {
    const char* type = node != nullptr ? cmark_node_get_type_string(node) : nullptr;
    return type != nullptr && std::string_view(type) == "table";
}

// A block after the table that began on a complete line: no later text changes the table.
// Paragraph lines that a later table split off come out with line 0 and belong to the block
// after them (which carries their first line), so they never close the table themselves.
cmark_node* closingBlock(cmark_node* table, int completeLines) {
    for (cmark_node* after = cmark_node_next(table); after != nullptr; after = cmark_node_next(after)) {
        const int line = cmark_node_get_start_line(after);
        if (line > 0 && line <= completeLines) {
            return after;
        }
    }
    return nullptr;
}

// The body rows, from `bodyLine` on, that are on complete lines one after the other.
int completeRows(cmark_node* table, int bodyLine, int completeLines) {
    int rows = 0;
    for (cmark_node* row = cmark_node_next(cmark_node_first_child(table)); row != nullptr;
         row = cmark_node_next(row)) {
        if (cmark_node_get_start_line(row) != bodyLine + rows || bodyLine + rows > completeLines) {
            break;
        }
        ++rows;
    }
    return rows;
}

std::vector<cmark_node*> bodyRows(cmark_node* table) {
    std::vector<cmark_node*> rows;
    for (cmark_node* row = cmark_node_next(cmark_node_first_child(table)); row != nullptr;
         row = cmark_node_next(row)) {
        rows.push_back(row);
    }
    return rows;
}

// Whether `line` stands in a quote: it begins with a '>' after at most three blanks.
bool isQuoteLine(std::string_view line) {
    const size_t marker = line.find_first_not_of(' ');
    return marker <= 3 && marker < line.size() && line[marker] == '>';
}

} // namespace

std::optional<OpenTable> OpenTable::atEnd(cmark_node* last, const std::vector<QTextTable*>& parts,
                                          bool tightList, std::string_view tail, const SourceLines& lines,
                                          qsizetype tailStart) {
    cmark_node* table = last;
    cmark_node* item = nullptr;
    Container container = Container::None;
    if (last != nullptr && cmark_node_get_type(last) == CMARK_NODE_BLOCK_QUOTE) {
        container = Container::Quote;
        table = cmark_node_last_child(last);
    } else if (last != nullptr && cmark_node_get_type(last) == CMARK_NODE_LIST) {
        container = Container::ListItem;
        item = cmark_node_last_child(last);
        table = item != nullptr ? cmark_node_last_child(item) : nullptr;
    }
    cmark_node* const header = table != nullptr ? cmark_node_first_child(table) : nullptr;
    cmark_node* const firstRow = header != nullptr ? cmark_node_next(header) : nullptr;
    if (parts.empty() || firstRow == nullptr || cmark_node_get_start_line(firstRow) < 3 || !isTable(table) ||
        parts.front()->columns() != cmark_gfm_extensions_get_table_columns(table)) {
        return std::nullopt;
    }
    // Its header and delimiter are the two lines before its first body row.
    const int bodyLine = cmark_node_get_start_line(firstRow);
    const int finalRows = completeRows(table, bodyLine, lines.complete());
    const size_t headBegin = lines.start(bodyLine - 2);
    const size_t rowsBegin = lines.start(bodyLine);
    OpenTable open;
    open.container_ = container;
    open.tight_ = tightList;
    if (container == Container::Quote) {
        // Both head lines keep their '>'.
        if (!isQuoteLine(tail.substr(headBegin)) || !isQuoteLine(tail.substr(lines.start(bodyLine - 1)))) {
            return std::nullopt;
        }
    } else if (container == Container::ListItem) {
        // The header line gets the item's marker in place of its indent, unless it is the item's own.
        const std::optional<std::string_view> marker = MarkdownParser::itemMarker(item, tail, lines);
        if (!marker) {
            return std::nullopt;
        }
        if (cmark_node_get_start_line(item) != bodyLine - 2) {
            const std::string_view line = tail.substr(headBegin, lines.start(bodyLine - 1) - headBegin);
            const size_t text = line.find_first_not_of(" \t");
            if (text == std::string_view::npos) {
                return std::nullopt;
            }
            open.head_ = QByteArray(marker->data(), static_cast<qsizetype>(marker->size()));
            open.head_.append(line.data() + text, static_cast<qsizetype>(line.size() - text));
            open.head_.append(tail.data() + lines.start(bodyLine - 1),
                              static_cast<qsizetype>(rowsBegin - lines.start(bodyLine - 1)));
        }
    }
    if (open.head_.isEmpty()) {
        open.head_ = QByteArray(tail.data() + headBegin, static_cast<qsizetype>(rowsBegin - headBegin));
    }
    open.parts_.assign(parts.begin(), parts.end());
    open.nextRowBytes_ = tailStart + static_cast<qsizetype>(lines.start(bodyLine + finalRows));
    open.keptRows_ = 1 + finalRows;
    return open;
}

cmark_node* OpenTable::tableIn(cmark_node* document) const {
    cmark_node* const top = cmark_node_first_child(document);
    if (container_ == Container::None || top == nullptr) {
        return top;
    }
    if (cmark_node_next(top) != nullptr) {
        return nullptr;
    }
    if (container_ == Container::Quote) {
        return cmark_node_get_type(top) == CMARK_NODE_BLOCK_QUOTE ? cmark_node_first_child(top) : nullptr;
    }
    cmark_node* const item =
        cmark_node_get_type(top) == CMARK_NODE_LIST ? cmark_node_first_child(top) : nullptr;
    return item != nullptr && cmark_node_next(item) == nullptr ? cmark_node_first_child(item) : nullptr;
}

std::pair<int, int> OpenTable::keptPart() const {
    const int first = MarkdownRenderer::kFirstTablePart;
    const int chunk = MarkdownRenderer::kTableChunkRows;
    const int part = keptRows_ <= first ? 0 : 1 + (keptRows_ - first - 1) / chunk;
    return {part, part == 0 ? keptRows_ : keptRows_ - first - (part - 1) * chunk};
}

std::optional<std::vector<std::pair<QTextTable*, int>>> OpenTable::shownRows(int part, int rowInPart) const {
    std::vector<std::pair<QTextTable*, int>> shown;
    for (size_t index = static_cast<size_t>(part); index < parts_.size(); ++index) {
        QTextTable* const table = parts_[index].data();
        if (table == nullptr) {
            return std::nullopt;
        }
        for (int row = index == static_cast<size_t>(part) ? rowInPart : 0; row < table->rows(); ++row) {
            shown.emplace_back(table, row);
        }
    }
    return shown;
}

// The rows after the kept ones change in number: what followed the table goes first (the block
// after it may become the one the next part stands on, on a page of its own), then the parts
// after the one with the last kept row, then that part's later rows; the parsed rows are added.
void OpenTable::showRows(cmark_node* parsed, int part, int rowInPart, MarkdownPager& pager) {
    QTextTable* const table = parts_[static_cast<size_t>(part)].data();
    QTextTable* const shownLast = parts_.back().data();
    pager.removeFrom(shownLast->document(), shownLast->lastPosition() + 1, true);
    if (static_cast<int>(parts_.size()) > part + 1) {
        pager.removeFrom(table->document(), table->lastPosition() + 1, true);
        parts_.resize(static_cast<size_t>(part + 1));
        MarkdownWriter::endTableAt(table, part == 0);
    }
    if (table->rows() > rowInPart) {
        table->removeRows(rowInPart, table->rows() - rowInPart);
    }
    const std::vector<QTextTable*> added =
        // A table in a list item stays on its page, as when its list is written whole.
        MarkdownWriter::appendTableRows(*table->document(), table, parsed, 1, part == 0,
                                        container_ == Container::ListItem ? nullptr : &pager,
                                        container_ == Container::Quote);
    parts_.insert(parts_.end(), added.begin(), added.end());
}

OpenTable::Take OpenTable::take(std::string_view shown, MarkdownPager& pager) {
    const auto [part, rowInPart] = keptPart();
    QTextTable* const table =
        part < static_cast<int>(parts_.size()) ? parts_[static_cast<size_t>(part)].data() : nullptr;
    const std::optional<std::vector<std::pair<QTextTable*, int>>> rowsShown = shownRows(part, rowInPart);
    if (table == nullptr || table->rows() < rowInPart || !rowsShown) {
        return Take::Refused;
    }
    QByteArray text = head_;
    text.append(shown.data() + nextRowBytes_, static_cast<qsizetype>(shown.size()) - nextRowBytes_);
    const std::string_view source(text.constData(), static_cast<size_t>(text.size()));
    const SourceLines lines(source);
    const MarkdownTree tree = MarkdownParser::parse(source);
    cmark_node* const parsed = tableIn(tree.get());
    if (!isTable(parsed) || cmark_gfm_extensions_get_table_columns(parsed) != table->columns()) {
        return Take::Refused;
    }
    cmark_node* const closing = closingBlock(parsed, lines.complete());
    if (closing != nullptr && container_ != Container::None) {
        return Take::Refused; // its container keeps the table from now on
    }
    // A blank line into the item turns a tight list loose, all of its items.
    if (container_ == Container::ListItem && tight_ &&
        cmark_node_get_list_tight(cmark_node_first_child(tree.get())) == 0) {
        return Take::Refused;
    }
    // Rows on complete lines stay from now on; the line numbers count the two head lines.
    const int finalRows = completeRows(parsed, 3, lines.complete());
    const std::vector<cmark_node*> rows = bodyRows(parsed);
    QTextCursor edit(table->document());
    edit.beginEditBlock();
    QTextCursor lastEdit(pager.lastPage());
    lastEdit.beginEditBlock();
    if (!rows.empty() && rows.size() == rowsShown->size()) {
        // The same rows, only longer: their cells are written again. Adding or removing rows
        // makes Qt walk the whole document for its frames, so that happens once per new row.
        for (size_t row = 0; row < rows.size(); ++row) {
            const auto [rowTable, rowIndex] = (*rowsShown)[row];
            MarkdownWriter::writeTableRowAgain(*rowTable->document(), rowTable, rowIndex, parsed, rows[row],
                                               container_ == Container::Quote);
        }
    } else {
        showRows(parsed, part, rowInPart, pager);
    }
    QTextTable* const lastPart = parts_.back().data();
    const int afterTable = lastPart->lastPosition() + 1;
    pager.removeFrom(lastPart->document(), afterTable, true);
    if (closing != nullptr) {
        // The text after the table is the tail from now on; the table is never written again.
        lastEdit.endEditBlock();
        edit.endEditBlock();
        const size_t afterRows = lines.start(cmark_node_get_start_line(closing)) - lines.start(3);
        pager.settle(nextRowBytes_ + static_cast<qsizetype>(afterRows),
                     PagePlace{pager.indexOf(lastPart->document()), afterTable, true});
        return Take::Closed;
    }
    // What follows the table on the last line, in its container.
    MarkdownWriter writer(*lastPart->document(), afterTable, true);
    if (container_ == Container::Quote) {
        writer.beginTopLevelQuote(true);
    } else if (container_ == Container::ListItem) {
        writer.resumeTopLevelList(tight_);
    }
    for (cmark_node* after = cmark_node_next(parsed); after != nullptr; after = cmark_node_next(after)) {
        if (container_ == Container::None) {
            writer.writeTopLevel(after);
        } else if (container_ == Container::Quote) {
            writer.writeQuoteChild(after);
        } else {
            writer.writeListItem(after); // a block of the item, written as its items are
        }
    }
    if (container_ == Container::Quote) {
        writer.endTopLevelQuote();
    } else if (container_ == Container::ListItem) {
        writer.endTopLevelList();
    }
    lastEdit.endEditBlock();
    edit.endEditBlock();
    keptRows_ += finalRows;
    nextRowBytes_ += static_cast<qsizetype>(lines.start(3 + finalRows) - lines.start(3));
    return Take::Taken;
}

} // namespace brivane::markdown
