#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

namespace brivane::ui {

// A short message with an OK button that blocks nothing: it is not modal, so the tray menu, a
// capture and the program's other windows go on working while it is open (also while it is hidden
// behind another program), and it stays on top as the login window does, so it never opens hidden
// under one of the program's own windows. Closed, it is freed.
//
// A link in a rich text is not opened by the message itself: it comes out of `linkActivated`, for
// the caller's opener, which says when it could not be opened. Links answer the mouse only, so
// Return presses OK, also after a link was clicked.
class MessageWindow final : public QDialog {
    Q_OBJECT
  public:
    explicit MessageWindow(Qt::TextFormat format, QWidget* parent = nullptr);

    // Sets the title and the text and brings the message forward (again, when it is open already).
    void present(const QString& title, const QString& text);

    QLabel* textLabel() const noexcept { return text_; }
    QPushButton* okButton() const noexcept { return ok_; }

  signals:
    void linkActivated(const QUrl& url);

  private:
    QLabel* text_;
    QPushButton* ok_;
};

} // namespace brivane::ui
