/*
 * Parses Markdown into a cmark-gfm tree with the extensions attached, and offers helpers over that
 * tree: a node's literal as a QString, a child by index, and the source text of a list item's
 * marker. The tree owns its nodes through MarkdownNodeDeleter, which frees them from the root.
 * itemMarker reads the source through SourceLines offsets, using cmark's 1-based lines and
 * columns.
 */
#include "markdown/MarkdownParser.h"

#include <algorithm>
#include <array>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>

#include "markdown/SourceLines.h"

namespace brivane::markdown {

void MarkdownNodeDeleter::operator()(cmark_node* node) const noexcept {
    cmark_node_free(node);
}

MarkdownTree MarkdownParser::parse(std::string_view utf8) {
    // The core extensions are registered once per process, on the first parse.
    static const bool registered = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return true;
    }();
    (void)registered;

    // Default options: no unsafe HTML, no smart punctuation, no source rewriting.
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    static constexpr std::array<const char*, 5> kExtensions{"table", "strikethrough", "tasklist", "autolink",
                                                            "tagfilter"};
    for (const char* name : kExtensions) {
        // An extension that is not found is skipped, and parsing goes on with the others.
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
            cmark_parser_attach_syntax_extension(parser, extension);
        }
    }
    cmark_parser_feed(parser, utf8.data(), utf8.size());
    MarkdownTree tree(cmark_parser_finish(parser));
    // Only the parser is freed here; the tree outlives it.
    cmark_parser_free(parser);
    return tree;
}

QString MarkdownParser::literalOf(cmark_node* node) {
    const char* literal = cmark_node_get_literal(node);
    return literal == nullptr ? QString() : QString::fromUtf8(literal);
}

cmark_node* MarkdownParser::childAt(cmark_node* parent, int index) {
    cmark_node* child = cmark_node_first_child(parent);
    for (int skipped = 0; skipped < index && child != nullptr; ++skipped) {
        child = cmark_node_next(child);
    }
    return child;
}

std::optional<std::string_view> MarkdownParser::itemMarker(cmark_node* item, std::string_view text,
                                                           const SourceLines& lines) {
    cmark_node* const first = item != nullptr ? cmark_node_first_child(item) : nullptr;
    const int line = item != nullptr ? cmark_node_get_start_line(item) : 0;
    if (first == nullptr || cmark_node_get_start_line(first) != line || line < 1 || line > lines.count()) {
        return std::nullopt;
    }
    const size_t lineStart = lines.start(line);
    // Columns are 1-based, so a first block at column 4 takes the three bytes before it, such as
    // "1. ".
    const std::string_view marker =
        text.substr(lineStart, static_cast<size_t>(std::max(0, cmark_node_get_start_column(first) - 1)));
    // A quote marker such as "> " fails this test, and so does a marker that runs past the end of
    // its line.
    if (marker.empty() || marker.find_first_not_of(" -+*.)0123456789") != std::string_view::npos ||
        lineStart + marker.size() > lines.end(line)) {
        return std::nullopt;
    }
    return marker;
}

} // namespace brivane::markdown
