/*
 * DesktopOpener keeps an opener and a presenter, and each falls back to a default when empty: the
 * default opener starts a DesktopOpenerRun with the given settle time, and the default presenter
 * shows a MessageWindow. open() checks the address, then hands it to the opener with a callback
 * that reports only non-empty failures.
 */
#include "ui/DesktopOpener.h"

#include "brivane/logger/Log.h"
#include "ui/DesktopOpenerRun.h"
#include "ui/MessageWindow.h"

#include <QCoreApplication>

namespace brivane::ui {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("DesktopOpener", text);
}

QString place(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
}

} // namespace

DesktopOpener::DesktopOpener(Opener opener, Presenter presenter, std::chrono::milliseconds settleTime)
    : opener_(opener ? std::move(opener) : Opener([settleTime](const QUrl& url, Done done) {
          DesktopOpenerRun::start(url, std::move(done), settleTime);
      })),
      presenter_(presenter ? std::move(presenter) : Presenter(&DesktopOpener::showMessageBox)) {}

void DesktopOpener::open(const QUrl& url) const {
    // The presenter is copied into the failure lambda, so a failure reported after this object is
    // destroyed still has one to call.
    const Presenter presenter = presenter_;
    const auto fail = [url, presenter](const QString& reason) {
        logger::log("Could not open " + place(url).toStdString() + ": " + reason.toStdString(),
                    logger::Level::error);
        presenter(failureTitle(url), failureText(url, reason));
    };
    if (!url.isValid() || url.isEmpty()) {
        fail(tr("the address is not valid"));
        return;
    }
    // An empty failure means the desktop took the address, so nothing is logged or shown.
    opener_(url, [fail](const QString& failure) {
        if (!failure.isEmpty()) {
            fail(failure);
        }
    });
}

void DesktopOpener::present(const QString& title, const QString& text) const {
    presenter_(title, text);
}

QString DesktopOpener::failureTitle(const QUrl& url) {
    return url.isLocalFile() ? tr("The folder could not be opened") : tr("The page could not be opened");
}

QString DesktopOpener::failureText(const QUrl& url, const QString& reason) {
    return tr("%1 could not be opened: %2.").arg(place(url), reason);
}

void DesktopOpener::showMessageBox(const QString& title, const QString& text) {
    (new MessageWindow(Qt::PlainText))->present(title, text);
}

} // namespace brivane::ui
