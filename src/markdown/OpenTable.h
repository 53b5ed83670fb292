#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QPointer>
#include <QtGlobal>

#include <cmark-gfm.h>

class QTextTable;

namespace brivane::markdown {

class MarkdownPager;
class SourceLines;

// A table at the end of the shown text whose complete rows stay: new rows are parsed with its
// header and delimiter lines alone and added, instead of parsing and writing the whole table again.
// The table may also be the last block of a top-level quote, or of the last item of a top-level
// list: its header line then keeps its '>' (or gets the item's marker), so that it is parsed in a
// container of its own, and the table takes new text only while it ends that container.
class OpenTable {
  public:
    enum class Take {
        Refused, // the table changed: the tail must be written again
        Taken,   // its rows are shown, and what follows it on the incomplete last line
        Closed,  // a block after it began on a complete line: the table is settled
    };

    // The table that ends `last`, a block that ends a tail just written into `parts` (the
    // QTextTables of the last table written, in an item of a tight list or not): `last` itself,
    // or its last block when it is a quote, or the last block of its last item when it is a list.
    // Only a table with a body row is kept; `tail` begins at `tailStart` in the source.
    static std::optional<OpenTable> atEnd(cmark_node* last, const std::vector<QTextTable*>& parts,
                                          bool tightList, std::string_view tail, const SourceLines& lines,
                                          qsizetype tailStart);

    // Takes the shown text from the first row that is not kept on. When a block after the table
    // begins on a complete line, the table's rows are shown, it becomes settled (the pager learns
    // where) and the text after it is left to be written as the tail.
    Take take(std::string_view shown, MarkdownPager& pager);

  private:
    enum class Container { None, Quote, ListItem };

    OpenTable() = default;
    // The table that `document`, parsed from the head on, holds at its place; nothing when its
    // container goes on after it with another item or block (which the container's own keeping
    // takes over).
    cmark_node* tableIn(cmark_node* document) const;
    // The part that holds the last kept row, and that row's index in it (0 when the part
    // holds no kept row yet).
    std::pair<int, int> keptPart() const;
    // The rows after the kept ones as shown now: their QTextTable and row in it.
    std::optional<std::vector<std::pair<QTextTable*, int>>> shownRows(int part, int rowInPart) const;
    void showRows(cmark_node* parsed, int part, int rowInPart, MarkdownPager& pager);

    std::vector<QPointer<QTextTable>> parts_; // the QTextTables that show it, in order
    QByteArray head_;                         // the header and delimiter lines
    qsizetype nextRowBytes_ = 0;              // where the first row that is not kept begins in the source
    int keptRows_ = 0;                        // rows that stay, the header included
    Container container_ = Container::None;
    bool tight_ = true; // the list item's list is tight
};

} // namespace brivane::markdown
