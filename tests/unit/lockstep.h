#pragma once

#include "plain_forest.h"
#include "simulation/options.h"

#include <QPoint>

// The program and the plain rule driven alike: a fire the user sets at a
// window pixel goes to both, and both then compute their next generation.
inline void ignite_both(Options& options, PlainForest& plain, const QPoint& at) {
    options.on_mouse_down(at);
    plain.ignite(at.x(), at.y());
}

inline void step_both(Options& options, PlainForest& plain) {
    options.step();
    plain.step();
}
