#pragma once

#include "app/Permission.h"

#include <memory>

namespace brivane::platform {
class ScreenCaptureAccess;
} // namespace brivane::platform

namespace brivane::app {

// The permission to read the screen, checked and requested through the screen-capture access layer.
class ScreenRecordingPermission final : public Permission {
    Q_OBJECT
  public:
    explicit ScreenRecordingPermission(std::shared_ptr<platform::ScreenCaptureAccess> access,
                                       QObject* parent = nullptr);

    QString title() const override;
    QStringList details() const override;

  protected:
    bool check() const override;
    void request() override;

  private:
    std::shared_ptr<platform::ScreenCaptureAccess> access_;
};

} // namespace brivane::app
