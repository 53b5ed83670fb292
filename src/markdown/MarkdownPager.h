#pragma once

#include <QObject>
#include <QTextCursor>

#include <vector>

#include "markdown/PagePlace.h"
#include "markdown/PageSource.h"

class QTextDocument;

namespace brivane::markdown {

class MarkdownWriter;

// The pages of a streamed answer and where its settled text ends.
//
// Qt walks a whole document for its frames whenever a table row is added, and some of its layout
// work grows with the document, so a stream shows a long answer on pages: documents shown one
// below the other, the first the one the stream was given. Once the settled text of a page holds
// pageCharacters(), the text after it goes on on a new page; so do the next part of a long table,
// list or quote and, at twice that, the next block of a long paragraph (the writer asks pageAfter()). Where
// two pages meet, the later page begins with a seam: an empty block that takes no height and keeps the
// spacing below the last block of the page before (which a document leaves out of its height). The
// block after a table stays on the table's page, and a page never ends with an empty block (Qt
// hides an empty block right after or before a table, never the first or last of a page). The
// pages read as one document without the seams, and stacked they lie where one document would put
// every block.
// docs/markdown-streaming.md tells the story.
//
// The settled text is the part of the source whose top-level blocks nothing later can change; it
// ends at settledBytes() in the source and at settled() in the pages, where the tail is written.
class MarkdownPager : public QObject, public PageSource {
    Q_OBJECT

  public:
    explicit MarkdownPager(QTextDocument* first, QObject* parent = nullptr);

    const std::vector<QTextDocument*>& pages() const;
    QTextDocument* page(int index) const;
    QTextDocument* lastPage() const;
    int indexOf(const QTextDocument* page) const;
    // Whether `place` is on a page that is still there.
    bool holds(const PagePlace& place) const;
    // Where `writer` writes now.
    PagePlace placeOf(const MarkdownWriter& writer) const;

    int pageCharacters() const override;
    void setPageCharacters(int characters);
    QTextDocument* pageAfter(QTextDocument* page) override;
    // Deletes the pages after the first `count`.
    void keepPages(int count);
    // Removes everything after `position` of `page` (the pages after it too), leaving the block
    // there as it was first written: `fresh` says it was empty and unused.
    void removeFrom(QTextDocument* page, int position, bool fresh);
    void removeFrom(const PagePlace& place);
    // Ends the edit blocks of pages begun in this frame: their layout runs once, now.
    void endPageEdits();

    qsizetype settledBytes() const;
    const PagePlace& settled() const;
    void settle(qsizetype bytes, const PagePlace& place);
    // Nothing is settled: one empty page.
    void startOver();
    // When the settled text fills its page, the tail goes on on a new one (true).
    bool startPageAtSettledIfFull();

  signals:
    void pageAdded(QTextDocument* page);
    // The pages after the first `count` are about to be deleted.
    void pagesRemoving(int count);

  private:
    std::vector<QTextDocument*> pages_;  // the first is the one given; the others are children of this
    std::vector<QTextCursor> pageEdits_; // edit blocks open on pages begun in this frame
    int pageCharacters_;
    qsizetype settledBytes_ = 0;
    PagePlace settled_;
};

} // namespace brivane::markdown
