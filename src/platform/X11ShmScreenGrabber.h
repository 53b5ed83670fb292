#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>

struct xcb_connection_t;
class QScreen;

namespace brivane::platform {

// Reads the X server's screen through a shared-memory segment (MIT-SHM), several times faster
// than a plain image request at high resolutions: the pixels do not travel through the socket.
// One segment is kept and reused; each grab copies out of it. Only for the usual case of a local
// X server with 32-bit true-colour pixels and no interface scaling; otherwise it answers nothing
// and the caller takes the portable way.
class X11ShmScreenGrabber {
  public:
    X11ShmScreenGrabber();
    ~X11ShmScreenGrabber();
    X11ShmScreenGrabber(const X11ShmScreenGrabber&) = delete;
    X11ShmScreenGrabber& operator=(const X11ShmScreenGrabber&) = delete;

    // Shared memory can be used on this display.
    bool available() const noexcept { return available_; }

    // The screen's whole picture, or nothing when this way cannot give it.
    std::optional<QImage> grab(const QScreen* screen);

  private:
    bool ensureSegment(std::size_t bytes);
    void releaseSegment();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    bool available_ = false;
    std::uint32_t segment_ = 0; // the server's name of the attached segment; 0: none
    void* memory_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace brivane::platform
