#pragma once

#include "services/UpdateCheckResult.h"
#include "services/UpdateChecker.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMessageBox;

namespace brivane::app {

// The standard update controller: "Check for updates..." fetches the feed and tells the user in a
// small dialog whether a newer version exists.
class SoftwareUpdateController final : public QObject {
    Q_OBJECT
  public:
    // How a result reaches the user (tests replace the dialog).
    using Presenter = std::function<void(const QString& title, const QString& text)>;

    explicit SoftwareUpdateController(QObject* parent = nullptr);
    SoftwareUpdateController(services::UpdateChecker* checker, Presenter presenter,
                             QObject* parent = nullptr);

    services::UpdateChecker& updater() noexcept { return *checker_; }
    void checkForUpdates();

    // The dialog's title and text for a result (rich text: links are clickable).
    static QString title(const services::UpdateCheckResult& result);
    static QString text(const services::UpdateCheckResult& result);

  private:
    void present(const services::UpdateCheckResult& result);

    services::UpdateChecker* checker_;
    Presenter presenter_;
    QPointer<QMessageBox> dialog_;
};

} // namespace brivane::app
