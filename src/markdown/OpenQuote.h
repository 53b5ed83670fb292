#pragma once

#include <optional>
#include <string_view>

#include <QtGlobal>

#include <cmark-gfm.h>

#include "markdown/OpenParagraph.h"
#include "markdown/OpenTable.h"
#include "markdown/PagePlace.h"

namespace brivane::markdown {

class MarkdownPager;
class MarkdownWriter;
class SourceLines;

// A top-level quote still growing at the start of the tail: its blocks before blocks() are kept
// and never written again. New text is parsed from the first block that is not kept on, alone
// (its lines still begin with '>'), so a long quote is parsed in proportion to its last blocks.
// A quote that ends the quote keeps its blocks the same way, as deep as quotes go: depth() says
// how many quotes down the kept blocks are (1: the top-level quote's own).
class OpenQuote {
  public:
    // Writes the blocks of the quote `depth` - 1 quotes down in `quote` (each the last block of
    // the one above) from its block `skip` on with `writer` (a top-level quote begun at their
    // place), the first of them its block `index`, and says what the quote keeps: its blocks, or
    // those of a quote that ends it, before the last one that began on a complete line of
    // `lines`. `lines` are the lines of the text `quote` was parsed from, which begins at
    // `offset` in the source and on line `lineShift` + 1 of the tail. `kept` is what was kept
    // before.
    static std::optional<OpenQuote> write(cmark_node* quote, int depth, int skip, int index,
                                          MarkdownWriter& writer, const SourceLines& lines, qsizetype offset,
                                          int lineShift, const MarkdownPager& pager,
                                          std::optional<OpenQuote> kept);

    int blocks() const;
    int depth() const;
    const PagePlace& place() const;
    // Whether the kept blocks show anything (an empty quote in a quote shows nothing).
    bool shows() const;

    // Whether the tail's first block `quote` goes on from the kept blocks.
    bool goesOnAs(cmark_node* quote, const MarkdownPager& pager) const;

    // Takes the shown text when the blocks after the kept ones, parsed alone, are still one quote
    // that nothing follows: writes them again after the kept blocks and keeps the complete ones,
    // `paragraph` what a paragraph that ends the quote keeps and `table` what a table there
    // keeps. False: the tail must be written again.
    bool take(std::string_view shown, MarkdownPager& pager, std::optional<OpenParagraph>& paragraph,
              std::optional<OpenTable>& table);

  private:
    OpenQuote(int blocks, int startLine, qsizetype blockBytes, const PagePlace& place, int depth, bool shows);
    static std::optional<OpenQuote> writeBlocks(cmark_node* quote, int depth, int skip, int index,
                                                MarkdownWriter& writer, const SourceLines& lines,
                                                qsizetype offset, int lineShift, const MarkdownPager& pager,
                                                std::optional<OpenQuote> kept);
    // The quote whose blocks are kept in `quote`, parsed from the tail's start or from the first
    // block not kept (`alone`: every quote above it then holds only the next one).
    cmark_node* keptQuoteIn(cmark_node* quote, bool alone) const;

    int blocks_;
    int depth_;
    int startLine_;        // line of the first block still written, in the tail
    qsizetype blockBytes_; // where that line begins in the source
    PagePlace place_;
    bool shows_;
};

} // namespace brivane::markdown
