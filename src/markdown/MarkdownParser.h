#pragma once

#include <memory>
#include <string_view>

#include <cmark-gfm.h>

namespace brivane::markdown {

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
};

} // namespace brivane::markdown
