/*
 * Reads the simulation field back from a screenshot of a screen scaled by a device pixel ratio.
 * Each cell's block of device pixels becomes one cell state. Neighbouring blocks share edges
 * computed by device_edge, so they neither gap nor overlap. A block that is not uniformly one cell
 * colour reads as -1.
 */
#include "device_field.h"

#include <cmath>
#include <cstdint>

namespace glutheide_e2e {
namespace {

CellState state_of(std::uint32_t rgb) {
    switch (rgb) {
        case empty_rgb:
            return cell::empty;
        case tree_rgb:
            return cell::tree;
        case burning_rgb:
            return cell::burning;
        default:
            return -1;
    }
}

}  // namespace

int device_edge(int logical, double ratio) {
    return static_cast<int>(std::round(logical * ratio));
}

std::unique_ptr<Field> field_on_scaled_screen(e2e::Display* display, double ratio) {
    const int first = device_edge(field_origin, ratio);
    const int end = device_edge(field_origin + field_size, ratio);
    const e2e::Screenshot shot =
        e2e::grab_screen(display, e2e::Rectangle{first, first, end - first, end - first});
    auto field = std::make_unique<Field>();
    for (int i = 0; i < field_size; ++i) {
        // Offsets are relative to the shot, which starts at device pixel first. At ratio 1.5,
        // first is round(22.5) = 23, so cell 0 spans 23 - 23 = 0 up to round(24) - 23 = 1, while
        // cell 1 spans 1 up to round(25.5) - 23 = 3.
        const int left = device_edge(field_origin + i, ratio) - first;
        const int right = device_edge(field_origin + i + 1, ratio) - first;
        for (int j = 0; j < field_size; ++j) {
            const int top = device_edge(field_origin + j, ratio) - first;
            const int bottom = device_edge(field_origin + j + 1, ratio) - first;
            const std::uint32_t colour = shot.pixel(left, top);
            bool uniform = true;
            for (int y = top; y < bottom && uniform; ++y) {
                for (int x = left; x < right && uniform; ++x) {
                    uniform = shot.pixel(x, y) == colour;
                }
            }
            (*field)[i][j] = uniform ? state_of(colour) : -1;
        }
    }
    return field;
}

}  // namespace glutheide_e2e
