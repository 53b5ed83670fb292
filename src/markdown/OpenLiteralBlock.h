#pragma once

#include <optional>
#include <string_view>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cmark-gfm.h>

namespace brivane::markdown {

class MarkdownPager;
class SourceLines;

// A fenced code block or an HTML block still open at the end of the shown text. Its lines render
// the same whatever follows, so only its opening line and its last lines are parsed again: new
// text is parsed with the opening line alone, and its new characters are appended to the last page
// instead of writing the block again.
class OpenLiteralBlock {
  public:
    enum class Take {
        Refused, // the block changed: the tail must be written again
        Taken,   // its new text is shown, and what follows it on the incomplete last line
        Closed,  // a block after it began on a complete line: the block is settled
    };

    // The block `last` that ends a tail just written and ends the last page of `pager`, when it
    // is a fenced code block or an HTML block that begins on a complete line; `tail` begins at
    // `tailStart` in the source.
    static std::optional<OpenLiteralBlock> atEnd(cmark_node* last, std::string_view tail,
                                                 const SourceLines& lines, qsizetype tailStart,
                                                 const MarkdownPager& pager);

    // Takes the shown text from the block's kept lines on. When a block after it begins on a
    // complete line, the block becomes settled (the pager learns where) and the text after it is
    // left to be written as the tail.
    Take take(std::string_view shown, MarkdownPager& pager);

  private:
    // Lines of the block's text, separated by '\n'.
    struct Lines {
        QString text;
        int count = 0;
    };
    static Lines linesAfterOpening(cmark_node* block);
    QString shownOf(const Lines& lines) const;

    OpenLiteralBlock(cmark_node_type type, QByteArray head, qsizetype keptBytes, Lines shown, int end);
    // Parses again from the last complete line of the block's text from now on (never past it:
    // a closing line is not part of the text).
    void keepLastLines(std::string_view region);

    cmark_node_type type_;
    QByteArray head_;     // the block's opening line
    qsizetype keptBytes_; // where the lines parsed again with it begin in the source
    Lines shown_;         // the block's lines from there on, as shown
    bool afterLine_;      // a line of the block before that text is shown
    int end_;             // where the block ends on the last page
};

} // namespace brivane::markdown
