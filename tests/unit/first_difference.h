#pragma once

#include "simulation/field.h"

#include <cstddef>
#include <sstream>
#include <string>

// Where two fields first differ, or "" when they are equal: printing the
// fields themselves would bury the cell that matters.
inline std::string first_difference(const Field& actual, const Field& expected) {
    for (std::size_t i = 0; i < actual.size(); ++i) {
        for (std::size_t j = 0; j < actual[i].size(); ++j) {
            if (actual[i][j] != expected[i][j]) {
                std::ostringstream where;
                where << "[" << i << "][" << j << "] is " << actual[i][j] << ", not "
                      << expected[i][j];
                return where.str();
            }
        }
    }
    return "";
}
