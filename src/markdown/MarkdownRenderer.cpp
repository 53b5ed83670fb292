#include "markdown/MarkdownRenderer.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include "markdown/MarkdownParser.h"
#include "markdown/MarkdownWriter.h"

namespace brivane::markdown {

QFont MarkdownRenderer::baseFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(kBasePointSize);
    return font;
}

QStringList MarkdownRenderer::monospaceFamilies() {
    QStringList families = QFontDatabase::systemFont(QFontDatabase::FixedFont).families();
    families.append(QStringLiteral("monospace"));
    families.removeDuplicates();
    return families;
}

void MarkdownRenderer::resetDocument(QTextDocument& document) {
    document.clear();
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(baseFont());
    document.setIndentWidth(kIndentWidth);
    // A word wider than the view breaks anywhere: an unbroken token stays many short lines
    // instead of one line whose layout grows with every piece.
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
}

void MarkdownRenderer::render(std::string_view utf8, QTextDocument& document) {
    resetDocument(document);
    const MarkdownTree tree = MarkdownParser::parse(utf8);
    // One edit block: the layout runs once for the whole text, not after every insertion.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    MarkdownWriter writer(document, 0, true);
    for (cmark_node* block = cmark_node_first_child(tree.get()); block != nullptr;
         block = cmark_node_next(block)) {
        writer.writeTopLevel(block);
    }
    edit.endEditBlock();
}

void MarkdownRenderer::render(const QString& markdown, QTextDocument& document) {
    const QByteArray utf8 = markdown.toUtf8();
    render(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), document);
}

} // namespace brivane::markdown
