#pragma once

#include "screen_field.h"

#include <memory>

namespace glutheide_e2e {

// Where a logical pixel edge of the program's window lies on a screen that
// Qt scales by `ratio` (QT_SCALE_FACTOR): the edge times the ratio,
// rounded, halves away from zero, as Qt's raster engine rounds an aliased
// fill's edges. The window covers the screen from its origin.
int device_edge(int logical, double ratio);

// The field as such a screen shows it: cell [i][j] covers the device pixels
// from device_edge(15 + i) up to device_edge(16 + i) across, and the same
// down. It reads as the cell state whose colour all of them show, or as -1
// when they show another colour or more than one.
std::unique_ptr<Field> field_on_scaled_screen(e2e::Display* display, double ratio);

}  // namespace glutheide_e2e
