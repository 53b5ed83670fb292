/*
 * Captures a whole screen through an MIT-SHM segment that the X server writes pixels into
 * directly. The constructor takes Qt's xcb connection and checks that the server answers the
 * shared-memory extension. It also checks that the root window's pixels are 32-bit,
 * least-significant-byte first, 0xRRGGBB true colour, and only then sets available_. Each grab
 * sizes the one segment to the screen, asks the server to put the root window's area into it, and
 * copies the pixels into a fresh QImage. A failed attach turns the grabber off for good, so later
 * grabs return nothing at once.
 */
#include "platform/X11ShmScreenGrabber.h"

#include "brivane/logger/Log.h"

#include <QGuiApplication>
#include <QScreen>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace brivane::platform {

namespace {

// The root visual's pixels are what QImage::Format_RGB32 expects: 32 bits, 0x00RRGGBB.
bool rootIsRgb32(xcb_connection_t* connection, const xcb_screen_t* screen) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    bool formatOk = false;
    // The pixmap format is looked up for the root's depth. If several formats list that depth, the
    // last one decides.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
        if (it.data->depth == screen->root_depth) {
            formatOk = it.data->bits_per_pixel == 32;
        }
    }
    // With most-significant-byte-first order, a 0x00RRGGBB pixel would sit reversed in memory, and
    // the copy in grab would read wrong colours.
    if (!formatOk || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        return false;
    }
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem > 0; xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0;
             xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == screen->root_visual) {
                return visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       visual.data->red_mask == 0xff0000 && visual.data->green_mask == 0x00ff00 &&
                       visual.data->blue_mask == 0x0000ff;
            }
        }
    }
    return false;
}

} // namespace

X11ShmScreenGrabber::X11ShmScreenGrabber() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui == nullptr) {
        return;
    }
    auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    connection_ = x11->connection();
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr);
    if (version == nullptr) {
        return;
    }
    std::free(version);
    // This is the setup's first screen. grab reads each QScreen's geometry as an area of this root
    // window.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (screen == nullptr || !rootIsRgb32(connection_, screen)) {
        return;
    }
    root_ = screen->root;
    available_ = true;
}

X11ShmScreenGrabber::~X11ShmScreenGrabber() {
    releaseSegment();
}

bool X11ShmScreenGrabber::ensureSegment(std::size_t bytes) {
    // A segment at least as large is reused, so size_ is the segment's capacity rather than the
    // last grab's size.
    if (segment_ != 0 && size_ >= bytes) {
        return true;
    }
    releaseSegment();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        return false;
    }
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    const std::uint32_t segment = xcb_generate_id(connection_);
    // The checked attach waits for the server's answer, so a failure shows up here instead of at
    // the first image request.
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_shm_attach_checked(connection_, segment, static_cast<std::uint32_t>(id), 0));
    // Marked for removal now: it goes away once both sides have let go of it, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr) {
        // A server on another machine cannot see our memory.
        std::free(error);
        shmdt(memory);
        available_ = false;
        logger::log("Shared-memory screen grabs are off: the X server could not attach the segment",
                    logger::Level::info);
        return false;
    }
    // The fields are set only after a successful attach, so releaseSegment never detaches a
    // segment the server does not know.
    segment_ = segment;
    memory_ = memory;
    size_ = bytes;
    return true;
}

void X11ShmScreenGrabber::releaseSegment() {
    if (segment_ != 0 && connection_ != nullptr) {
        // Flushed so that the detach request is sent before shmdt unmaps our side, including when
        // called from the destructor.
        xcb_shm_detach(connection_, segment_);
        xcb_flush(connection_);
    }
    if (memory_ != nullptr) {
        shmdt(memory_);
    }
    segment_ = 0;
    memory_ = nullptr;
    size_ = 0;
}

std::optional<QImage> X11ShmScreenGrabber::grab(const QScreen* screen) {
    // With interface scaling the screen's native pixels are not its geometry: take the portable way.
    if (!available_ || screen == nullptr || screen->devicePixelRatio() != 1.0) {
        return std::nullopt;
    }
    const QRect area = screen->geometry();
    // Screens placed left of or above the root's origin are left to the portable way.
    if (area.isEmpty() || area.left() < 0 || area.top() < 0) {
        return std::nullopt;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height()) * 4;
    if (!ensureSegment(bytes)) {
        return std::nullopt;
    }
    xcb_generic_error_t* error = nullptr;
    xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
        connection_,
        xcb_shm_get_image(connection_, root_, static_cast<std::int16_t>(area.left()),
                          static_cast<std::int16_t>(area.top()), static_cast<std::uint16_t>(area.width()),
                          static_cast<std::uint16_t>(area.height()), ~0U, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_,
                          0),
        &error);
    if (reply == nullptr) {
        std::free(error);
        return std::nullopt;
    }
    // The reply carries only metadata; the pixels are already in memory_.
    std::free(reply);
    QImage image(area.size(), QImage::Format_RGB32);
    if (image.isNull()) {
        return std::nullopt;
    }
    // The segment is reused by the next grab, so the picture gets pixels of its own; the server
    // leaves the unused top byte undefined, and the image format wants it opaque.
    const auto* source = static_cast<const std::uint32_t*>(memory_);
    const auto width = static_cast<std::size_t>(area.width());
    for (int y = 0; y < area.height(); ++y) {
        const std::uint32_t* from = source + width * static_cast<std::size_t>(y);
        auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (std::size_t x = 0; x < width; ++x) {
            // For example, a server pixel 0x7f336699 becomes 0xff336699.
            to[x] = from[x] | 0xff000000U;
        }
    }
    return image;
}

} // namespace brivane::platform
