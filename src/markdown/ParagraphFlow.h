#pragma once

#include <QObject>
#include <QTextBlock>

class QTextDocument;

namespace brivane::markdown {

// Lets the blocks of a long paragraph (MarkdownRenderer::kParagraphGoesOnProperty) read as one
// paragraph when laid out: a block's first line goes on where the line of the block before it
// ends, as far as its first word fits there. Qt ends a line at every block, so without it the line
// before each cut would end early.
//
// The block's first line is indented by the width of that last line, and both blocks take a
// negative spacing of one line between them, so the two lines share one line. That depends on the
// width: update() joins the blocks again from the first change of the document since it last ran,
// and all of them when the width changed, so a frame joins only the blocks it wrote.
class ParagraphFlow : public QObject {
    Q_OBJECT

  public:
    explicit ParagraphFlow(QTextDocument* document, QObject* parent = nullptr);

    // Joins the blocks that need it, at the document's text width; it lays them out to do so.
    void update();
    // The link address at `point` (document coordinates) on the first line of a joined block,
    // which Qt's own hit test never reaches (the block before it covers that line); empty
    // elsewhere.
    QString joinedAnchorAt(const QPointF& point) const;

  private:
    void join(const QTextBlock& before, const QTextBlock& block);
    void setJoin(const QTextBlock& before, const QTextBlock& block, qreal indent, qreal overlap);

    QTextDocument* document_;
    int changedFrom_ = 0; // -1: nothing changed since the last update
    qreal width_ = -1;
    bool joining_ = false;
};

} // namespace brivane::markdown
