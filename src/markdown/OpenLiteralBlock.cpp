#include "markdown/OpenLiteralBlock.h"

#include <utility>

#include <QTextCursor>
#include <QTextDocument>

#include "markdown/MarkdownPager.h"
#include "markdown/MarkdownParser.h"
#include "markdown/MarkdownWriter.h"
#include "markdown/SourceLines.h"

namespace brivane::markdown {

namespace {

// A block whose text only grows at its end while it stays open: a fenced code block or an HTML
// block. (An indented code block is not: its blank lines join it only once more code follows.)
bool mayGrow(cmark_node* node) {
    if (node == nullptr) {
        return false;
    }
    if (cmark_node_get_type(node) == CMARK_NODE_HTML_BLOCK) {
        return true;
    }
    int fenceLength = 0;
    int fenceOffset = 0;
    char fenceCharacter = 0;
    return cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK &&
           cmark_node_get_fenced(node, &fenceLength, &fenceOffset, &fenceCharacter) != 0;
}

} // namespace

// The block's lines after its opening line, one for each line of the source after the opening one
// up to where the block ends.
OpenLiteralBlock::Lines OpenLiteralBlock::linesAfterOpening(cmark_node* block) {
    QString text = MarkdownParser::literalOf(block);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (cmark_node_get_type(block) == CMARK_NODE_HTML_BLOCK) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n')); // its text holds its opening line
        text = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    }
    // The parser ends every line it took, also the last one, which the source may not end yet.
    const int count = static_cast<int>(text.count(QLatin1Char('\n'))) +
                      (text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? 0 : 1);
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return Lines{text, count};
}

// What the document shows of `lines`: after a line break when an earlier line of the block (or an
// HTML block's opening line) is shown.
QString OpenLiteralBlock::shownOf(const Lines& lines) const {
    return afterLine_ && lines.count > 0 ? QLatin1Char('\n') + lines.text : lines.text;
}

OpenLiteralBlock::OpenLiteralBlock(cmark_node_type type, QByteArray head, qsizetype keptBytes, Lines shown,
                                   int end)
    : type_(type), head_(std::move(head)), keptBytes_(keptBytes), shown_(std::move(shown)),
      // An HTML block shows its opening line: its next line is a block of its own.
      afterLine_(type == CMARK_NODE_HTML_BLOCK), end_(end) {}

std::optional<OpenLiteralBlock> OpenLiteralBlock::atEnd(cmark_node* last, std::string_view tail,
                                                        const SourceLines& lines, qsizetype tailStart,
                                                        const MarkdownPager& pager) {
    const int line = mayGrow(last) ? cmark_node_get_start_line(last) : 0;
    if (line < 1 || line > lines.complete()) {
        return std::nullopt;
    }
    const size_t headBegin = lines.start(line);
    const size_t headEnd = lines.end(line);
    OpenLiteralBlock open(cmark_node_get_type(last),
                          QByteArray(tail.data() + headBegin, static_cast<qsizetype>(headEnd - headBegin)),
                          tailStart + static_cast<qsizetype>(headEnd), linesAfterOpening(last),
                          pager.lastPage()->characterCount() - 1);
    open.keepLastLines(tail.substr(headEnd));
    return open;
}

void OpenLiteralBlock::keepLastLines(std::string_view region) {
    if (shown_.count < 2) {
        return;
    }
    // The lines before the last one stay; the last one is parsed again, as it may still grow.
    keptBytes_ += static_cast<qsizetype>(SourceLines(region).start(shown_.count));
    shown_ = Lines{shown_.text.mid(shown_.text.lastIndexOf(QLatin1Char('\n')) + 1), 1};
    afterLine_ = true;
}

OpenLiteralBlock::Take OpenLiteralBlock::take(std::string_view shown, MarkdownPager& pager) {
    const std::string_view region = shown.substr(static_cast<size_t>(keptBytes_));
    QByteArray text = head_;
    text.append(region.data(), static_cast<qsizetype>(region.size()));
    const std::string_view source(text.constData(), static_cast<size_t>(text.size()));
    const MarkdownTree tree = MarkdownParser::parse(source);
    cmark_node* const block = cmark_node_first_child(tree.get());
    QTextDocument* const page = pager.lastPage();
    if (!mayGrow(block) || cmark_node_get_type(block) != type_ || cmark_node_get_start_line(block) != 1 ||
        end_ > page->characterCount() - 1) {
        return Take::Refused;
    }
    const Lines now = linesAfterOpening(block);
    const QString shownNow = shownOf(now);
    const QString shownBefore = shownOf(shown_);
    // The text grew, or its last line turned out to be the closing fence.
    const bool grew = shownNow.startsWith(shownBefore);
    const QStringView lastLine = QStringView(shownBefore).mid(shownNow.size());
    if (!grew && !(shownBefore.startsWith(shownNow) && lastLine.lastIndexOf(QLatin1Char('\n')) <= 0)) {
        return Take::Refused;
    }
    QTextCursor edit(page);
    edit.beginEditBlock();
    if (end_ < page->characterCount() - 1) {
        pager.removeFrom(page, end_, false); // what followed the block on its incomplete last line
    }
    if (grew) {
        MarkdownWriter::appendLines(*page, QStringView(shownNow).mid(shownBefore.size()));
    } else {
        MarkdownWriter::removeLastLine(*page, static_cast<int>(lastLine.size()));
    }
    end_ = page->characterCount() - 1;
    shown_ = now;
    const SourceLines lines(source);
    cmark_node* const after = cmark_node_next(block);
    const int afterLine = after != nullptr ? cmark_node_get_start_line(after) : 0;
    if (afterLine >= 1 && afterLine <= lines.complete()) {
        edit.endEditBlock();
        // The text after the block is the tail from now on; the block is never written again.
        pager.settle(keptBytes_ + static_cast<qsizetype>(lines.start(afterLine)) - head_.size(),
                     PagePlace{pager.indexOf(page), end_, false});
        return Take::Closed;
    }
    MarkdownWriter writer(*page, end_, false);
    for (cmark_node* next = after; next != nullptr; next = cmark_node_next(next)) {
        writer.writeTopLevel(next);
    }
    edit.endEditBlock();
    keepLastLines(region);
    return Take::Taken;
}

} // namespace brivane::markdown
