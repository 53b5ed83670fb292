#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace brivane::ui {

// Opens a web address or a folder with the desktop's handler, and tells the user when that failed
// (no handler installed, no xdg-open) instead of doing nothing.
class DesktopOpener {
  public:
    // Hands the address to the desktop; false when it could not be handed over.
    using Opener = std::function<bool(const QUrl&)>;
    // Shows a short message (a small dialog by default).
    using Presenter = std::function<void(const QString& title, const QString& text)>;

    explicit DesktopOpener(Opener opener = {}, Presenter presenter = {});

    // False (after logging and showing a message naming `url`) when it could not be opened.
    bool open(const QUrl& url) const;
    // Shows a short message; also for the callers' own failures.
    void present(const QString& title, const QString& text) const;

    static QString failureTitle(const QUrl& url);
    static QString failureText(const QUrl& url);

    // The default dialog: not modal, one text, an OK button.
    static void showMessageBox(const QString& title, const QString& text);

  private:
    Opener opener_;
    Presenter presenter_;
};

} // namespace brivane::ui
