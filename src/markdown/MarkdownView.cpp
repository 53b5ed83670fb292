#include "markdown/MarkdownView.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include "markdown/MarkdownPage.h"
#include "ui/DesktopOpener.h"

namespace brivane::markdown {

MarkdownView::MarkdownView(QWidget* parent)
    : QScrollArea(parent), renderer_(&document_), content_(new QWidget),
      // A link the desktop cannot open is named in a short message, not silently dropped.
      openLink_([](const QUrl& url) { ui::DesktopOpener().open(url); }) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The pages are placed by hand, so their heights are known as soon as they are laid out.
    setWidgetResizable(false);
    setWidget(content_);
    viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea, QTextBrowser { background: transparent; }"));

    // The margin is the view's, around all pages, not each page's.
    document_.setDocumentMargin(0);
    addPage(&document_);
    connect(&renderer_, &MarkdownStreamRenderer::rendered, this, &MarkdownView::onRendered);
    connect(&renderer_, &MarkdownStreamRenderer::pageAdded, this, &MarkdownView::addPage);
    connect(&renderer_, &MarkdownStreamRenderer::pagesRemoving, this, &MarkdownView::removePagesAfter);
}

MarkdownView::~MarkdownView() {
    // The pages show documents that the renderer and this view own: they go first.
    removePagesAfter(0);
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

int MarkdownView::textWidth() const {
    const QScrollBar* bar = verticalScrollBar();
    const QStyle* barStyle = bar->style();
    // A transient bar lies over the text and takes no room.
    int room = 0;
    if (barStyle->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar) == 0) {
        room = bar->sizeHint().width() -
               barStyle->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar);
        if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this) != 0) {
            room += style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
        }
    }
    // Never wider than the viewport, whatever the style reports.
    const int width = std::min(viewport()->width(), contentsRect().width() - std::max(0, room));
    return std::max(0, width - 2 * kMargin);
}

int MarkdownView::contentHeight() const {
    placePages();
    return static_cast<int>(std::ceil(tops_.back())) + kMargin;
}

void MarkdownView::setPageCharacters(int characters) {
    renderer_.setPageCharacters(characters);
}

int MarkdownView::pageCount() const {
    return static_cast<int>(pages_.size());
}

MarkdownPage* MarkdownView::page(int index) const {
    return pages_.at(static_cast<size_t>(index));
}

QTextDocument* MarkdownView::document() const {
    return const_cast<QTextDocument*>(&document_);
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

bool MarkdownView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        placePages(); // a new width wraps every page anew
    }
    return QScrollArea::viewportEvent(event);
}

void MarkdownView::addPage(QTextDocument* document) {
    auto* page = new MarkdownPage(document, content_);
    connect(page, &QTextBrowser::anchorClicked, this, &MarkdownView::onLinkClicked);
    // Text changes only on the last pages: those before keep their places.
    const int index = static_cast<int>(pages_.size());
    connect(document, &QTextDocument::contentsChanged, this, [this, index] { pageChanged(index); });
    // Width changes re-wrap the text; queued, as the layout is still busy when it reports.
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MarkdownView::reportContentHeight, Qt::QueuedConnection);
    pages_.push_back(page);
    page->show();
}

void MarkdownView::removePagesAfter(int count) {
    while (static_cast<int>(pages_.size()) > count) {
        delete pages_.back();
        pages_.pop_back();
    }
    firstUnplaced_ = std::min(firstUnplaced_, count);
}

void MarkdownView::pageChanged(int index) {
    firstUnplaced_ = std::min(firstUnplaced_, index);
}

// Stacks the pages at the text width, each as tall as its text. Pages before the first
// that changed keep their places, so a frame measures only what it changed.
void MarkdownView::placePages() const {
    const int width = textWidth();
    if (width != placedWidth_) {
        placedWidth_ = width;
        firstUnplaced_ = 0;
    }
    const int count = static_cast<int>(pages_.size());
    tops_.resize(static_cast<size_t>(count) + 1, kMargin);
    // Exact positions add up; only where a page is shown is rounded.
    qreal top = tops_[static_cast<size_t>(std::min(firstUnplaced_, count))];
    for (int index = firstUnplaced_; index < count; ++index) {
        MarkdownPage* page = pages_[static_cast<size_t>(index)];
        const qreal height = page->heightAt(width);
        page->setGeometry(kMargin, qRound(top), width, static_cast<int>(std::ceil(height)));
        top += height;
        tops_[static_cast<size_t>(index) + 1] = top;
    }
    firstUnplaced_ = count;
    const int height = static_cast<int>(std::ceil(tops_.back())) + kMargin;
    if (content_->width() != viewport()->width() || content_->height() != height) {
        content_->resize(viewport()->width(), height);
    }
}

void MarkdownView::onRendered() {
    placePages();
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
        placePages();
        emit contentHeightChanged(height);
    }
}

} // namespace brivane::markdown
