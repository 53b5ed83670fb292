#include "markdown/UnpairedMarks.h"

#include <optional>

#include <QString>

#include "markdown/MarkdownParser.h"

namespace brivane::markdown {

namespace {

// The character next to a text node in its paragraph, as the emphasis rules see it: a line end
// or the paragraph's start counts as a space; another inline, or the end of the text so far
// (more may follow), is not known.
std::optional<QChar> neighbour(cmark_node* node, bool before) {
    cmark_node* const next = before ? cmark_node_previous(node) : cmark_node_next(node);
    if (next == nullptr) {
        if (before && cmark_node_get_type(cmark_node_parent(node)) == CMARK_NODE_PARAGRAPH) {
            return QChar(u' ');
        }
        return std::nullopt;
    }
    switch (cmark_node_get_type(next)) {
    case CMARK_NODE_SOFTBREAK:
    case CMARK_NODE_LINEBREAK:
        return QChar(u' ');
    case CMARK_NODE_TEXT: {
        const QString text = MarkdownParser::literalOf(next);
        if (text.isEmpty()) {
            return std::nullopt;
        }
        return before ? text.back() : text.front();
    }
    default:
        return std::nullopt;
    }
}

bool isPunctuation(QChar c) {
    return c.isPunct() || (c.unicode() < 0x80 && c.isSymbol());
}

// Whether a run of `mark` from `begin` to `end` in `text` can open an emphasis (or strikethrough).
bool canOpen(const QString& text, qsizetype begin, qsizetype end, QChar mark, cmark_node* node) {
    const std::optional<QChar> before = begin > 0 ? std::optional(text[begin - 1]) : neighbour(node, true);
    const std::optional<QChar> after = end < text.size() ? std::optional(text[end]) : neighbour(node, false);
    if (!before || !after) {
        return true;
    }
    const bool leftFlanking =
        !after->isSpace() && (!isPunctuation(*after) || before->isSpace() || isPunctuation(*before));
    if (mark != u'_') {
        return leftFlanking;
    }
    const bool rightFlanking =
        !before->isSpace() && (!isPunctuation(*before) || after->isSpace() || isPunctuation(*after));
    return leftFlanking && (!rightFlanking || isPunctuation(*before));
}

// Whether a '<' whose next character is at `from` may begin a tag or an address.
bool mayBeginTag(const QString& text, qsizetype from, cmark_node* node) {
    const std::optional<QChar> next = from < text.size() ? std::optional(text[from]) : neighbour(node, false);
    return !next || (next->unicode() < 0x80 && next->isLetter()) || *next == u'/' || *next == u'!' ||
           *next == u'?';
}

// Whether an '&' whose next character is at `from` may still begin an entity: a complete one
// would not be in the text as such, so only one that the text so far leaves open.
bool mayBeginEntity(const QString& text, qsizetype from, cmark_node* node) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (!(text[i].unicode() < 0x80 && (text[i].isLetterOrNumber() || text[i] == u'#'))) {
            return false;
        }
    }
    const std::optional<QChar> next = neighbour(node, false);
    return !next || !next->isSpace();
}

} // namespace

qsizetype UnpairedMarks::firstIn(cmark_node* node) {
    const QString text = MarkdownParser::literalOf(node);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'`' || c == u'[') {
            return i;
        }
        if (c == u'*' || c == u'_' || c == u'~') {
            qsizetype end = i;
            while (end < text.size() && text[end] == c) {
                ++end;
            }
            if (canOpen(text, i, end, c, node)) {
                return i;
            }
            i = end - 1;
        } else if ((c == u'<' && mayBeginTag(text, i + 1, node)) ||
                   (c == u'&' && mayBeginEntity(text, i + 1, node))) {
            return i;
        }
    }
    return text.size();
}

} // namespace brivane::markdown
