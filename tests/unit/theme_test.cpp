#include "app/theme.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ThemeCase {
    const char* name;
    std::vector<std::string> directories;  // made below Resources/
    std::vector<std::string> theme_files;  // theme.css made in these
    const char* expected;                  // nullptr: "No themes found"
};

class ThemeChoice : public ::testing::TestWithParam<ThemeCase> {
protected:
    QTemporaryDir root;
    fs::path base() const { return root.path().toStdString(); }
};

TEST_P(ThemeChoice, PicksTheFirstDirectoryThatHoldsAThemeFile) {
    const ThemeCase& c = GetParam();
    ASSERT_TRUE(root.isValid());
    for (const std::string& directory : c.directories) {
        fs::create_directories(base() / "Resources" / directory);
    }
    for (const std::string& directory : c.theme_files) {
        std::ofstream(base() / "Resources" / directory / "theme.css") << "QLabel { }\n";
    }

    if (c.expected != nullptr) {
        EXPECT_EQ(choose_theme(base()), c.expected);
    } else {
        try {
            choose_theme(base());
            FAIL() << "no theme was expected";
        } catch (const Exception& error) {
            EXPECT_EQ(error.message(), "No themes found");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeChoice,
    ::testing::Values(
        ThemeCase{"BothPresent",
                  {"GUIThemeAero", "GUIThemeBasic"},
                  {"GUIThemeAero", "GUIThemeBasic"},
                  "Resources/GUIThemeAero"},
        ThemeCase{"OnlyBasic", {"GUIThemeBasic"}, {"GUIThemeBasic"}, "Resources/GUIThemeBasic"},
        ThemeCase{"AeroWithoutThemeFile",
                  {"GUIThemeAero", "GUIThemeBasic"},
                  {"GUIThemeBasic"},
                  "Resources/GUIThemeBasic"},
        ThemeCase{"OnlyAero", {"GUIThemeAero"}, {"GUIThemeAero"}, "Resources/GUIThemeAero"},
        ThemeCase{"EmptyDirectories", {"GUIThemeAero", "GUIThemeBasic"}, {}, nullptr},
        ThemeCase{"NoResources", {}, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThemeChoice, ThemeFileThatIsADirectoryDoesNotCount) {
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    fs::create_directories(base / "Resources/GUIThemeAero/theme.css");
    fs::create_directories(base / "Resources/GUIThemeBasic");
    std::ofstream(base / "Resources/GUIThemeBasic/theme.css") << "\n";
    EXPECT_EQ(choose_theme(base), "Resources/GUIThemeBasic");
}

TEST(ThemeLoading, ReadsTheStyleSheetOfTheChosenTheme) {
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    fs::create_directories(base / "Resources/GUIThemeBasic");
    std::ofstream(base / "Resources/GUIThemeBasic/theme.css") << "QLabel { color: red; }\n";
    EXPECT_EQ(load_theme("Resources/GUIThemeBasic", base), "QLabel { color: red; }\n");
}

TEST(ThemeLoading, UnreadableThemeIsReportedWithItsPath) {
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    try {
        load_theme("Resources/GUIThemeBasic", base);
        FAIL() << "a missing style sheet must not load";
    } catch (const Exception& error) {
        EXPECT_NE(error.message().find("Resources/GUIThemeBasic/theme.css"), std::string::npos)
            << error.message();
    }
}

TEST(ShippedThemes, BothThemesArePresent) {
    const fs::path source = GLUTHEIDE_SOURCE_DIR;
    EXPECT_EQ(choose_theme(source), "Resources/GUIThemeAero");
    fs::path basic = source / "Resources/GUIThemeBasic/theme.css";
    EXPECT_TRUE(fs::is_regular_file(basic));
    EXPECT_FALSE(load_theme("Resources/GUIThemeBasic", source).isEmpty());
}

}  // namespace
