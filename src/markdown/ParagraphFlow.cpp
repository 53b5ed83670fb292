#include "markdown/ParagraphFlow.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "markdown/MarkdownRenderer.h"

namespace brivane::markdown {

ParagraphFlow::ParagraphFlow(QTextDocument* document, QObject* parent)
    : QObject(parent), document_(document) {
    connect(document, &QTextDocument::contentsChange, this, [this](int from, int, int) {
        if (!joining_) {
            changedFrom_ = changedFrom_ < 0 ? from : std::min(changedFrom_, from);
        }
    });
}

void ParagraphFlow::update() {
    if (document_->textWidth() != width_) {
        width_ = document_->textWidth();
        changedFrom_ = 0;
    }
    if (changedFrom_ < 0) {
        return;
    }
    joining_ = true;
    QTextBlock block = document_->findBlock(changedFrom_);
    if (!block.isValid()) {
        block = document_->lastBlock();
    }
    for (; block.isValid(); block = block.next()) {
        const QTextBlock before = block.previous();
        if (!before.isValid()) {
            continue;
        }
        if (block.blockFormat().hasProperty(MarkdownRenderer::kParagraphGoesOnProperty)) {
            join(before, block);
        } else if (before.blockFormat().bottomMargin() < 0) {
            // The block that went on after it was written again as another block.
            QTextBlockFormat above = before.blockFormat();
            above.setBottomMargin(0);
            QTextCursor(before).setBlockFormat(above);
        }
    }
    // A block joined to one that went on on the next page since keeps no negative spacing.
    const QTextBlock last = document_->lastBlock();
    if (last.blockFormat().bottomMargin() < 0) {
        QTextBlockFormat format = last.blockFormat();
        format.setBottomMargin(0);
        QTextCursor(last).setBlockFormat(format);
    }
    joining_ = false;
    changedFrom_ = -1;
}

// The first line of `block` goes on after the last line of `before` when there is room: all of it
// for a block cut inside a word (the word breaks anywhere, as it would in one block), its first
// word for one cut after a space (else the line ends at that space, as it would in one block).
void ParagraphFlow::join(const QTextBlock& before, const QTextBlock& block) {
    // Qt lays a changed block out again lazily; its size is known once the whole layout is done (the
    // blocks that did not change keep their lines).
    (void)document_->documentLayout()->documentSize();
    const QTextLayout* lines = before.layout();
    if (lines == nullptr || lines->lineCount() == 0 || before.length() <= 1) {
        setJoin(before, block, 0, 0);
        return;
    }
    const QTextLine last = lines->lineAt(lines->lineCount() - 1);
    const qreal end = last.cursorToX(before.length() - 1);
    if (end >= last.x() + last.width() - 1) {
        setJoin(before, block, 0, 0);
        return;
    }
    if (before.text().endsWith(QLatin1Char(' '))) {
        // Its first word goes on that line only when it fits there.
        const QString text = block.text();
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        const QTextCharFormat format = block.begin().fragment().charFormat();
        const qreal word = QFontMetricsF(format.font().resolve(document_->defaultFont()))
                               .horizontalAdvance(text.left(space < 0 ? text.size() : space));
        if (end + word > last.x() + last.width()) {
            setJoin(before, block, 0, 0);
            return;
        }
    }
    // The indent goes from where the lines of the block begin (past its container's indent).
    const qreal left = last.x() - (lines->lineCount() == 1 ? before.blockFormat().textIndent() : 0);
    setJoin(before, block, end - left, last.height());
}

QString ParagraphFlow::joinedAnchorAt(const QPointF& point) const {
    QAbstractTextDocumentLayout* layout = document_->documentLayout();
    const int position = layout->hitTest(point, Qt::FuzzyHit);
    if (position < 0) {
        return {};
    }
    const QTextBlock block = document_->findBlock(position).next();
    if (!block.isValid() || !block.blockFormat().hasProperty(QTextFormat::TextIndent) ||
        !block.blockFormat().hasProperty(MarkdownRenderer::kParagraphGoesOnProperty) ||
        block.layout() == nullptr || block.layout()->lineCount() == 0) {
        return {};
    }
    const QRectF rect = layout->blockBoundingRect(block);
    const QTextLine first = block.layout()->lineAt(0);
    const QPointF at = point - rect.topLeft();
    if (at.y() < first.y() || at.y() >= first.y() + first.height() || at.x() < first.x() ||
        at.x() > first.x() + first.naturalTextWidth()) {
        return {};
    }
    const int inBlock = first.xToCursor(at.x(), QTextLine::CursorOnCharacter);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + inBlock);
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    return format.isAnchor() ? format.anchorHref() : QString();
}

// `indent` 0: the two blocks stand one below the other, as Qt lays them out.
void ParagraphFlow::setJoin(const QTextBlock& before, const QTextBlock& block, qreal indent, qreal overlap) {
    QTextBlockFormat above = before.blockFormat();
    if (above.bottomMargin() != -overlap && (overlap > 0 || above.bottomMargin() < 0)) {
        above.setBottomMargin(-overlap);
        QTextCursor(before).setBlockFormat(above);
    }
    QTextBlockFormat format = block.blockFormat();
    if (indent > 0) {
        if (format.textIndent() == indent && format.topMargin() == -overlap) {
            return;
        }
        format.setTextIndent(indent);
        format.setTopMargin(-overlap);
    } else {
        if (!format.hasProperty(QTextFormat::TextIndent) &&
            !format.hasProperty(QTextFormat::BlockTopMargin)) {
            return;
        }
        format.clearProperty(QTextFormat::TextIndent);
        format.clearProperty(QTextFormat::BlockTopMargin);
    }
    QTextCursor(block).setBlockFormat(format);
}

} // namespace brivane::markdown
