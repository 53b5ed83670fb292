#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <QtGlobal>

#include <cmark-gfm.h>

#include "markdown/MarkdownWriter.h"
#include "markdown/OpenParagraph.h"
#include "markdown/OpenTable.h"
#include "markdown/PagePlace.h"

namespace brivane::markdown {

class MarkdownPager;

// A top-level list still growing at the start of the tail: its items before items() are kept
// and never written again. New text is parsed from the first item that is not kept on, alone,
// with the kept items' list, numbering and tightness carried over, so a long list is parsed in
// proportion to its last items.
class OpenList {
  public:
    // The list's items from `items` on are written by `writer` from now on; the first of them
    // begins on line `startLine` of the tail, at `itemBytes` in the source.
    static OpenList keptAt(cmark_node* list, int items, int startLine, qsizetype itemBytes,
                           const MarkdownWriter& writer, const MarkdownPager& pager);

    int items() const;
    const PagePlace& place() const;
    const MarkdownWriter::ListResume& resume() const;

    // Whether the tail's first block `list` goes on from the kept items (so that only the later
    // ones are written).
    bool goesOnAs(cmark_node* list, const MarkdownPager& pager) const;

    // Takes the shown text when the items after the kept ones, parsed alone, are still items of
    // this one list, nothing follows it, and it stays as tight or loose as it was: writes them
    // again after the kept items and keeps the complete ones, `paragraph` what a paragraph that
    // ends the last item keeps and `table` what a table there keeps. False: the tail must be
    // written again.
    bool take(std::string_view shown, MarkdownPager& pager, std::optional<OpenParagraph>& paragraph,
              std::optional<OpenTable>& table);

  private:
    OpenList() = default;
    void keep(int items, int startLine, qsizetype itemBytes, const MarkdownWriter& writer,
              const MarkdownPager& pager);

    int items_ = 0;
    int startLine_ = 0;       // line of the first item still written, in the tail
    qsizetype itemBytes_ = 0; // where that line begins in the source
    cmark_list_type type_ = CMARK_NO_LIST;
    cmark_delim_type delimiter_ = CMARK_NO_DELIM;
    bool tight_ = true;
    PagePlace place_;
    MarkdownWriter::ListResume resume_;
};

} // namespace brivane::markdown
