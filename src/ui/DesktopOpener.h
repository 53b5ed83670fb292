#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace brivane::ui {

// Opens a web address or a folder with the desktop's opener and tells the user when that failed:
// the opener is missing, or it ended with an error (no browser or file manager set, the folder is
// gone). Opening is asynchronous; the outcome reaches the presenter later, also when this object
// is gone by then.
class DesktopOpener {
  public:
    // Calls `done` once, later: an empty text when the desktop took the address, else why not.
    using Done = std::function<void(const QString& failure)>;
    // Hands the address to the desktop (xdg-open, watched to its end, by default).
    using Opener = std::function<void(const QUrl&, Done done)>;
    // Shows a short message (a small dialog by default).
    using Presenter = std::function<void(const QString& title, const QString& text)>;

    // How long the opener may run before it counts as having opened something.
    static constexpr std::chrono::milliseconds kSettleTime{5000};

    explicit DesktopOpener(Opener opener = {}, Presenter presenter = {},
                           std::chrono::milliseconds settleTime = kSettleTime);

    // Opens `url`; when it cannot be opened, the failure is logged and shown in a message naming it.
    void open(const QUrl& url) const;
    // Shows a short message; also for the callers' own failures.
    void present(const QString& title, const QString& text) const;

    static QString failureTitle(const QUrl& url);
    // The message for `url` that could not be opened because of `reason`.
    static QString failureText(const QUrl& url, const QString& reason);

    // The default message: one text and an OK button, blocking nothing (see MessageWindow).
    static void showMessageBox(const QString& title, const QString& text);

  private:
    Opener opener_;
    Presenter presenter_;
};

} // namespace brivane::ui
