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
    // Over the given access; without one, over the shared access of the platform layer, looked up
    // at each check so that an access installed later is the one asked.
    explicit ScreenRecordingPermission(std::shared_ptr<platform::ScreenCaptureAccess> access = nullptr,
                                       QObject* parent = nullptr);

    // Made on first use (main thread) and kept for the whole run.
    static ScreenRecordingPermission& shared();

    QString title() const override;
    QStringList details() const override;

  protected:
    bool check() const override;
    void request() override;

  private:
    std::shared_ptr<platform::ScreenCaptureAccess> access() const;

    std::shared_ptr<platform::ScreenCaptureAccess> access_;
};

} // namespace brivane::app
