/*
 * Keeps the items of a top-level list that are already written, so later text is parsed from the
 * first unkept item on, alone. keptAt and keep record the number of kept items, where the first
 * unkept item begins in the tail and in the source, the writer's place on its page and its list
 * resume state. goesOnAs checks a parse of the whole tail against that record. take parses only
 * the source from itemBytes_, writes those items again after the kept ones, and moves the kept
 * point past each item that began on a complete line.
 */
#include "markdown/OpenList.h"

#include <QTextCursor>
#include <QTextDocument>

#include "markdown/MarkdownPager.h"
#include "markdown/MarkdownParser.h"
#include "markdown/SourceLines.h"

namespace brivane::markdown {

namespace {

// Whether the line that ends where `text` ends (at a line start) holds nothing but blanks.
bool lineBeforeIsBlank(std::string_view text) {
    // Drops one line end (\n, \r or \r\n), then scans back to the line end before it; for "a\n
    // \n", end goes from 5 to 4, start stops at 2, and the two blanks give true.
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

} // namespace

OpenList OpenList::keptAt(cmark_node* list, int items, int startLine, qsizetype itemBytes,
                          const MarkdownWriter& writer, const MarkdownPager& pager) {
    OpenList open;
    open.type_ = cmark_node_get_list_type(list);
    open.delimiter_ = cmark_node_get_list_delim(list);
    open.tight_ = cmark_node_get_list_tight(list) != 0;
    // The list's type, delimiter and tightness are set first, as take later compares a new parse
    // against them.
    open.keep(items, startLine, itemBytes, writer, pager);
    return open;
}

void OpenList::keep(int items, int startLine, qsizetype itemBytes, const MarkdownWriter& writer,
                    const MarkdownPager& pager) {
    items_ = items;
    startLine_ = startLine;
    itemBytes_ = itemBytes;
    // Place and resume are read from the writer at this moment, so they mark where the next unkept
    // item is written.
    place_ = pager.placeOf(writer);
    resume_ = writer.listResume();
}

int OpenList::items() const {
    return items_;
}

const PagePlace& OpenList::place() const {
    return place_;
}

const MarkdownWriter::ListResume& OpenList::resume() const {
    return resume_;
}

bool OpenList::goesOnAs(cmark_node* list, const MarkdownPager& pager) const {
    // The child at index items_ must begin on the line recorded for the first unkept item.
    cmark_node* const item = MarkdownParser::childAt(list, items_);
    return !resume_.list.isNull() && pager.holds(place_) &&
           tight_ == (cmark_node_get_list_tight(list) != 0) && item != nullptr &&
           cmark_node_get_start_line(item) == startLine_;
}

bool OpenList::take(std::string_view shown, MarkdownPager& pager, std::optional<OpenParagraph>& paragraph,
                    std::optional<OpenTable>& table) {
    const qsizetype from = itemBytes_;
    const qsizetype settled = pager.settledBytes();
    // The kept point must lie after what the pager has settled and within the shown text, and the
    // pager must still hold the kept place.
    if (from <= settled || from > static_cast<qsizetype>(shown.size()) || resume_.list.isNull() ||
        !pager.holds(place_)) {
        return false;
    }
    const std::string_view source = shown.substr(static_cast<size_t>(from));
    const SourceLines lines(source);
    const MarkdownTree tree = MarkdownParser::parse(source);
    cmark_node* const list = cmark_node_first_child(tree.get());
    // The parse must give exactly one list with the same type and delimiter; anything after it, or
    // another marker style, would split the text into blocks differently.
    if (list == nullptr || cmark_node_get_type(list) != CMARK_NODE_LIST || cmark_node_next(list) != nullptr ||
        cmark_node_get_list_type(list) != type_ || cmark_node_get_list_delim(list) != delimiter_) {
        return false;
    }
    cmark_node* const firstItem = cmark_node_first_child(list);
    if (firstItem == nullptr || cmark_node_get_start_line(firstItem) != 1) {
        return false;
    }
    // A tight list turns loose when a blank line comes between two items (just before the first
    // one parsed here) or into an item; a loose one stays loose.
    if (tight_ && (cmark_node_get_list_tight(list) == 0 ||
                   lineBeforeIsBlank(
                       shown.substr(static_cast<size_t>(settled), static_cast<size_t>(from - settled))))) {
        return false;
    }
    QTextCursor edit(pager.page(place_.page));
    edit.beginEditBlock();
    // Everything written from the kept place on is removed, and a writer picks up the list there
    // from resume_.
    pager.removeFrom(place_);
    MarkdownWriter writer(*pager.page(place_.page), place_.position, place_.fresh);
    writer.setPageSource(&pager);
    writer.beginTopLevelList(list, &resume_);
    // kept starts as a copy, so the kept point stays where it was when no later item begins on a
    // complete line.
    OpenList kept = *this;
    int index = 0;
    for (cmark_node* item = firstItem; item != nullptr; item = cmark_node_next(item), ++index) {
        // An item that began on a complete line closes the one before it for good.
        const int line = cmark_node_get_start_line(item);
        if (index > 0 && line <= lines.complete()) {
            kept.keep(items_ + index, startLine_ + line - 1, from + static_cast<qsizetype>(lines.start(line)),
                      writer, pager);
        }
        writer.writeListItem(item);
    }
    writer.endTopLevelList();
    edit.endEditBlock();
    *this = kept;
    // The paragraph and table states come from this parse, with `from` as the offset of source
    // within shown.
    paragraph = OpenParagraph::keptInContainer(list, writer, OpenParagraph::Parsed{source, lines, 1, from},
                                               shown, pager);
    table = OpenTable::atEnd(list, writer.lastTable(), writer.lastTableInTightList(), source, lines, from);
    return true;
}

} // namespace brivane::markdown
