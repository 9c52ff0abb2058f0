/*
 * Asks the X server, through Qt's XCB connection, for its key map and reads the bit for the given
 * keycode; each call waits for the server's reply.
 */
#include "app/key_state.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// The core protocol's key map holds one bit for each of 256 keycodes.
constexpr quint32 keycode_count = 256;
constexpr quint32 bits_per_byte = 8;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

}  // namespace

bool is_key_held(quint32 native_scan_code) {
    const auto* x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    // Keycode 0, any code past the map's 256 bits and any platform other than X11 all give false.
    if (x11 == nullptr || native_scan_code == 0 || native_scan_code >= keycode_count) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    const std::unique_ptr<xcb_query_keymap_reply_t, FreeReply> keys(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    if (keys == nullptr) {
        return false;
    }
    // For example, keycode 38 is bit 6 (38 % 8) of byte 4 (38 / 8).
    const auto byte = keys->keys[native_scan_code / bits_per_byte];
    return ((byte >> (native_scan_code % bits_per_byte)) & 1U) != 0;
}
