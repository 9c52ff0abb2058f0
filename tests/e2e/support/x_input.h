#pragma once

#include <string>

#include "support/x_types.h"

namespace e2e {

// Real input through the XTEST extension: the server generates the events as
// if a device produced them, so the program under test sees exactly what a
// user's mouse and keyboard would give it (focus, grabs, propagation
// included). Every call waits until the server has processed the event.
//
// Without a window manager the keyboard focus follows the pointer (focus is
// PointerRoot), so move the pointer into a window before typing into it.
// Two clicks within the toolkit's double-click interval are a double click.

inline constexpr unsigned int left_button = 1;
// Qt turns presses of these into wheel steps.
inline constexpr unsigned int wheel_up_button = 4;
inline constexpr unsigned int wheel_down_button = 5;

void move_pointer(Display* display, int x, int y);
void press_button(Display* display, unsigned int button);
void release_button(Display* display, unsigned int button);
// Moves to (x, y) in root coordinates, then presses and releases.
void click(Display* display, int x, int y, unsigned int button = left_button);

// Keys are given as keysyms and sent as the key that carries them. Modifiers
// are not added: for 'A' or '+' press the shift key around the tap yourself.
// Throw std::invalid_argument if no key on the server's keyboard has the keysym.
void press_key(Display* display, KeySym key);
void release_key(Display* display, KeySym key);
void tap_key(Display* display, KeySym key);

// Delivers a KeyRelease of the key to the window alone, with SendEvent: the
// server's own record of the key (down or up) stays as it is. This is what
// a client sees of a key that the server repeats while it is held (a release
// whose paired press has not been read yet). Returns false if the server
// rejected the request.
bool deliver_key_release(Display* display, Window window, KeySym key);

// "Escape", "a", "F1", "space", "Return"... as in <X11/keysymdef.h>
// without the XK_ prefix, so tests need no X headers. Throws
// std::invalid_argument for an unknown name.
KeySym keysym_from_name(const std::string& name);

}  // namespace e2e
