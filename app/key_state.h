#pragma once

#include <QtGlobal>

// Whether the window system still holds the key with this native scan code
// (an X keycode) down. False where it cannot be asked (another platform
// than X11), so a caller then goes by the events alone.
bool is_key_held(quint32 native_scan_code);
