#include "app/application.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The unit tests drive the program's real classes under Qt's offscreen
// platform, inside the program's own Application.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    Application application(argc, argv);
    return RUN_ALL_TESTS();
}
