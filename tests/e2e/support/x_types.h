#pragma once

// Xlib's own headers define macros such as None, Bool, Status, KeyPress and
// FocusIn that break Qt headers included after them. The public headers of
// this library therefore name the few Xlib types they need through
// declarations that are identical to Xlib's, so a test can include Qt, this
// library and (last, if it wants) <X11/Xlib.h> in one translation unit.

struct _XDisplay;

namespace e2e {

using Display = ::_XDisplay;   // Xlib: typedef struct _XDisplay Display
using Window = unsigned long;  // Xlib: typedef XID Window
using KeySym = unsigned long;  // Xlib: typedef XID KeySym

}  // namespace e2e
