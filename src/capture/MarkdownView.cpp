#include "capture/MarkdownView.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>

#include "capture/MarkdownRenderer.h"
#include "ui/DesktopOpener.h"

namespace brivane::capture {

MarkdownView::MarkdownView(QWidget* parent)
    : QTextBrowser(parent), renderer_(document()),
      // A link the desktop cannot open is named in a short message, not silently dropped.
      openLink_([](const QUrl& url) { ui::DesktopOpener().open(url); }) {
    // The widget font becomes the document's default font whenever it changes.
    setFont(MarkdownRenderer::baseFont());
    setReadOnly(true);
    // Never navigate inside the view: a clicked link is handed to the browser or dropped.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));

    connect(this, &QTextBrowser::anchorClicked, this, &MarkdownView::onLinkClicked);
    connect(&renderer_, &MarkdownStreamRenderer::rendered, this, &MarkdownView::onRendered);
    // Width changes re-wrap the text; queued, as the layout is still busy when it reports.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MarkdownView::reportContentHeight, Qt::QueuedConnection);
}

void MarkdownView::showMarkdown(QStringView markdown) {
    renderer_.setMarkdown(markdown);
}

void MarkdownView::appendMarkdown(QStringView piece) {
    renderer_.append(piece);
}

void MarkdownView::flushMarkdown() {
    renderer_.flush();
}

QString MarkdownView::markdown() const {
    return renderer_.markdown();
}

int MarkdownView::contentHeight() const {
    // Before the view is first shown its document has no width yet: lay it out at the viewport's.
    QTextDocument* text = document();
    if (text->pageSize().width() <= 0) {
        text->setTextWidth(viewport()->width());
    }
    // size() lays out whatever is still pending.
    return static_cast<int>(std::ceil(text->size().height()));
}

bool MarkdownView::isOpenableLink(const QUrl& url) {
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        return !url.path().isEmpty();
    }
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void MarkdownView::setLinkOpener(LinkOpener opener) {
    openLink_ = std::move(opener);
}

void MarkdownView::onRendered() {
    reportContentHeight();
    // The newest text stays in view while the answer streams in.
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void MarkdownView::onLinkClicked(const QUrl& url) {
    if (isOpenableLink(url) && openLink_) {
        openLink_(url);
    }
}

void MarkdownView::reportContentHeight() {
    const int height = contentHeight();
    if (height != reportedHeight_) {
        reportedHeight_ = height;
        emit contentHeightChanged(height);
    }
}

} // namespace brivane::capture
