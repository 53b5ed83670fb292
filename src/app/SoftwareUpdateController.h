#pragma once

#include "services/UpdateCheckResult.h"
#include "services/UpdateChecker.h"
#include "ui/DesktopOpener.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace brivane::ui {
class MessageWindow;
} // namespace brivane::ui

namespace brivane::app {

// The standard update controller: "Check for updates..." fetches the feed and tells the user in a
// small dialog whether a newer version exists. The dialog blocks nothing, and its links ("Release
// notes", "Download") are opened through the desktop opener, which says when one could not be.
class SoftwareUpdateController final : public QObject {
    Q_OBJECT
  public:
    // How a result reaches the user (tests replace the dialog).
    using Presenter = std::function<void(const QString& title, const QString& text)>;

    explicit SoftwareUpdateController(QObject* parent = nullptr);
    SoftwareUpdateController(services::UpdateChecker* checker, Presenter presenter,
                             QObject* parent = nullptr);

    services::UpdateChecker& updater() noexcept { return *checker_; }
    // How the dialog's links are opened and a failure shown (the desktop's opener by default).
    void setDesktopOpener(ui::DesktopOpener opener) { opener_ = std::move(opener); }
    void checkForUpdates();

    // The dialog's title and text for a result (rich text: links are clickable).
    static QString title(const services::UpdateCheckResult& result);
    static QString text(const services::UpdateCheckResult& result);

  private:
    void present(const services::UpdateCheckResult& result);

    services::UpdateChecker* checker_;
    Presenter presenter_;
    ui::DesktopOpener opener_;
    QPointer<ui::MessageWindow> dialog_;
};

} // namespace brivane::app
