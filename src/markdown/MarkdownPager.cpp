#include "markdown/MarkdownPager.h"

#include <algorithm>

#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "markdown/MarkdownRenderer.h"
#include "markdown/MarkdownWriter.h"

namespace brivane::markdown {

namespace {

void restoreBlock(QTextCursor& cursor, const QTextBlockFormat& format, const QTextCharFormat& charFormat,
                  const QPointer<QTextList>& list) {
    QTextList* now = cursor.currentList();
    if (now != list.data()) {
        if (now != nullptr) {
            now->remove(cursor.block());
        }
        if (!list.isNull()) {
            list->add(cursor.block());
        }
    }
    cursor.setBlockFormat(format);
    cursor.setBlockCharFormat(charFormat);
}

} // namespace

MarkdownPager::MarkdownPager(QTextDocument* first, QObject* parent)
    : QObject(parent), pages_{first}, pageCharacters_(MarkdownRenderer::kPageChars) {}

const std::vector<QTextDocument*>& MarkdownPager::pages() const {
    return pages_;
}

QTextDocument* MarkdownPager::page(int index) const {
    return pages_.at(static_cast<size_t>(index));
}

QTextDocument* MarkdownPager::lastPage() const {
    return pages_.back();
}

int MarkdownPager::indexOf(const QTextDocument* page) const {
    const auto found = std::find(pages_.begin(), pages_.end(), page);
    return found == pages_.end() ? 0 : static_cast<int>(found - pages_.begin());
}

bool MarkdownPager::holds(const PagePlace& place) const {
    return place.page >= 0 && place.page < static_cast<int>(pages_.size());
}

PagePlace MarkdownPager::placeOf(const MarkdownWriter& writer) const {
    return PagePlace{indexOf(&writer.document()), writer.position(), writer.atFreshBlock()};
}

int MarkdownPager::pageCharacters() const {
    return pageCharacters_;
}

void MarkdownPager::setPageCharacters(int characters) {
    pageCharacters_ = characters;
}

QTextDocument* MarkdownPager::pageAfter(QTextDocument* page) {
    keepPages(indexOf(page) + 1);
    auto* next = new QTextDocument(this);
    MarkdownRenderer::resetDocument(*next);
    next->setDocumentMargin(pages_.front()->documentMargin());
    pages_.push_back(next);
    // Layout waits for the end of the frame, as on the page the frame began with.
    pageEdits_.emplace_back(next);
    pageEdits_.back().beginEditBlock();
    emit pageAdded(next);
    return next;
}

void MarkdownPager::keepPages(int count) {
    if (count >= static_cast<int>(pages_.size())) {
        return;
    }
    emit pagesRemoving(count);
    while (static_cast<int>(pages_.size()) > count) {
        delete pages_.back();
        pages_.pop_back();
    }
}

void MarkdownPager::removeFrom(QTextDocument* page, int position, bool fresh) {
    keepPages(indexOf(page) + 1);
    QTextCursor cursor(page);
    cursor.setPosition(position);
    const QTextBlockFormat keptFormat = cursor.blockFormat();
    const QTextCharFormat keptCharFormat = cursor.blockCharFormat();
    const QPointer<QTextList> keptList = cursor.currentList();
    // Qt deletes an empty block from whose end text is deleted, and the block after it takes its
    // place: a list that held only that block would be deleted with it, and the list items written
    // next would begin another. A stand-in character keeps the block.
    const bool standIn = !fresh && cursor.block().length() == 1;
    if (standIn) {
        cursor.insertText(QStringLiteral("x"));
    }
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (standIn) {
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (fresh) {
        MarkdownWriter::resetBlock(*page, position);
    } else {
        // Deleting from the end of an empty block gives it the formats of the block after it.
        restoreBlock(cursor, keptFormat, keptCharFormat, keptList);
    }
}

void MarkdownPager::removeFrom(const PagePlace& place) {
    removeFrom(page(place.page), place.position, place.fresh);
}

void MarkdownPager::endPageEdits() {
    // A cursor on a page deleted since is null and ends nothing.
    for (QTextCursor& edit : pageEdits_) {
        edit.endEditBlock();
    }
    pageEdits_.clear();
}

qsizetype MarkdownPager::settledBytes() const {
    return settledBytes_;
}

const PagePlace& MarkdownPager::settled() const {
    return settled_;
}

void MarkdownPager::settle(qsizetype bytes, const PagePlace& place) {
    settledBytes_ = bytes;
    settled_ = place;
}

void MarkdownPager::startOver() {
    keepPages(1);
    MarkdownRenderer::resetDocument(*pages_.front());
    settledBytes_ = 0;
    settled_ = PagePlace{};
}

// The new page begins with a seam and the tail is written after it. Qt gives an empty block right
// before or after a table no height, and never the first or last block of a page: so the block Qt
// keeps after a table (a fresh settled place) stays on the table's page with the block written into
// it, and a page never ends with an empty block (an item that holds nothing).
bool MarkdownPager::startPageAtSettledIfFull() {
    if (settledBytes_ == 0 || settled_.fresh || settled_.position < pageCharacters_) {
        return false;
    }
    QTextDocument* const page = pages_[static_cast<size_t>(settled_.page)];
    if (page->findBlock(settled_.position).length() == 1) {
        return false;
    }
    QTextCursor edit(page);
    edit.beginEditBlock();
    removeFrom(settled_);
    edit.endEditBlock();
    QTextDocument* const next = pageAfter(page);
    QTextCursor seam(next);
    MarkdownWriter::markPageSeam(seam, *page);
    settled_.page = static_cast<int>(pages_.size()) - 1;
    settled_.position = 0;
    return true;
}

} // namespace brivane::markdown
