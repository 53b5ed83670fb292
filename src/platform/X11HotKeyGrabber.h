#pragma once

#include "platform/HotKeyStatus.h"
#include "platform/X11KeyChord.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>

struct xcb_connection_t;
struct _XDisplay;

namespace brivane::platform {

// Passive key grabs on the X11 root window over the application's own X connection, and the
// native event filter that turns a grabbed key's release into `released(name)` on the main thread.
// Without an X11 connection (offscreen, Wayland) it is unavailable and grabs nothing.
class X11HotKeyGrabber final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    explicit X11HotKeyGrabber(QObject* parent = nullptr);
    ~X11HotKeyGrabber() override;

    bool available() const noexcept { return connection_ != nullptr; }
    // Why it is unavailable, for the log ("Qt platform offscreen").
    QString unavailableReason() const;

    // Grabs the chord in its four CapsLock/NumLock variants for `name`, replacing an earlier grab
    // of that name. On failure nothing of the chord stays grabbed.
    HotKeyStatus grab(const QString& name, const X11KeyChord& chord);
    void ungrab(const QString& name);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  signals:
    void released(const QString& name);

  private:
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
    };

    void ungrabVariants(const Grab& grab, int count);

    xcb_connection_t* connection_ = nullptr;
    _XDisplay* display_ = nullptr;
    std::uint32_t root_ = 0;
    QHash<QString, Grab> grabs_;
    QSet<QString> pressed_; // names whose press came and whose release is awaited
};

} // namespace brivane::platform
