/*
 * Reads the program's picture back as a Field and waits for its first frame. Each pixel of the
 * field_size square at field_origin is mapped by exact colour to a cell state.
 */
#include "screen_field.h"

namespace glutheide_e2e {

std::unique_ptr<Field> field_on_screen(e2e::Display* display) {
    const e2e::Screenshot shot = e2e::grab_screen(
        display, e2e::Rectangle{field_origin, field_origin, field_size, field_size});
    auto field = std::make_unique<Field>();
    for (int i = 0; i < field_size; ++i) {
        for (int j = 0; j < field_size; ++j) {
            // The first index is x, so field[i][j] is column i, row j.
            switch (shot.pixel(i, j)) {
                case empty_rgb:
                    (*field)[i][j] = cell::empty;
                    break;
                case tree_rgb:
                    (*field)[i][j] = cell::tree;
                    break;
                case burning_rgb:
                    (*field)[i][j] = cell::burning;
                    break;
                // Any blended or foreign colour becomes -1, so the field then equals no field of
                // the three states.
                default:
                    (*field)[i][j] = -1;
            }
        }
    }
    return field;
}

bool wait_for_first_frame(e2e::Display* display, std::chrono::milliseconds timeout,
                          std::chrono::milliseconds poll_interval) {
    return e2e::wait_until(
        [&] {
            // The corner (0, 0) lies outside the field, which starts at 15.
            return e2e::grab_screen(display, e2e::Rectangle{0, 0, 1, 1}).pixel(0, 0) ==
                   background_rgb;
        },
        timeout, poll_interval);
}

}  // namespace glutheide_e2e
