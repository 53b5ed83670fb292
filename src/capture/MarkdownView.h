#pragma once

#include <functional>

#include <QStringView>
#include <QTextBrowser>
#include <QUrl>

#include "capture/MarkdownStreamRenderer.h"

namespace brivane::capture {

// Read-only view of a Markdown answer. Text may be streamed in; the newest text stays in
// view, and the view reports the height its content needs so that its window can grow.
// Links open in the browser; nothing is ever loaded into the view itself.
class MarkdownView : public QTextBrowser {
    Q_OBJECT

  public:
    using LinkOpener = std::function<void(const QUrl&)>;

    explicit MarkdownView(QWidget* parent = nullptr);

    // Replaces the shown text at once.
    void showMarkdown(QStringView markdown);
    // Adds a streamed piece; shown within one frame.
    void appendMarkdown(QStringView piece);
    // Shows everything received so far now.
    void flushMarkdown();
    QString markdown() const;

    // Height of the rendered text at the current width.
    int contentHeight() const;

    // Only web and mail addresses leave the view.
    static bool isOpenableLink(const QUrl& url);
    void setLinkOpener(LinkOpener opener);

  signals:
    void contentHeightChanged(int height);

  private:
    void onRendered();
    void onLinkClicked(const QUrl& url);
    void reportContentHeight();

    MarkdownStreamRenderer renderer_;
    LinkOpener openLink_;
    int reportedHeight_ = -1;
};

} // namespace brivane::capture
