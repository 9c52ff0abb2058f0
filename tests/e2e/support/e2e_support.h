#pragma once

// Everything an end-to-end test needs to drive the real program: a private
// X server, the program's process, real input, and screenshots. Includes no
// X11 or Qt header, so it combines with Qt headers in any order.

#include "support/program_launch.h"
#include "support/program_run.h"
#include "support/rectangle.h"
#include "support/screen_grab.h"
#include "support/screenshot.h"
#include "support/virtual_screen.h"
#include "support/wait_until.h"
#include "support/x_input.h"
#include "support/x_types.h"
#include "support/x_windows.h"
