#pragma once

#include <QTextBrowser>

class QTextDocument;

namespace brivane::markdown {

class ParagraphFlow;

// One page of an answer: a read-only browser over one of its documents, as tall as the
// document, so that the pages of a long answer read as one text in the view that stacks them.
// A clicked link is only reported (anchorClicked); the page never navigates.
class MarkdownPage : public QTextBrowser {
    Q_OBJECT

  public:
    explicit MarkdownPage(QTextDocument* document, QWidget* parent = nullptr);

    // Height of the document at `width`, laid out now, the blocks of its long paragraphs read as
    // one paragraph.
    qreal heightAt(int width) const;

  protected:
    // The text width follows the page's width: the paragraphs are joined again at the new one.
    void resizeEvent(QResizeEvent* event) override;
    // A link on a line that two blocks share is clicked as any other.
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    ParagraphFlow* flow_;
};

} // namespace brivane::markdown
