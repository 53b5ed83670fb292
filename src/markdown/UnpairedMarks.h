#pragma once

#include <QtGlobal>

#include <cmark-gfm.h>

namespace brivane::markdown {

// The marks in a paragraph's text that later text could still pair with: an emphasis run that can
// open, a backtick, an opening bracket, an angle bracket that may begin a tag or an address, an
// ampersand that may begin an entity. Text before the first of them renders the same whatever
// follows; a mark that cannot open ("2 * 3", "a < b") does not count.
class UnpairedMarks {
  public:
    // Where the first such mark is in the literal of the text node `text` (UTF-16 index); the
    // literal's size when there is none.
    static qsizetype firstIn(cmark_node* text);
};

} // namespace brivane::markdown
