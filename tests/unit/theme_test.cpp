#include "app/theme.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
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

// A theme directory whose theme.css is there but is no file to read as a
// style sheet: it does not count, and the next theme is chosen.
struct UnusableThemeFileCase {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes the Aero theme.css
};

class UnusableThemeFile : public ::testing::TestWithParam<UnusableThemeFileCase> {};

TEST_P(UnusableThemeFile, DoesNotCountAndTheNextThemeIsChosen) {
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    fs::create_directories(base / "Resources/GUIThemeAero");
    fs::create_directories(base / "Resources/GUIThemeBasic");
    std::ofstream(base / "Resources/GUIThemeBasic/theme.css") << "\n";
    GetParam().make(base / "Resources/GUIThemeAero/theme.css");
    EXPECT_EQ(choose_theme(base), "Resources/GUIThemeBasic");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableThemeFile,
    ::testing::Values(
        UnusableThemeFileCase{"Directory",
                              [](const fs::path& file) { fs::create_directory(file); }},
        // Opening a FIFO for reading would wait for a writer for ever.
        UnusableThemeFileCase{
            "Fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
        UnusableThemeFileCase{"DanglingSymlink",
                              [](const fs::path& file) {
                                  fs::create_symlink(file.parent_path() / "gone.css", file);
                              }},
        UnusableThemeFileCase{"DeviceThatNeverEnds",
                              [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A theme directory with a theme.css of the given contents.
class ThemeFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        fs::create_directories(base() / "Resources/GUIThemeAero");
    }
    fs::path base() const { return root.path().toStdString(); }
    fs::path file() const { return base() / "Resources/GUIThemeAero/theme.css"; }
    void write(const std::string& contents) const {
        std::ofstream(file(), std::ios::binary) << contents;
    }
    QString load() const { return load_theme("Resources/GUIThemeAero", base()); }

    // The message load() fails with; empty when it loads.
    std::string load_error() const {
        try {
            load();
        } catch (const Exception& error) {
            return error.message();
        }
        return {};
    }

    QTemporaryDir root;
};

TEST_F(ThemeFile, NotTextAtAllStillLoads) {
    std::string bytes(64 * 1024, '\0');
    std::mt19937 chance(7);
    for (std::size_t n = bytes.size() / 2; n < bytes.size(); ++n) {
        bytes[n] = static_cast<char>(chance());
    }
    write(bytes);
    EXPECT_EQ(load().size(), QString::fromUtf8(QByteArray::fromStdString(bytes)).size())
        << "NUL bytes and broken UTF-8 are read as what they are, not as an end";
}

TEST_F(ThemeFile, AnEmptyThemeLoadsAsAnEmptyStyleSheet) {
    write("");
    EXPECT_TRUE(load().isEmpty());
}

// A style sheet is a few kilobytes. Qt takes seconds and hundreds of
// megabytes for one of tens of megabytes, so a larger theme is refused
// whole, with its size limit in the report, before it is read.
struct SizeCase {
    const char* name;
    std::uintmax_t size;
    bool loads;
};

class ThemeSize : public ThemeFile, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ThemeSize, OnlyAStyleSheetUpToTheLimitLoads) {
    write("");
    // Sparse: the file takes no room on the disk, however large it claims to be.
    fs::resize_file(file(), GetParam().size);
    const std::string error = load_error();
    if (GetParam().loads) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(static_cast<std::uintmax_t>(load().size()), GetParam().size);
    } else {
        EXPECT_EQ(error, "The theme " + file().string() + " is too large: more than " +
                             std::to_string(max_theme_bytes) + " bytes");
    }
}

constexpr std::uintmax_t gibibyte = std::uintmax_t{1} << 30;

INSTANTIATE_TEST_SUITE_P(Sizes, ThemeSize,
                         ::testing::Values(SizeCase{"AtTheLimit", max_theme_bytes, true},
                                           SizeCase{"OneByteMore", max_theme_bytes + 1, false},
                                           SizeCase{"TensOfMegabytes", 48 * 1024 * 1024, false},
                                           // More than the machine's memory: reading it whole
                                           // cannot even be tried.
                                           SizeCase{"SixtyFourGibibytes", 64 * gibibyte, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThemeFile, AReadThatFailsIsReportedNotTakenForAnEmptyTheme) {
    // A regular file whose every read fails: this process's own memory at
    // address 0, which is never mapped (EIO).
    fs::create_symlink("/proc/self/mem", file());
    ASSERT_TRUE(fs::is_regular_file(file())) << "it counts as a theme";
    EXPECT_EQ(load_error(), "Cannot read the theme " + file().string() + ": Input/output error");
}

TEST(ShippedThemes, BothThemesArePresent) {
    const fs::path source = GLUTHEIDE_SOURCE_DIR;
    EXPECT_EQ(choose_theme(source), "Resources/GUIThemeAero");
    fs::path basic = source / "Resources/GUIThemeBasic/theme.css";
    EXPECT_TRUE(fs::is_regular_file(basic));
    EXPECT_FALSE(load_theme("Resources/GUIThemeBasic", source).isEmpty());
}

}  // namespace
