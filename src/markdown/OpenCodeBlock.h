#pragma once

#include <optional>

#include <QString>

#include <cmark-gfm.h>

namespace brivane::markdown {

class MarkdownPager;

// A fenced code block still open at the end of the shown text. While only its text grows, the new
// characters are appended to the last page instead of writing the block again.
class OpenCodeBlock {
  public:
    // The block `last` that ends a tail just written, when it is a fenced code block whose fence
    // is on a complete line; `lineShift` lines of the tail were settled after it was parsed.
    static std::optional<OpenCodeBlock> atEnd(cmark_node* last, int completeLines, int lineShift);

    // Takes a newly parsed tail whose last block is `last`: when that is this block with more
    // text, appends what is new and returns true.
    bool take(cmark_node* last, MarkdownPager& pager);

  private:
    OpenCodeBlock(int startLine, QString text);

    int startLine_; // in the tail
    QString text_;  // what the block shows
};

} // namespace brivane::markdown
