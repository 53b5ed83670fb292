#include "markdown/MarkdownPage.h"
#include <QMouseEvent>
#include <QTextDocument>
#include <QUrl>

#include "markdown/MarkdownRenderer.h"
#include "markdown/ParagraphFlow.h"

namespace brivane::markdown {

MarkdownPage::MarkdownPage(QTextDocument* document, QWidget* parent)
    : QTextBrowser(parent), flow_(new ParagraphFlow(document, this)) {
    // The widget font becomes the document's default font whenever it changes.
    setFont(MarkdownRenderer::baseFont());
    setDocument(document);
    setReadOnly(true);
    // Never navigate inside the page: a clicked link is handed on or dropped.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent through the view's style sheet: one sheet for all pages.
    viewport()->setAutoFillBackground(false);
}

qreal MarkdownPage::heightAt(int width) const {
    QTextDocument* text = document();
    if (text->textWidth() != width) {
        text->setTextWidth(width);
    }
    flow_->update();
    // size() lays out whatever is still pending.
    return text->size().height();
}

void MarkdownPage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !textCursor().hasSelection() &&
        anchorAt(event->pos()).isEmpty()) {
        const QString href = flow_->joinedAnchorAt(event->position());
        if (!href.isEmpty()) {
            event->accept();
            emit anchorClicked(QUrl(href));
            return;
        }
    }
    QTextBrowser::mouseReleaseEvent(event);
}

void MarkdownPage::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    flow_->update();
}

} // namespace brivane::markdown
