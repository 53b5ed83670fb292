/*
 * Grabs global shortcuts on the X11 root window and reports when each one is released. The
 * constructor takes the application's X connection and root window and installs itself as a native
 * event filter. grab() records a name with its key code and modifiers and grabs all four lock
 * variants, and ungrab() removes them. nativeEventFilter() marks a matching press in pressed_ and,
 * on the matching release, queues released(name). Without a QGuiApplication on X11 the connection
 * stays null and grab() returns unavailable.
 */
#include "platform/X11HotKeyGrabber.h"

#include "platform/X11KeyMapping.h"

#include "brivane/logger/Log.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

// Xlib last: its macros (None, Bool, Status...) clash with Qt names.
#include <X11/Xlib.h>

#include <cstdlib>

namespace brivane::platform {

X11HotKeyGrabber::X11HotKeyGrabber(QObject* parent) : QObject(parent) {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui == nullptr) {
        return;
    }
    auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr || x11->display() == nullptr) {
        return;
    }
    connection_ = x11->connection();
    display_ = x11->display();
    root_ = static_cast<std::uint32_t>(XDefaultRootWindow(display_));
    // The filter is installed only when a connection exists, so the destructor removes it under
    // the same available() test.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeyGrabber::~X11HotKeyGrabber() {
    if (!available()) {
        return;
    }
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    // The keys are copied first because ungrab erases from grabs_ while this loop runs.
    const auto names = grabs_.keys();
    for (const QString& name : names) {
        ungrab(name);
    }
}

QString X11HotKeyGrabber::unavailableReason() const {
    if (available()) {
        return {};
    }
    const QString platform = QGuiApplication::platformName();
    return platform.isEmpty() ? QStringLiteral("no graphical application")
                              : QStringLiteral("no X11 display (Qt platform %1)").arg(platform);
}

HotKeyStatus X11HotKeyGrabber::grab(const QString& name, const X11KeyChord& chord) {
    // Released first, so regrabbing a name never leaves its previous chord grabbed.
    ungrab(name);
    if (!available()) {
        return HotKeyStatus::unavailable;
    }
    // A key symbol with no key on the current keyboard map gives key code 0.
    const KeyCode keycode = XKeysymToKeycode(display_, chord.keysym);
    if (keycode == 0) {
        return HotKeyStatus::unsupportedKey;
    }

    const Grab grabbed{static_cast<std::uint8_t>(keycode),
                       X11KeyMapping::significantModifiers(chord.modifiers)};
    // Each variant is checked synchronously. On an error the i variants already grabbed are
    // ungrabbed, so a failure at the third leaves none of the first two. XCB_ACCESS means another
    // client holds the chord.
    const auto variants = X11KeyMapping::lockVariants(grabbed.modifiers);
    for (int i = 0; i < static_cast<int>(variants.size()); ++i) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection_, 1, root_, variants[static_cast<std::size_t>(i)],
                                 grabbed.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            const bool taken = error->error_code == XCB_ACCESS;
            std::free(error);
            ungrabVariants(grabbed, i);
            return taken ? HotKeyStatus::taken : HotKeyStatus::failed;
        }
    }
    xcb_flush(connection_);
    grabs_.insert(name, grabbed);
    return HotKeyStatus::active;
}

void X11HotKeyGrabber::ungrab(const QString& name) {
    pressed_.remove(name);
    const auto it = grabs_.constFind(name);
    if (it == grabs_.constEnd()) {
        return;
    }
    const Grab grabbed = *it;
    grabs_.erase(it);
    // Another name may share the chord (the same client's grab is one grab): keep it then.
    for (const Grab& other : std::as_const(grabs_)) {
        if (other.keycode == grabbed.keycode && other.modifiers == grabbed.modifiers) {
            return;
        }
    }
    // All four variants are released, since grab made all four.
    ungrabVariants(grabbed, 4);
    xcb_flush(connection_);
}

void X11HotKeyGrabber::ungrabVariants(const Grab& grabbed, int count) {
    const auto variants = X11KeyMapping::lockVariants(grabbed.modifiers);
    for (int i = 0; i < count && i < static_cast<int>(variants.size()); ++i) {
        xcb_ungrab_key(connection_, grabbed.keycode, root_, variants[static_cast<std::size_t>(i)]);
    }
}

bool X11HotKeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (grabs_.isEmpty() || eventType != "xcb_generic_event_t" || message == nullptr) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client; masking it treats them like server events.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
        return false;
    }
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);

    if (type == XCB_KEY_PRESS) {
        // Passive grabs deliver to the root window; a press for another window is left to Qt.
        if (key->event != root_) {
            return false;
        }
        const std::uint16_t modifiers = X11KeyMapping::significantModifiers(key->state);
        for (auto it = grabs_.cbegin(); it != grabs_.cend(); ++it) {
            if (it->keycode == key->detail && it->modifiers == modifiers) {
                // Returning true consumes the press, so Qt does not process it further.
                pressed_.insert(it.key());
                return true;
            }
        }
        return false;
    }

    // On release the modifiers may already be up: match the key code of a pending press.
    bool handled = false;
    for (auto it = grabs_.cbegin(); it != grabs_.cend(); ++it) {
        // QSet::remove returns true only if a press is pending, so a release fires once per press;
        // names sharing the chord all fire.
        if (it->keycode == key->detail && pressed_.remove(it.key())) {
            const QString name = it.key();
            // Handlers open and close windows: run them from the event loop, not inside the filter.
            QMetaObject::invokeMethod(
                this, [this, name] { emit released(name); }, Qt::QueuedConnection);
            handled = true;
        }
    }
    return handled;
}

} // namespace brivane::platform
