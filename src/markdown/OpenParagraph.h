#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QtGlobal>

#include <cmark-gfm.h>

#include "markdown/PagePlace.h"

namespace brivane::markdown {

class MarkdownPager;
class MarkdownWriter;
class SourceLines;

// A paragraph at the end of the shown text whose first lines no later text can change: its later
// lines are parsed after its last kept line alone and written after the kept text. A long
// paragraph is kept up to the start of one of its blocks instead when that lies further on: the
// text from there, mid-line, is parsed alone.
// The paragraph may also be the last block of a top-level quote, or of the last item of a
// top-level list (or of a list that ends that item, as deep as lists go): its later lines are then parsed
// from its last kept line on in a quote or an item of their own (the line keeps its '>', or gets the item's
// marker), so that every line after it meets the same containers as in the whole text. Such a paragraph is
// kept at a block on any of its lines (a long line): the text from there is parsed after a '>' or the item's
// marker.
class OpenParagraph {
  public:
    // Where a paragraph was parsed from: `text` (with its `lines`), found at `offset` in the
    // source, holds the paragraph from its line `firstLine` on. `midLine` and `afterSpace` say
    // where `text` begins when that is not at a line start. `shift`: how many bytes more the
    // first line of `text` holds than that line in the source (its lines after the first are the
    // source's own).
    struct Parsed {
        std::string_view text;
        const SourceLines& lines;
        int firstLine = 1;
        qsizetype offset = 0;
        bool midLine = false;
        bool afterSpace = true;
        qsizetype shift = 0;
    };

    // What `paragraph`, which ends the pages and was just written by `writer`, keeps: its first
    // lines that no later text can change, or its first blocks when that keeps more. A block
    // start kept before (`previous`) stays kept until something further on is.
    static std::optional<OpenParagraph> kept(cmark_node* paragraph, const MarkdownWriter& writer,
                                             const Parsed& parsed, const MarkdownPager& pager,
                                             const std::optional<OpenParagraph>& previous);

    // What the paragraph that ends `block`, a top-level quote or list that ends the pages and was
    // just written by `writer`, keeps: its first lines that no later text can change. `shown` is
    // the whole text the offsets count in.
    static std::optional<OpenParagraph> keptInContainer(cmark_node* block, const MarkdownWriter& writer,
                                                        const Parsed& parsed, std::string_view shown,
                                                        const MarkdownPager& pager);

    struct Taken;
    // Takes the shown text when the paragraph, parsed from its kept part on, is still one
    // paragraph that nothing follows: writes it again after the kept text and says what it keeps
    // now. Nothing when the paragraph became something else (a heading, a table), a block follows
    // it, or text parsed from mid-line might not render as it would in the whole line: the tail
    // must be written again.
    std::optional<Taken> take(std::string_view shown, MarkdownPager& pager) const;

  private:
    enum class Container { None, Quote, ListItem };

    OpenParagraph() = default;
    static std::optional<OpenParagraph> keptIn(Container container, cmark_node* paragraph,
                                               const MarkdownWriter& writer, const Parsed& parsed,
                                               const MarkdownPager& pager,
                                               const std::optional<OpenParagraph>& previous);
    bool keepIn(Container container, std::string_view shown);
    std::string_view containerPrefix() const;
    std::string containerSource(std::string_view shown) const;
    cmark_node* containedParagraph(cmark_node* document) const;
    static std::optional<OpenParagraph> keptLines(cmark_node* paragraph, const MarkdownWriter& writer,
                                                  const Parsed& parsed, const MarkdownPager& pager);
    static std::optional<OpenParagraph> keptBlock(cmark_node* paragraph, const MarkdownWriter& writer,
                                                  const Parsed& parsed, const MarkdownPager& pager,
                                                  const std::optional<OpenParagraph>& keptSoFar);
    bool mayParseAlone(std::string_view text) const;
    bool linesReachTheItem(std::string_view text) const;
    cmark_node* firstToWrite(cmark_node* paragraph) const;

    qsizetype lineBytes_ = 0; // where the last kept line (or the kept block's text) begins in the source
    PagePlace place_;         // the break after it (or the start of that block); never fresh
    int blockChars_ = 0;      // characters of the paragraph's block before the place
    bool midLine_ = false;    // `lineBytes_` is where a block of the paragraph begins, mid-line
    bool afterSpace_ = true;  // and the character before it is a space
    bool atBreak_ = true;     // the place is the line break after the kept line, not a block start
    Container container_ = Container::None;
    bool tight_ = true;           // the list item's list is tight
    int listDepth_ = 1;           // lists the item stands in: 1 for an item of the top-level list
    std::string marker_;          // the item's marker, which the kept text gets when parsed again
    size_t skip_ = 0;             // bytes of the kept line that its container's marker or indent takes
    qsizetype itemLineBytes_ = 0; // where the item's own line (which begins with `marker_`) begins
};

// What a paragraph that took new text keeps now (maybe nothing).
struct OpenParagraph::Taken {
    std::optional<OpenParagraph> keeps;
};

} // namespace brivane::markdown
