#include "ui/DesktopOpener.h"

#include "brivane/logger/Log.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>

namespace brivane::ui {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("DesktopOpener", text);
}

} // namespace

DesktopOpener::DesktopOpener(Opener opener, Presenter presenter)
    : opener_(opener ? std::move(opener)
                     : Opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })),
      presenter_(presenter ? std::move(presenter) : Presenter(&DesktopOpener::showMessageBox)) {}

bool DesktopOpener::open(const QUrl& url) const {
    if (url.isValid() && opener_(url)) {
        return true;
    }
    logger::log("Could not open " + url.toDisplayString().toStdString() + ": no program to open it.",
                logger::Level::error);
    present(failureTitle(url), failureText(url));
    return false;
}

void DesktopOpener::present(const QString& title, const QString& text) const {
    presenter_(title, text);
}

QString DesktopOpener::failureTitle(const QUrl& url) {
    return url.isLocalFile() ? tr("The folder could not be opened") : tr("The page could not be opened");
}

QString DesktopOpener::failureText(const QUrl& url) {
    const QString where = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    return tr("No program opened %1. Is xdg-open installed, with a default %2 set?")
        .arg(where, url.isLocalFile() ? tr("file manager") : tr("web browser"));
}

void DesktopOpener::showMessageBox(const QString& title, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->show();
    box->raise();
    box->activateWindow();
}

} // namespace brivane::ui
