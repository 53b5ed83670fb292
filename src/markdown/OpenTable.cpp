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

} // namespace

std::optional<OpenTable> OpenTable::atEnd(cmark_node* last, const std::vector<QTextTable*>& parts,
                                          std::string_view tail, const SourceLines& lines,
                                          qsizetype tailStart) {
    cmark_node* const header = last != nullptr ? cmark_node_first_child(last) : nullptr;
    cmark_node* const firstRow = header != nullptr ? cmark_node_next(header) : nullptr;
    if (parts.empty() || firstRow == nullptr || cmark_node_get_start_line(firstRow) < 3 || !isTable(last)) {
        return std::nullopt;
    }
    // Its header and delimiter are the two lines before its first body row.
    const int bodyLine = cmark_node_get_start_line(firstRow);
    const int finalRows = completeRows(last, bodyLine, lines.complete());
    const size_t headBegin = lines.start(bodyLine - 2);
    const size_t rowsBegin = lines.start(bodyLine);
    OpenTable open;
    open.parts_.assign(parts.begin(), parts.end());
    open.head_ = QByteArray(tail.data() + headBegin, static_cast<qsizetype>(rowsBegin - headBegin));
    open.nextRowBytes_ = tailStart + static_cast<qsizetype>(lines.start(bodyLine + finalRows));
    open.keptRows_ = 1 + finalRows;
    return open;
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
        MarkdownWriter::appendTableRows(*table->document(), table, parsed, 1, part == 0, &pager);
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
    cmark_node* const parsed = cmark_node_first_child(tree.get());
    if (!isTable(parsed) || cmark_gfm_extensions_get_table_columns(parsed) != table->columns()) {
        return Take::Refused;
    }
    cmark_node* const closing = closingBlock(parsed, lines.complete());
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
            MarkdownWriter::writeTableRowAgain(*rowTable->document(), rowTable, rowIndex, parsed, rows[row]);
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
    MarkdownWriter writer(*lastPart->document(), afterTable, true);
    for (cmark_node* after = cmark_node_next(parsed); after != nullptr; after = cmark_node_next(after)) {
        writer.writeTopLevel(after);
    }
    lastEdit.endEditBlock();
    edit.endEditBlock();
    keptRows_ += finalRows;
    nextRowBytes_ += static_cast<qsizetype>(lines.start(3 + finalRows) - lines.start(3));
    return Take::Taken;
}

} // namespace brivane::markdown
