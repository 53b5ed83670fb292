/*
 * Keeps the leading blocks of a top-level quote at the end of the pages, so that new text is
 * parsed again only from its first block that is not kept. write and writeBlocks write a quote
 * block by block and record the kept start: the block index, tail line, source byte and page place
 * of the last block that began on a complete line. A quote that is the last block of another is
 * followed recursively, one depth further down. take parses the source again from that byte and
 * checks that it is still one quote with the same nesting. It then removes the page content from
 * the kept place, writes the rest again, and reports what the paragraph and table at the quote's
 * end keep.
 */
#include "markdown/OpenQuote.h"

#include <QTextCursor>
#include <QTextDocument>

#include "markdown/MarkdownPager.h"
#include "markdown/MarkdownParser.h"
#include "markdown/MarkdownWriter.h"
#include "markdown/SourceLines.h"

namespace brivane::markdown {

OpenQuote::OpenQuote(int blocks, int startLine, qsizetype blockBytes, const PagePlace& place, int depth,
                     bool shows)
    : blocks_(blocks), depth_(depth), startLine_(startLine), blockBytes_(blockBytes), place_(place),
      shows_(shows) {}

int OpenQuote::blocks() const {
    return blocks_;
}

int OpenQuote::depth() const {
    return depth_;
}

const PagePlace& OpenQuote::place() const {
    return place_;
}

bool OpenQuote::shows() const {
    return shows_;
}

// A block that began on a complete line closes the ones before it for good. Paragraph lines that a
// later table split off come out with line 0 and go with the block after them, which carries
// their first line: the kept blocks end before them.
std::optional<OpenQuote> OpenQuote::write(cmark_node* quote, int depth, int skip, int index,
                                          MarkdownWriter& writer, const SourceLines& lines, qsizetype offset,
                                          int lineShift, const MarkdownPager& pager,
                                          std::optional<OpenQuote> kept) {
    // Steps into the last child at each level and opens a matching inner quote on the writer; the
    // loop after writeBlocks closes the same number.
    for (int level = 1; level < depth; ++level) {
        quote = cmark_node_last_child(quote);
        writer.beginInnerQuote();
    }
    kept = writeBlocks(quote, depth, skip, index, writer, lines, offset, lineShift, pager, std::move(kept));
    for (int level = 1; level < depth; ++level) {
        writer.endInnerQuote();
    }
    return kept;
}

// A quote that ends the quote is written block by block too, and keeps its blocks the same way.
std::optional<OpenQuote> OpenQuote::writeBlocks(cmark_node* quote, int depth, int skip, int index,
                                                MarkdownWriter& writer, const SourceLines& lines,
                                                qsizetype offset, int lineShift, const MarkdownPager& pager,
                                                std::optional<OpenQuote> kept) {
    int head = index;
    PagePlace headPlace = pager.placeOf(writer);
    bool headShows = writer.containerShowsBlocks();
    for (cmark_node* block = MarkdownParser::childAt(quote, skip); block != nullptr;
         block = cmark_node_next(block), ++index) {
        cmark_node* const previous = cmark_node_previous(block);
        if (previous == nullptr || cmark_node_get_start_line(previous) > 0) {
            head = index;
            headPlace = pager.placeOf(writer);
            headShows = writer.containerShowsBlocks();
        }
        const int line = cmark_node_get_start_line(block);
        if (head > 0 && line >= 1 && line <= lines.complete()) {
            kept = OpenQuote(head, lineShift + line, offset + static_cast<qsizetype>(lines.start(line)),
                             headPlace, depth, headShows);
        }
        // Descends only into a final quote with a real start line; its blocks are counted from
        // index 0 at depth + 1.
        if (cmark_node_next(block) == nullptr && cmark_node_get_type(block) == CMARK_NODE_BLOCK_QUOTE &&
            line >= 1) {
            writer.beginInnerQuote();
            kept =
                writeBlocks(block, depth + 1, 0, 0, writer, lines, offset, lineShift, pager, std::move(kept));
            writer.endInnerQuote();
        } else {
            writer.writeQuoteChild(block);
        }
    }
    return kept;
}

cmark_node* OpenQuote::keptQuoteIn(cmark_node* quote, bool alone) const {
    for (int level = 1; level < depth_ && quote != nullptr; ++level) {
        cmark_node* const inner = cmark_node_last_child(quote);
        if (inner == nullptr || cmark_node_get_type(inner) != CMARK_NODE_BLOCK_QUOTE ||
            (alone && (cmark_node_previous(inner) != nullptr || cmark_node_get_start_line(inner) != 1))) {
            return nullptr;
        }
        quote = inner;
    }
    return quote;
}

bool OpenQuote::goesOnAs(cmark_node* quote, const MarkdownPager& pager) const {
    cmark_node* const kept = keptQuoteIn(quote, false);
    cmark_node* const block = kept != nullptr ? MarkdownParser::childAt(kept, blocks_) : nullptr;
    // Goes on only when the block at the kept index begins on the same tail line and the pager
    // still holds the kept place.
    return block != nullptr && cmark_node_get_start_line(block) == startLine_ && pager.holds(place_);
}

bool OpenQuote::take(std::string_view shown, MarkdownPager& pager, std::optional<OpenParagraph>& paragraph,
                     std::optional<OpenTable>& table) {
    // The kept byte must lie after the settled bytes and within the shown text.
    if (blockBytes_ <= pager.settledBytes() || blockBytes_ > static_cast<qsizetype>(shown.size()) ||
        !pager.holds(place_)) {
        return false;
    }
    const std::string_view source = shown.substr(static_cast<size_t>(blockBytes_));
    const MarkdownTree tree = MarkdownParser::parse(source);
    cmark_node* const quote = cmark_node_first_child(tree.get());
    if (quote == nullptr || cmark_node_get_type(quote) != CMARK_NODE_BLOCK_QUOTE ||
        cmark_node_next(quote) != nullptr) {
        return false;
    }
    cmark_node* const inner = keptQuoteIn(quote, true);
    if (inner == nullptr || cmark_node_first_child(inner) == nullptr ||
        cmark_node_get_start_line(cmark_node_first_child(inner)) != 1) {
        return false;
    }
    const SourceLines lines(source);
    QTextCursor edit(pager.page(place_.page));
    edit.beginEditBlock();
    pager.removeFrom(place_);
    MarkdownWriter writer(*pager.page(place_.page), place_.position, place_.fresh);
    writer.setPageSource(&pager);
    writer.beginTopLevelQuote(shows_);
    const std::optional<OpenQuote> kept =
        write(quote, depth_, 0, blocks_, writer, lines, blockBytes_, startLine_ - 1, pager, *this);
    writer.endTopLevelQuote();
    edit.endEditBlock();
    paragraph = OpenParagraph::keptInContainer(
        quote, writer, OpenParagraph::Parsed{source, lines, 1, blockBytes_}, shown, pager);
    table = OpenTable::atEnd(quote, writer.lastTable(), writer.lastTableInTightList(), source, lines,
                             blockBytes_);
    *this = *kept;
    return true;
}

} // namespace brivane::markdown
