#pragma once

#include <functional>
#include <vector>

#include <QScrollArea>
#include <QStringView>
#include <QTextDocument>
#include <QUrl>

#include "markdown/MarkdownStreamRenderer.h"

namespace brivane::markdown {

class MarkdownPage;

// Read-only view of a Markdown answer. Text may be streamed in; the newest text stays in
// view, and the view reports the height its content needs so that its window can grow.
// A long answer is shown on several pages one below the other (see MarkdownPager), placed at
// their exact heights so that every block lies where one document would put it; a selection stays
// on one page.
// Links open in the browser; nothing is ever loaded into the view itself.
class MarkdownView : public QScrollArea {
    Q_OBJECT

  public:
    using LinkOpener = std::function<void(const QUrl&)>;
    // Around the text, as Qt's default document margin.
    static constexpr int kMargin = 4;

    explicit MarkdownView(QWidget* parent = nullptr);
    ~MarkdownView() override;

    // Replaces the shown text at once.
    void showMarkdown(QStringView markdown);
    // Adds a streamed piece; shown within one frame.
    void appendMarkdown(QStringView piece);
    // Shows everything received so far now.
    void flushMarkdown();
    QString markdown() const;

    // Height of the rendered text at the current width.
    int contentHeight() const;
    // The width the pages are laid out at: the viewport's less the room of the vertical scroll
    // bar, which stays free whether the bar shows or not, so that switching the bar on at the end
    // of an answer never wraps the answer anew.
    int textWidth() const;

    // How full a page gets before the text goes on on the next (tests use small pages).
    void setPageCharacters(int characters);
    int pageCount() const;
    MarkdownPage* page(int index) const;
    // The first page's document.
    QTextDocument* document() const;

    // Only web and mail addresses leave the view.
    static bool isOpenableLink(const QUrl& url);
    void setLinkOpener(LinkOpener opener);

  signals:
    void contentHeightChanged(int height);

  protected:
    bool viewportEvent(QEvent* event) override;

  private:
    void addPage(QTextDocument* document);
    void removePagesAfter(int count);
    void placePages() const;
    void pageChanged(int index);
    void onRendered();
    void onLinkClicked(const QUrl& url);
    void reportContentHeight();

    QTextDocument document_;
    MarkdownStreamRenderer renderer_;
    QWidget* content_;
    std::vector<MarkdownPage*> pages_;
    // Where each page is placed; only pages from firstUnplaced_ on are measured again.
    mutable std::vector<qreal> tops_;
    mutable int firstUnplaced_ = 0;
    mutable int placedWidth_ = -1;
    LinkOpener openLink_;
    int reportedHeight_ = -1;
};

} // namespace brivane::markdown
