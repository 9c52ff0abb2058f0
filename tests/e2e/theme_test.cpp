#include "app/theme.h"
#include "program_fixture.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace glutheide_e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* preferred_style_sheet = "Resources/GUIThemeAero/theme.css";

std::string contents_of(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void write_file(const fs::path& file, const std::string& contents) {
    std::ofstream(file, std::ios::binary) << contents;
}

// The program run from a folder of its own, with a copy of the shipped
// themes in it whose preferred style sheet a test replaces.
class ThemeFileTest : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        fs::copy(fs::path(GLUTHEIDE_SOURCE_DIR) / "Resources", base() / "Resources",
                 fs::copy_options::recursive);
        shipped_style_sheet = contents_of(style_sheet());
        fs::remove(style_sheet());
    }

    fs::path base() const { return folder.path().toStdString(); }
    fs::path style_sheet() const { return base() / preferred_style_sheet; }
    e2e::ProgramLaunch here() const { return {.working_directory = base().string()}; }

    QTemporaryDir folder;
    std::string shipped_style_sheet;
};

// Makes the preferred theme's theme.css; gets the shipped one's contents.
using MakeStyleSheet = std::function<void(const fs::path& file, const std::string& shipped)>;

std::string random_bytes(std::size_t count) {
    std::mt19937 chance(1);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(chance());
    }
    return bytes;
}

std::string repeated_to(const std::string& text, std::size_t size) {
    std::string result;
    while (result.size() + text.size() <= size) {
        result += text;
    }
    return result;
}

constexpr auto theme_limit = static_cast<std::size_t>(max_theme_bytes);

// What the program can use, it starts with: it shows and steps the field,
// and the release of Escape ends it normally.
struct UsableCase {
    const char* name;
    MakeStyleSheet make;
};

class UsableStyleSheet : public ThemeFileTest, public ::testing::WithParamInterface<UsableCase> {};

TEST_P(UsableStyleSheet, TheProgramStartsDrawsAndEndsNormally) {
    GetParam().make(style_sheet(), shipped_style_sheet);
    start_and_wait_for_window(here());
    EXPECT_TRUE(field_keeps_changing(display())) << program_output();
    quit_with_escape();
    EXPECT_EQ(program->standard_output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsableStyleSheet,
    ::testing::Values(
        UsableCase{"Empty", [](const fs::path& file, const std::string&) { write_file(file, ""); }},
        // Qt reads NUL bytes as blanks.
        UsableCase{"NulBytesUpToTheLimit",
                   [](const fs::path& file, const std::string&) {
                       write_file(file, std::string(theme_limit, '\0'));
                   }},
        UsableCase{"RulesUpToTheLimit",
                   [](const fs::path& file, const std::string& shipped) {
                       write_file(file, repeated_to(shipped, theme_limit));
                   }},
        // Not a file: the other theme's style sheet is used.
        UsableCase{"ADirectory",
                   [](const fs::path& file, const std::string&) { fs::create_directory(file); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Two lines of sizes made the window and the frame's image 20000 pixels
// square: 3 GiB. The program keeps its own geometry, so they cost nothing.
TEST_F(ThemeFileTest, SizesInAStyleSheetTakeNoMemory) {
    const auto peak_memory_kib = [this](const std::string& sheet) {
        write_file(style_sheet(), sheet);
        start_and_wait_for_window(here());
        EXPECT_TRUE(field_keeps_changing(display())) << program_output();
        const long peak = program->peak_resident_kib();
        quit_with_escape();
        return peak;
    };
    constexpr long allowance_kib = 64 * 1024;
    const long shipped = peak_memory_kib(shipped_style_sheet);
    EXPECT_LT(peak_memory_kib("QWidget { min-width: 20000px; min-height: 20000px; }\n"),
              shipped + allowance_kib);
}

// What the program cannot use, it reports, and ends with 255.
struct UnusableCase {
    const char* name;
    MakeStyleSheet make;
    std::string report;
};

class UnusableStyleSheet : public ThemeFileTest,
                           public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableStyleSheet, TheProgramReportsItAndEndsWith255) {
    GetParam().make(style_sheet(), shipped_style_sheet);
    start(here());
    EXPECT_EQ(program->wait_for_exit(20s), 255) << program_output();
    expect_report(program->standard_output(), GetParam().report + "\n    at ");
}

const std::string style_sheet_name = preferred_style_sheet;

// One case for each way a theme can fail, as the program reports it; the
// loader's every answer is tested on its own (tests/unit/theme_test.cpp).
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableStyleSheet,
    ::testing::Values(
        UnusableCase{"TensOfMegabytesOfRules",
                     [](const fs::path& file, const std::string& shipped) {
                         write_file(file, repeated_to(shipped, 48 * 1024 * 1024));
                     },
                     "The theme " + style_sheet_name + " is too large: more than " +
                         std::to_string(max_theme_bytes) + " bytes"},
        UnusableCase{"RandomBytesUpToTheLimit",
                     [](const fs::path& file, const std::string&) {
                         write_file(file, random_bytes(theme_limit));
                     },
                     "The theme " + style_sheet_name + " is not UTF-8 text"},
        // Qt would drop it and show its own look.
        UnusableCase{"UnclosedBracketsAndFunctions",
                     [](const fs::path& file, const std::string&) {
                         write_file(file, "QSlider::handle { background: url(" +
                                              repeated_to("{[(qlineargradient(", theme_limit / 2));
                     },
                     "Qt cannot parse the theme " + style_sheet_name + ": it stops at line 1"},
        // Qt would make both probabilities NaN.
        UnusableCase{"APropertyAssignment",
                     [](const fs::path& file, const std::string& shipped) {
                         write_file(file, shipped + "QSlider { qproperty-maximum: 1; }\n");
                     },
                     "The theme " + style_sheet_name +
                         " sets the property qproperty-maximum: a theme may change the look "
                         "only"},
        // Qt would wait in open() for a writer, before the first frame.
        UnusableCase{"AFifoNamedInUrl",
                     [](const fs::path& file, const std::string& shipped) {
                         const fs::path fifo =
                             file.parent_path().parent_path().parent_path() / "fifo";
                         ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
                         write_file(file, shipped + "QLabel { background-image: url(fifo); }\n");
                     },
                     "Cannot read fifo, which the theme " + style_sheet_name +
                         " names: not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr uid_t unprivileged_user = 65534;  // nobody
constexpr gid_t unprivileged_group = 65534;

TEST_F(ThemeFileTest, AStyleSheetTheUserMayNotReadIsReported) {
    write_file(style_sheet(), shipped_style_sheet);
    fs::permissions(style_sheet(), fs::perms::none);
    e2e::ProgramLaunch launch = here();
    if (::geteuid() == 0) {
        // Root reads a file whatever its mode says, so the program runs as
        // an ordinary user here, as it does on a desktop. That user may not
        // reach the build folder, so it gets its own copy of the program
        // (and of the sanitizer build's suppressions, which it would read).
        fs::permissions(base(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
        fs::copy_file(GLUTHEIDE_BINARY, base() / "glutheide");
        fs::copy_file(fs::path(GLUTHEIDE_SOURCE_DIR) / "tests/sanitizers/lsan.supp",
                      base() / "lsan.supp");
        const fs::path runtime = base() / "runtime";
        fs::create_directory(runtime);
        ASSERT_EQ(::chown(runtime.c_str(), unprivileged_user, unprivileged_group), 0);
        fs::permissions(runtime, fs::perms::owner_all);
        launch.program = "setpriv";
        launch.arguments = {"--reuid=" + std::to_string(unprivileged_user),
                            "--regid=" + std::to_string(unprivileged_group), "--clear-groups",
                            (base() / "glutheide").string()};
        launch.environment_overrides = {
            {"XDG_RUNTIME_DIR", runtime.string()},
            {"LSAN_OPTIONS", "suppressions=" + (base() / "lsan.supp").string()}};
    }
    start(launch);
    EXPECT_EQ(program->wait_for_exit(20s), 255) << program_output();
    expect_report(program->standard_output(), std::string("Cannot read the theme ") +
                                                  preferred_style_sheet +
                                                  ": Permission denied\n    at ");
}

// Everything that tells whether a file was written to, created or removed.
struct FileState {
    fs::file_type type = fs::file_type::none;
    mode_t mode = 0;
    std::uintmax_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    std::string contents;

    bool operator==(const FileState&) const = default;
};

std::int64_t nanoseconds(const timespec& time) {
    constexpr std::int64_t per_second = 1'000'000'000;
    return static_cast<std::int64_t>(time.tv_sec) * per_second + time.tv_nsec;
}

std::map<std::string, FileState> snapshot(const fs::path& root) {
    std::map<std::string, FileState> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        struct stat status {};
        EXPECT_EQ(::lstat(entry.path().c_str(), &status), 0) << entry.path();
        FileState state{.type = entry.symlink_status().type(),
                        .mode = status.st_mode,
                        .size = static_cast<std::uintmax_t>(status.st_size),
                        .modified_ns = nanoseconds(status.st_mtim),
                        .changed_ns = nanoseconds(status.st_ctim),
                        .contents = {}};
        if (state.type == fs::file_type::regular) {
            state.contents = contents_of(entry.path());
        }
        files.emplace(fs::relative(entry.path(), root).string(), std::move(state));
    }
    return files;
}

TEST_F(ThemeFileTest, TheThemesAndTheWorkingDirectoryAreOnlyRead) {
    write_file(style_sheet(), shipped_style_sheet);
    // As installed: nobody may write. (Root still could, so the check is
    // that nothing in the folder changed at all.)
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base())) {
        fs::permissions(entry.path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    const auto before = snapshot(base());

    start_and_wait_for_window(here());
    e2e::click(display(), 300, 300);
    e2e::click(display(), track_left_x, fire_track_y);
    e2e::click(display(), 700, 102);  // opens the neighbourhood list
    e2e::click(display(), 1500, 800);
    EXPECT_TRUE(field_keeps_changing(display()));
    quit_with_escape();

    const auto after = snapshot(base());
    EXPECT_EQ(after.size(), before.size()) << "files were made or removed";
    for (const auto& [name, state] : before) {
        const auto now = after.find(name);
        if (now == after.end()) {
            ADD_FAILURE() << name << " is gone";
        } else {
            EXPECT_TRUE(now->second == state) << name << " changed";
        }
    }
    // Lets the temporary folder be removed also by a user other than root.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base())) {
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
}

}  // namespace
}  // namespace glutheide_e2e
