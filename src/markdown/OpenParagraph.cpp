#include "markdown/OpenParagraph.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include <QString>
#include <QStringView>
#include <QTextCursor>
#include <QTextDocument>

#include "markdown/MarkdownPager.h"
#include "markdown/MarkdownParser.h"
#include "markdown/MarkdownWriter.h"
#include "markdown/SourceLines.h"
#include "markdown/UnpairedMarks.h"

namespace brivane::markdown {

namespace {

bool isBreak(cmark_node* node) {
    const cmark_node_type type = cmark_node_get_type(node);
    return type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK;
}

// The lines of a paragraph, from its first, that no later text can change: those before the
// first line with a mark that later text could still pair with.
int unchangeableLines(cmark_node* paragraph) {
    int line = 0;
    int result = -1;
    cmark_iter* iter = cmark_iter_new(paragraph);
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE && result < 0;
         event = cmark_iter_next(iter)) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event != CMARK_EVENT_ENTER) {
            continue;
        }
        if (isBreak(node)) {
            ++line;
        } else if (cmark_node_get_type(node) == CMARK_NODE_TEXT) {
            if (UnpairedMarks::firstIn(node) < MarkdownParser::literalOf(node).size()) {
                result = line;
            }
        }
    }
    cmark_iter_free(iter);
    return result >= 0 ? result : line + 1;
}

// Whether each line break of a paragraph, in order, lies outside every inline container (an
// emphasis or link across a line end holds its break).
std::vector<bool> breaksAtTopLevel(cmark_node* paragraph) {
    std::vector<bool> topLevel;
    cmark_iter* iter = cmark_iter_new(paragraph);
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(iter)) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && isBreak(node)) {
            topLevel.push_back(cmark_node_parent(node) == paragraph);
        }
    }
    cmark_iter_free(iter);
    return topLevel;
}

// The paragraph cuts, in order, before the first mark that later text could still pair with.
size_t stableCuts(cmark_node* paragraph, const std::vector<MarkdownWriter::ParagraphCut>& cuts) {
    size_t stable = 0;
    cmark_iter* iter = cmark_iter_new(paragraph);
    bool open = false;
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE && !open;
         event = cmark_iter_next(iter)) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_TEXT) {
            continue;
        }
        const qsizetype pairing = UnpairedMarks::firstIn(node);
        while (stable < cuts.size() && cuts[stable].text == node && cuts[stable].offset <= pairing &&
               cuts[stable].mayKeep) {
            ++stable;
        }
        open = pairing < MarkdownParser::literalOf(node).size() ||
               (stable < cuts.size() && cuts[stable].text == node);
    }
    cmark_iter_free(iter);
    return stable;
}

// Where a text node begins in the source (line and column from 1). The text of an address the
// parser found in plain text has no place of its own: it begins where the text before it ends,
// or where its paragraph begins.
std::optional<std::pair<int, int>> startOf(cmark_node* text) {
    const int line = cmark_node_get_start_line(text);
    const int column = cmark_node_get_start_column(text);
    if (line >= 1 && column >= 1) {
        return std::pair(line, column);
    }
    cmark_node* const link = cmark_node_parent(text);
    if (cmark_node_get_type(link) != CMARK_NODE_LINK || cmark_node_first_child(link) != text) {
        return std::nullopt;
    }
    cmark_node* const before = cmark_node_previous(link);
    if (before == nullptr) {
        cmark_node* const paragraph = cmark_node_parent(link);
        return std::pair(cmark_node_get_start_line(paragraph), cmark_node_get_start_column(paragraph));
    }
    const char* literal = cmark_node_get_literal(before);
    if (cmark_node_get_type(before) != CMARK_NODE_TEXT || literal == nullptr ||
        cmark_node_get_start_line(before) < 1) {
        return std::nullopt;
    }
    // Checked against the source later, as for any text node.
    return std::pair(cmark_node_get_start_line(before),
                     cmark_node_get_start_column(before) + static_cast<int>(std::strlen(literal)));
}

// Where in `text` the cut's block begins: after the first `offset` characters of its text node,
// when the source shows them there (no escape or entity changed them). Nothing otherwise.
std::optional<size_t> cutInSource(const MarkdownWriter::ParagraphCut& cut, std::string_view text,
                                  const SourceLines& lines) {
    const std::optional<std::pair<int, int>> start = startOf(cut.text);
    if (!start) {
        return std::nullopt;
    }
    const auto [line, column] = *start;
    if (line < 1 || line > lines.count() || column < 1) {
        return std::nullopt;
    }
    // A line holding '|' may become a table header when a delimiter row follows.
    const size_t lineStart = lines.start(line);
    if (text.substr(lineStart, lines.end(line) - lineStart).find('|') != std::string_view::npos) {
        return std::nullopt;
    }
    const char* literal = cmark_node_get_literal(cut.text);
    const size_t bytes = static_cast<size_t>(QString::fromUtf8(literal).left(cut.offset).toUtf8().size());
    const size_t at = lineStart + static_cast<size_t>(column - 1) + bytes;
    if (at > text.size() || at < bytes ||
        text.substr(at - bytes, bytes) != std::string_view(literal, bytes)) {
        return std::nullopt;
    }
    return at;
}

bool isAfter(const PagePlace& place, const PagePlace& other) {
    return place.page > other.page || (place.page == other.page && place.position > other.position);
}

// Whether the line the text ends with, not yet complete, holds text: in a quote or a list item,
// more than the quote's '>' or the item's indent.
bool lastLineHoldsText(const OpenParagraph::Parsed& parsed, bool contained) {
    std::string_view line = parsed.text.substr(parsed.lines.start(parsed.lines.count()));
    if (!contained) {
        return !line.empty();
    }
    const size_t marker = line.find_first_not_of(' ');
    if (marker <= 3 && marker < line.size() && line[marker] == '>') {
        line.remove_prefix(marker + 1);
    }
    return line.find_first_not_of(" \t") != std::string_view::npos;
}

// A code span, link or inline tag across a line end leaves no break: lines and breaks no longer
// match up, and nothing is kept.
bool linesMatchBreaks(cmark_node* paragraph, const MarkdownWriter& writer,
                      const OpenParagraph::Parsed& parsed, bool contained) {
    const int lines =
        parsed.lines.complete() - parsed.firstLine + 1 + (lastLineHoldsText(parsed, contained) ? 1 : 0);
    const size_t breaks = writer.lineBreaks().size();
    return static_cast<int>(breaks) == lines - 1 && breaksAtTopLevel(paragraph).size() == breaks;
}

} // namespace

std::optional<OpenParagraph> OpenParagraph::kept(cmark_node* paragraph, const MarkdownWriter& writer,
                                                 const Parsed& parsed, const MarkdownPager& pager,
                                                 const std::optional<OpenParagraph>& previous) {
    return keptIn(Container::None, paragraph, writer, parsed, pager, previous);
}

// The first lines that no later text can change, up to a line break outside any inline container.
std::optional<OpenParagraph> OpenParagraph::keptLines(cmark_node* paragraph, const MarkdownWriter& writer,
                                                      const Parsed& parsed, const MarkdownPager& pager) {
    const std::vector<MarkdownWriter::LineBreak>& breaks = writer.lineBreaks();
    const std::vector<bool> topLevel = breaksAtTopLevel(paragraph);
    int lines = std::min(unchangeableLines(paragraph), static_cast<int>(breaks.size()));
    while (lines >= 1 && !topLevel[static_cast<size_t>(lines - 1)]) {
        --lines;
    }
    if (lines < 1) {
        return std::nullopt;
    }
    const int lastKept = parsed.firstLine + lines - 1;
    const MarkdownWriter::LineBreak& lineBreak = breaks[static_cast<size_t>(lines - 1)];
    OpenParagraph open;
    open.lineBytes_ = parsed.offset + static_cast<qsizetype>(parsed.lines.start(lastKept)) -
                      (lastKept > 1 ? parsed.shift : 0);
    open.place_ = PagePlace{pager.indexOf(lineBreak.page), lineBreak.position, false};
    open.blockChars_ = lineBreak.blockChars;
    // The last kept line is the first one of the parsed text: it begins where that text does.
    open.midLine_ = parsed.midLine && lastKept == 1;
    open.afterSpace_ = parsed.afterSpace;
    return open;
}

std::optional<OpenParagraph> OpenParagraph::keptInContainer(cmark_node* block, const MarkdownWriter& writer,
                                                            const Parsed& parsed, std::string_view shown,
                                                            const MarkdownPager& pager) {
    Container container = Container::None;
    cmark_node* item = nullptr;
    cmark_node* paragraph = nullptr;
    int depth = 1;
    if (cmark_node_get_type(block) == CMARK_NODE_BLOCK_QUOTE) {
        container = Container::Quote;
        paragraph = cmark_node_last_child(block);
    } else if (cmark_node_get_type(block) == CMARK_NODE_LIST) {
        container = Container::ListItem;
        item = cmark_node_last_child(block);
        paragraph = item != nullptr ? cmark_node_last_child(item) : nullptr;
        // Or the last item of a list that ends the item, as deep as lists go.
        while (paragraph != nullptr && cmark_node_get_type(paragraph) == CMARK_NODE_LIST) {
            ++depth;
            item = cmark_node_last_child(paragraph);
            paragraph = item != nullptr ? cmark_node_last_child(item) : nullptr;
        }
    }
    if (paragraph == nullptr || cmark_node_get_type(paragraph) != CMARK_NODE_PARAGRAPH ||
        cmark_node_get_start_line(paragraph) < 1) {
        return std::nullopt;
    }
    const Parsed own{parsed.text, parsed.lines, cmark_node_get_start_line(paragraph), parsed.offset};
    std::optional<OpenParagraph> keeps = keptIn(container, paragraph, writer, own, pager, std::nullopt);
    if (!keeps) {
        return std::nullopt;
    }
    if (container == Container::ListItem) {
        // The item's marker is what its first line holds before the text of its first paragraph.
        const std::optional<std::string_view> marker =
            MarkdownParser::itemMarker(item, parsed.text, parsed.lines);
        if (!marker || cmark_node_get_type(cmark_node_first_child(item)) != CMARK_NODE_PARAGRAPH) {
            return std::nullopt;
        }
        keeps->marker_ = std::string(*marker);
        keeps->itemLineBytes_ =
            parsed.offset + static_cast<qsizetype>(parsed.lines.start(cmark_node_get_start_line(item)));
        keeps->tight_ = writer.lastParagraphInTightList();
        keeps->listDepth_ = depth;
    }
    if (!keeps->keepIn(container, shown)) {
        return std::nullopt;
    }
    return keeps;
}

// What a paragraph, at the top level or in `container`, keeps: its first lines, or one of its
// blocks (in a container only on its first line).
std::optional<OpenParagraph> OpenParagraph::keptIn(Container container, cmark_node* paragraph,
                                                   const MarkdownWriter& writer, const Parsed& parsed,
                                                   const MarkdownPager& pager,
                                                   const std::optional<OpenParagraph>& previous) {
    const bool contained = container != Container::None;
    if (!linesMatchBreaks(paragraph, writer, parsed, contained)) {
        return std::nullopt;
    }
    std::optional<OpenParagraph> keeps = keptLines(paragraph, writer, parsed, pager);
    if (std::optional<OpenParagraph> block = keptBlock(paragraph, writer, parsed, pager, keeps)) {
        keeps = block;
    }
    if (!keeps && previous && !previous->atBreak_) {
        keeps = previous;
    }
    return keeps;
}

// What of the kept text its container takes, so that the text parsed again stands in a container
// of its own: a quote's line keeps its '>' (a lazy line without one is not kept), an item's line
// gets the item's marker instead of its indent, and a block's text gets the marker before it.
bool OpenParagraph::keepIn(Container container, std::string_view shown) {
    container_ = container;
    if (midLine_) {
        skip_ = 0;
        return true;
    }
    const std::string_view rest = shown.substr(static_cast<size_t>(lineBytes_));
    const std::string_view line = rest.substr(0, rest.find_first_of("\r\n"));
    if (container == Container::Quote) {
        const size_t marker = line.find_first_not_of(' ');
        skip_ = marker;
        return marker <= 3 && marker < line.size() && line[marker] == '>';
    }
    if (lineBytes_ == itemLineBytes_) {
        skip_ = marker_.size(); // the item's own line: parsed again as it is
        return line.size() >= skip_;
    }
    skip_ = line.find_first_not_of(" \t");
    return skip_ != std::string_view::npos;
}

// What the kept text gets before it: nothing for a quote's line, which keeps its own '>'; a quote's
// '>' for its text from mid-line; an item's marker.
std::string_view OpenParagraph::containerPrefix() const {
    if (container_ == Container::Quote) {
        return midLine_ ? std::string_view("> ") : std::string_view();
    }
    return marker_;
}

// The text from the kept line on, in the paragraph's container.
std::string OpenParagraph::containerSource(std::string_view shown) const {
    std::string source(containerPrefix());
    source.append(shown.substr(static_cast<size_t>(lineBytes_) + skip_));
    return source;
}

// The paragraph that `document`, parsed from the kept line on, holds alone in its container, from
// its first line on; nothing when it holds something else.
cmark_node* OpenParagraph::containedParagraph(cmark_node* document) const {
    cmark_node* const top = cmark_node_first_child(document);
    if (top == nullptr || cmark_node_next(top) != nullptr) {
        return nullptr;
    }
    cmark_node* inner = nullptr;
    switch (container_) {
    case Container::None:
        return cmark_node_get_type(top) == CMARK_NODE_PARAGRAPH ? top : nullptr;
    case Container::Quote:
        inner = cmark_node_get_type(top) == CMARK_NODE_BLOCK_QUOTE ? cmark_node_first_child(top) : nullptr;
        break;
    case Container::ListItem: {
        cmark_node* const item =
            cmark_node_get_type(top) == CMARK_NODE_LIST ? cmark_node_first_child(top) : nullptr;
        inner = item != nullptr && cmark_node_next(item) == nullptr ? cmark_node_first_child(item) : nullptr;
        break;
    }
    }
    if (inner == nullptr || cmark_node_next(inner) != nullptr ||
        cmark_node_get_type(inner) != CMARK_NODE_PARAGRAPH || cmark_node_get_start_line(inner) != 1) {
        return nullptr;
    }
    return inner;
}

// The start of the paragraph's last block that no later text can change, when that lies after
// what `keptSoFar` keeps: no character before it could still pair with later text, and its line
// holds no '|'. In a container the text from there is parsed after a '>' or the item's marker,
// whichever line of the paragraph it is on.
std::optional<OpenParagraph> OpenParagraph::keptBlock(cmark_node* paragraph, const MarkdownWriter& writer,
                                                      const Parsed& parsed, const MarkdownPager& pager,
                                                      const std::optional<OpenParagraph>& keptSoFar) {
    const std::vector<MarkdownWriter::ParagraphCut>& cuts = writer.paragraphCuts();
    for (size_t index = stableCuts(paragraph, cuts); index-- > 0;) {
        const MarkdownWriter::ParagraphCut& cut = cuts[index];
        const PagePlace place{pager.indexOf(cut.page), cut.position, false};
        if (keptSoFar && !isAfter(place, keptSoFar->place_)) {
            return std::nullopt;
        }
        const std::optional<size_t> at = cutInSource(cut, parsed.text, parsed.lines);
        if (!at) {
            continue;
        }
        OpenParagraph open;
        open.lineBytes_ = parsed.offset + static_cast<qsizetype>(*at) - parsed.shift;
        open.place_ = place;
        open.blockChars_ = 0;
        open.midLine_ = true;
        open.afterSpace_ = cut.afterSpace;
        open.atBreak_ = false;
        return open;
    }
    return std::nullopt;
}

// Text parsed from mid-line renders as it would in the whole line unless its line may become
// a table header, or a word cut in two begins or goes on into an address or a link.
bool OpenParagraph::mayParseAlone(std::string_view text) const {
    if (!midLine_) {
        return true;
    }
    const size_t lineEnd = std::min(text.find('\n'), text.find('\r'));
    if (text.substr(0, lineEnd).find('|') != std::string_view::npos) {
        return false;
    }
    if (afterSpace_) {
        return true;
    }
    // Parsed alone, the word's rest begins a word: "www." would begin a link there, and an '@' or
    // ':' further on may make a mail address or a link of the whole word.
    if (text.size() >= 4 && std::equal(text.begin(), text.begin() + 4, "www.", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
        return false;
    }
    const size_t wordEnd = text.find_first_of(" \t\n\r");
    return text.substr(0, wordEnd).find_first_of("@:") == std::string_view::npos;
}

// An item of a nested list is parsed again as an item of a list of its own, which leaves out the
// lists around it: a later line indented less than the item's text would be taken into the
// paragraph with other blanks than in the whole text. Every later line must be indented as far
// with blanks.
bool OpenParagraph::linesReachTheItem(std::string_view text) const {
    if (container_ != Container::ListItem || listDepth_ < 2) {
        return true;
    }
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', end + 1)) {
        const std::string_view line = text.substr(end + 1, text.find('\n', end + 1) - end - 1);
        const size_t indent = line.find_first_not_of(' ');
        if (indent < marker_.size() && indent != std::string_view::npos && line[indent] != '\r') {
            return false;
        }
    }
    return true;
}

// Where writing goes on in the paragraph parsed from the kept part on: its first inline, or,
// kept up to a line, the line break after that line, which must still lie outside any inline
// container. Nothing when it does not.
cmark_node* OpenParagraph::firstToWrite(cmark_node* paragraph) const {
    if (!atBreak_) {
        return cmark_node_first_child(paragraph);
    }
    cmark_node* lineBreak = nullptr;
    cmark_iter* iter = cmark_iter_new(paragraph);
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE && lineBreak == nullptr;
         event = cmark_iter_next(iter)) {
        if (event == CMARK_EVENT_ENTER && isBreak(cmark_iter_get_node(iter))) {
            lineBreak = cmark_iter_get_node(iter);
        }
    }
    cmark_iter_free(iter);
    return lineBreak != nullptr && cmark_node_parent(lineBreak) == paragraph ? lineBreak : nullptr;
}

std::optional<OpenParagraph::Taken> OpenParagraph::take(std::string_view shown, MarkdownPager& pager) const {
    const bool contained = container_ != Container::None;
    const std::string containerText = contained ? containerSource(shown) : std::string();
    const std::string_view own = shown.substr(static_cast<size_t>(lineBytes_) + skip_);
    const std::string_view source = contained ? std::string_view(containerText) : own;
    if (!mayParseAlone(own) || !pager.holds(place_) ||
        place_.position > pager.page(place_.page)->characterCount() - 1 || !linesReachTheItem(own)) {
        return std::nullopt;
    }
    const MarkdownTree tree = MarkdownParser::parse(source);
    cmark_node* const paragraph = containedParagraph(tree.get());
    if (paragraph == nullptr) {
        return std::nullopt;
    }
    cmark_node* const from = firstToWrite(paragraph);
    if (from == nullptr) {
        return std::nullopt;
    }
    pager.keepPages(place_.page + 1);
    QTextDocument* const page = pager.lastPage();
    QTextCursor edit(page);
    edit.beginEditBlock();
    edit.setPosition(place_.position);
    edit.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    MarkdownWriter writer(*page, place_.position, false);
    writer.setPageSource(&pager);
    if (container_ == Container::Quote) {
        writer.beginTopLevelQuote(true);
    } else if (container_ == Container::ListItem) {
        writer.resumeTopLevelList(tight_, listDepth_);
    }
    writer.writeInlinesFrom(from, blockChars_);
    if (container_ == Container::Quote) {
        writer.endTopLevelQuote();
    } else if (container_ == Container::ListItem) {
        writer.endTopLevelList();
    }
    edit.endEditBlock();
    const SourceLines lines(source);
    const qsizetype shift =
        contained ? static_cast<qsizetype>(containerPrefix().size()) - static_cast<qsizetype>(skip_) : 0;
    std::optional<OpenParagraph> keeps =
        keptIn(container_, paragraph, writer,
               Parsed{source, lines, 1, lineBytes_, midLine_, afterSpace_, shift}, pager, *this);
    if (keeps && contained) {
        keeps->tight_ = tight_;
        keeps->listDepth_ = listDepth_;
        keeps->marker_ = marker_;
        keeps->itemLineBytes_ = itemLineBytes_;
        if (!keeps->keepIn(container_, shown)) {
            keeps.reset();
        }
    }
    return Taken{std::move(keeps)};
}

} // namespace brivane::markdown
