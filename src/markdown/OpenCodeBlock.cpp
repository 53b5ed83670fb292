/*
 * Follows a fenced code block that ends the shown text from one parse of the tail to the next.
 * atEnd records the block's start line, shifted into the tail's numbering, together with its text.
 * Each later take checks that the newly parsed last block is the same block with its old text as a
 * prefix, and appends only the added characters to the last page.
 */
#include "markdown/OpenCodeBlock.h"

#include <utility>

#include <QTextCursor>
#include <QTextDocument>

#include "markdown/MarkdownPager.h"
#include "markdown/MarkdownWriter.h"

namespace brivane::markdown {

namespace {

bool isFencedCode(cmark_node* node) {
    int fenceLength = 0;
    int fenceOffset = 0;
    char fenceCharacter = 0;
    return node != nullptr && cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK &&
           cmark_node_get_fenced(node, &fenceLength, &fenceOffset, &fenceCharacter) != 0;
}

} // namespace

OpenCodeBlock::OpenCodeBlock(int startLine, QString text) : startLine_(startLine), text_(std::move(text)) {}

std::optional<OpenCodeBlock> OpenCodeBlock::atEnd(cmark_node* last, int completeLines, int lineShift) {
    // A block whose fence line is not complete yet is not kept.
    if (!isFencedCode(last) || cmark_node_get_start_line(last) > completeLines) {
        return std::nullopt;
    }
    return OpenCodeBlock(cmark_node_get_start_line(last) - lineShift, MarkdownWriter::codeBlockText(last));
}

bool OpenCodeBlock::take(cmark_node* last, MarkdownPager& pager) {
    if (!isFencedCode(last) || cmark_node_get_start_line(last) != startLine_) {
        return false;
    }
    const QString text = MarkdownWriter::codeBlockText(last);
    // Any change to text already shown, not just growth, is refused, so the caller writes the
    // block again.
    if (!text.startsWith(text_)) {
        return false;
    }
    if (text.size() > text_.size()) {
        QTextDocument* const page = pager.lastPage();
        QTextCursor edit(page);
        // Wrapping the append in one edit block makes it a single undo step on the page.
        edit.beginEditBlock();
        MarkdownWriter::appendCodeText(*page, QStringView(text).mid(text_.size()));
        edit.endEditBlock();
    }
    text_ = text;
    return true;
}

} // namespace brivane::markdown
