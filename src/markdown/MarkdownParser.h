#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include <QString>

#include <cmark-gfm.h>

namespace brivane::markdown {

class SourceLines;

// Frees a parsed tree.
struct MarkdownNodeDeleter {
    void operator()(cmark_node* node) const noexcept;
};

using MarkdownTree = std::unique_ptr<cmark_node, MarkdownNodeDeleter>;

// Parses GitHub-flavoured Markdown (tables, strikethrough, task lists, autolinks, tag filter).
// Raw HTML is kept in the tree as HTML nodes; rendering decides what to do with it.
class MarkdownParser {
  public:
    static MarkdownTree parse(std::string_view utf8);
    // The text a node holds (a text run, code or HTML); empty for a node that holds none.
    static QString literalOf(cmark_node* node);
    // The child of `parent` at `index` (from 0); nullptr past its last child.
    static cmark_node* childAt(cmark_node* parent, int index);
    // What the line of the list item `item` holds before its first block, in `text` (parsed with
    // its `lines`): the item's marker and the blanks around it. Nothing when the first block does
    // not begin on the item's line or something else stands before it.
    static std::optional<std::string_view> itemMarker(cmark_node* item, std::string_view text,
                                                      const SourceLines& lines);
};

} // namespace brivane::markdown
