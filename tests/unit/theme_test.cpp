/*
 * Tests choose_theme and load_theme against small trees built in a fresh temporary directory,
 * which each test passes in as the working folder. choose_theme returns "Resources/GUIThemeAero"
 * ahead of "Resources/GUIThemeBasic", taking the first whose theme.css is a regular file, and
 * throws Exception "No themes found" when neither has one. load_theme reads that sheet and throws
 * an Exception with a worded reason when the sheet is too large, unreadable, not a regular file,
 * not UTF-8 or not parseable by Qt, when it assigns a property, or when a file it names in url()
 * is unfit. The ThemeFile fixture and its expand() let each parameterised case state its expected
 * message with placeholders for paths known only at run time.
 */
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

// One tree to choose from. Directories and theme files are listed apart, so a directory can exist
// without its theme.css, as in AeroWithoutThemeFile and EmptyDirectories.
struct ThemeCase {
    const char* name;
    std::vector<std::string> directories;  // made below Resources/
    std::vector<std::string> theme_files;  // theme.css made in these
    const char* expected;                  // nullptr: "No themes found"
};

// Each test gets its own QTemporaryDir, which is removed with the fixture, so no case sees
// another's files.
class ThemeChoice : public ::testing::TestWithParam<ThemeCase> {
protected:
    QTemporaryDir root;
    fs::path base() const { return root.path().toStdString(); }
};

TEST_P(ThemeChoice, PicksTheFirstDirectoryThatHoldsAThemeFile) {
    const ThemeCase& c = GetParam();
    // Stops the test if the temporary directory could not be made, so no directories are made at a
    // path that does not exist.
    ASSERT_TRUE(root.isValid());
    for (const std::string& directory : c.directories) {
        fs::create_directories(base() / "Resources" / directory);
    }
    // The ofstream is a temporary: it opens, writes and closes within the statement, so each file
    // is complete before choose_theme looks at it.
    for (const std::string& directory : c.theme_files) {
        std::ofstream(base() / "Resources" / directory / "theme.css") << "QLabel { }\n";
    }

    // A null expected means neither directory holds a usable theme, so the call must throw rather
    // than return.
    if (c.expected != nullptr) {
        EXPECT_EQ(choose_theme(base()), c.expected);
    } else {
        // If choose_theme returns, FAIL() ends the test as failed; an exception of another type
        // leaves the test body and gtest reports it as a failure too.
        try {
            choose_theme(base());
            FAIL() << "no theme was expected";
        } catch (const Exception& error) {
            EXPECT_EQ(error.message(), "No themes found");
        }
    }
}

// The generator names each instance after its case, so a failure reads as e.g.
// Cases/ThemeChoice.PicksTheFirstDirectoryThatHoldsAThemeFile/OnlyBasic; names must be unique and
// made of letters, digits and underscores.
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

// Aero's theme.css exists, but as a directory, so it does not count and Basic is chosen.
TEST(ThemeChoice, ThemeFileThatIsADirectoryDoesNotCount) {
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    fs::create_directories(base / "Resources/GUIThemeAero/theme.css");
    fs::create_directories(base / "Resources/GUIThemeBasic");
    std::ofstream(base / "Resources/GUIThemeBasic/theme.css") << "\n";
    EXPECT_EQ(choose_theme(base), "Resources/GUIThemeBasic");
}

// The directory is given relative to the working folder, and the contents come back byte for byte,
// trailing newline included.
TEST(ThemeLoading, ReadsTheStyleSheetOfTheChosenTheme) {
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    fs::create_directories(base / "Resources/GUIThemeBasic");
    std::ofstream(base / "Resources/GUIThemeBasic/theme.css") << "QLabel { color: red; }\n";
    EXPECT_EQ(load_theme("Resources/GUIThemeBasic", base), "QLabel { color: red; }\n");
}

// Nothing is made, so the sheet is missing. The test only looks for the relative path in the
// message, whatever comes before it and whatever reason follows.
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

// Each test makes its own temporary directory, so this fixture adds nothing to TestWithParam.
class UnusableThemeFile : public ::testing::TestWithParam<UnusableThemeFileCase> {};

TEST_P(UnusableThemeFile, DoesNotCountAndTheNextThemeIsChosen) {
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    fs::create_directories(base / "Resources/GUIThemeAero");
    fs::create_directories(base / "Resources/GUIThemeBasic");
    std::ofstream(base / "Resources/GUIThemeBasic/theme.css") << "\n";
    // make runs once Basic is ready. An ASSERT failing inside the lambda returns only from the
    // lambda: the test goes on, and the EXPECT below also reports.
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
                                  // The target gone.css is never made, so the link dangles and
                                  // does not count as a regular file.
                                  fs::create_symlink(file.parent_path() / "gone.css", file);
                              }},
        UnusableThemeFileCase{"DeviceThatNeverEnds",
                              [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A theme directory with a theme.css of the given contents.
class ThemeFile : public ::testing::Test {
protected:
    // A fatal failure here skips the test body. Only the directory is made: each test writes or
    // makes theme.css itself.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        fs::create_directories(base() / "Resources/GUIThemeAero");
    }
    fs::path base() const { return root.path().toStdString(); }
    fs::path directory() const { return base() / "Resources/GUIThemeAero"; }
    fs::path file() const { return directory() / "theme.css"; }
    // Binary mode and a std::string keep every byte as given, NUL bytes and \xff included, with no
    // translation of line ends.
    void write(const std::string& contents) const {
        std::ofstream(file(), std::ios::binary) << contents;
    }
    // Loads as the program would: the Aero directory relative to the working folder base().
    QString load() const { return load_theme("Resources/GUIThemeAero", base()); }

    // The message load() fails with; empty when it loads.
    std::string load_error() const {
        // Only Exception is caught, so any other exception still fails the test. What a successful
        // load returns is dropped here.
        try {
            load();
        } catch (const Exception& error) {
            return error.message();
        }
        return {};
    }

    // `text` with $CSS for the style sheet's path as reports give it, $DIR
    // for the theme directory's real path and $BASE for the working folder.
    std::string expand(std::string text) const {
        // $DIR is resolved with canonical, because outside-directory reports name the directory's
        // real path, which may differ from base() when the temporary folder lies behind a link.
        const std::pair<std::string, std::string> names[] = {
            {"$CSS", file().string()},
            {"$DIR", fs::canonical(directory()).string()},
            {"$BASE", base().string()},
        };
        for (const auto& [name, value] : names) {
            // The search resumes after the inserted value, so a value that contains the
            // placeholder is not expanded again. Example: "$CSS x" becomes "<path> x", and the
            // next search starts just past <path>.
            for (std::size_t at = text.find(name); at != std::string::npos;
                 at = text.find(name, at + value.size())) {
                text.replace(at, name.size(), value);
            }
        }
        return text;
    }

    // Made before SetUp runs and removed after the test, with every file the test made in it.
    QTemporaryDir root;
};

// NUL bytes must neither end the sheet nor be dropped. The 64 KiB of them lie inside a CSS
// comment, so the sheet still parses.
TEST_F(ThemeFile, NulBytesAreReadAsWhatTheyAreNotAsAnEnd) {
    const std::string rule_after = "QSlider { color: blue; }\n";
    const std::string bytes =
        "QLabel { color: red; }\n/*" + std::string(64 * 1024, '\0') + "*/\n" + rule_after;
    write(bytes);
    const QString sheet = load();
    // Every byte is ASCII or NUL, so UTF-8 decoding yields one QChar per byte and the sizes match
    // only if nothing was lost.
    EXPECT_EQ(sheet.size(), static_cast<qsizetype>(bytes.size()));
    EXPECT_TRUE(sheet.endsWith(QString::fromStdString(rule_after)));
}

// An empty file is a valid, empty sheet, unlike a read that fails, which
// AReadThatFailsIsReportedNotTakenForAnEmptyTheme expects to be reported.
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

// The fixture's files and helpers, with a parameter added through WithParamInterface, as gtest
// allows for a fixture of one's own.
class ThemeSize : public ThemeFile, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ThemeSize, OnlyAStyleSheetUpToTheLimitLoads) {
    // Creates the file so that resize_file can extend it with zero bytes to the case's size.
    write("");
    // Sparse: the file takes no room on the disk, however large it claims to be.
    fs::resize_file(file(), GetParam().size);
    const std::string error = load_error();
    if (GetParam().loads) {
        EXPECT_EQ(error, "");
        // At the limit, the 1048576 zero bytes load as a sheet of as many characters.
        EXPECT_EQ(static_cast<std::uintmax_t>(load().size()), GetParam().size);
    } else {
        // The report names the full path of the sheet, and the limit in bytes as max_theme_bytes
        // gives it.
        EXPECT_EQ(error, "The theme " + file().string() + " is too large: more than " +
                             std::to_string(max_theme_bytes) + " bytes");
    }
}

// 2^30 bytes, so 64 * gibibyte is 68719476736.
constexpr std::uintmax_t gibibyte = std::uintmax_t{1} << 30;

// The limit itself and one byte past it bound the check. 48 * 1024 * 1024 is 50331648 bytes,
// refused like the rest above the limit.
INSTANTIATE_TEST_SUITE_P(Sizes, ThemeSize,
                         ::testing::Values(SizeCase{"AtTheLimit", max_theme_bytes, true},
                                           SizeCase{"OneByteMore", max_theme_bytes + 1, false},
                                           SizeCase{"TensOfMegabytes", 48 * 1024 * 1024, false},
                                           // More than the machine's memory: reading it whole
                                           // cannot even be tried.
                                           SizeCase{"SixtyFourGibibytes", 64 * gibibyte, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Links theme.css to that file, so its every read fails.
TEST_F(ThemeFile, AReadThatFailsIsReportedNotTakenForAnEmptyTheme) {
    // A regular file whose every read fails: this process's own memory at
    // address 0, which is never mapped (EIO).
    fs::create_symlink("/proc/self/mem", file());
    // stat follows the link and finds a regular file, so the earlier checks accept it. Only the
    // read itself can fail, and that failure must surface as an error.
    ASSERT_TRUE(fs::is_regular_file(file())) << "it counts as a theme";
    // The reason is the system's text for the error of the failed read.
    EXPECT_EQ(load_error(), "Cannot read the theme " + file().string() + ": Input/output error");
}

// theme.css is chosen as a regular file, but read only as what it is when
// it is opened: a FIFO swapped in meanwhile would block the read for ever.
struct SwapCase {
    const char* name;
    std::function<void(const fs::path&)> make;
};

// load_theme is called without choose_theme, standing for a theme.css replaced after it was
// chosen. So the kind of file must be checked on what was opened.
class SwappedStyleSheet : public ThemeFile, public ::testing::WithParamInterface<SwapCase> {};

// SetUp made no theme.css, so make creates the file itself. A directory fails the same check as
// the FIFO and the device.
TEST_P(SwappedStyleSheet, IsReportedNotRead) {
    GetParam().make(file());
    EXPECT_EQ(load_error(), expand("Cannot read the theme $CSS: not a regular file"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwappedStyleSheet,
    ::testing::Values(
        SwapCase{"Fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
        SwapCase{"DeviceThatNeverEnds",
                 [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
        SwapCase{"Directory", [](const fs::path& file) { fs::create_directory(file); }}),
    [](const auto& info) { return std::string(info.param.name); });

// What a sheet says, as Qt would read it: only the look is taken.
struct ContentCase {
    const char* name;
    std::string contents;
    std::string error;  // empty: it loads
};

class SheetContents : public ThemeFile, public ::testing::WithParamInterface<ContentCase> {};

// $CSS in the expected error becomes the sheet's full path. An empty error means the sheet must
// load.
TEST_P(SheetContents, OnlyTheLookIsTaken) {
    write(GetParam().contents);
    EXPECT_EQ(load_error(), expand(GetParam().error));
}

// The ending shared by every report of a property assignment.
const std::string assignment_refused = ": a theme may change the look only";

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetContents,
    ::testing::Values(
        ContentCase{"LooksOnly", "QLabel { color: red; }\nQSlider::handle { width: 9px; }\n", ""},
        // Qt would make both probabilities NaN.
        ContentCase{"ASlidersRange", "QSlider { qproperty-maximum: 1; }",
                    "The theme $CSS sets the property qproperty-maximum" + assignment_refused},
        // Qt takes the prefix in any case.
        ContentCase{"TheBoxsChoice", "QComboBox { QPROPERTY-currentIndex: 1; }",
                    "The theme $CSS sets the property QPROPERTY-currentIndex" + assignment_refused},
        ContentCase{"TheComponentsGeometry",
                    "#Options { qproperty-geometry: rect(300 300 800 800); }",
                    "The theme $CSS sets the property qproperty-geometry" + assignment_refused},
        ContentCase{"AnAssignmentForSomeMedium",
                    "@media screen { QSlider { qproperty-minimum: 100; } }",
                    "The theme $CSS sets the property qproperty-minimum" + assignment_refused},
        ContentCase{"NotUtf8", "QLabel { color: red; }\n\xff\xfe\n",
                    "The theme $CSS is not UTF-8 text"},
        ContentCase{"NulInASelector", std::string("QLabel { color: red; }\nQLa\0bel { }\n", 35),
                    "Qt cannot parse the theme $CSS: it stops at line 2"},
        ContentCase{"UnclosedFunction", "QLabel {\n color: red;\n}\nQSlider { background: url(",
                    "Qt cannot parse the theme $CSS: it stops at line 4"},
        ContentCase{"ABraceTooMany", "QLabel {\n color: red;\n}\n}\n",
                    "Qt cannot parse the theme $CSS: it stops at line 4"},
        // Qt would read that file as the style sheet.
        ContentCase{"AnotherFileInstead", "file:///etc/passwd",
                    "Qt cannot parse the theme $CSS: it stops at line 1"},
        // Only url() names a file; Qt takes URL() for some other function.
        ContentCase{"UpperCaseUrl", "QLabel { image: URL(missing.png); }", ""},
        ContentCase{"EmptyUrl", "QLabel { image: url(); }", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The files a sheet names in url(), which Qt opens itself after the check:
// each must be a regular file of at most the limit inside the theme's
// directory, wherever its links lead.
struct NamedFileCase {
    const char* name;
    std::string sheet;  // $BASE: the working folder
    std::function<void(const fs::path& base)> make;
    std::string error;  // empty: it loads
};

// Like SheetContents, but each case first makes the files its sheet names.
class NamedFiles : public ThemeFile, public ::testing::WithParamInterface<NamedFileCase> {};

// The files are made before the sheet is written. $BASE is expanded in both the sheet and the
// expected error, since absolute paths are known only at run time.
TEST_P(NamedFiles, AreRegularFilesInsideTheTheme) {
    GetParam().make(base());
    write(expand(GetParam().sheet));
    EXPECT_EQ(load_error(), expand(GetParam().error));
}

// Four bytes in a regular file are enough: these cases turn on what kind of file it is, where it
// lies and how large it is.
void make_file(const fs::path& path) {
    std::ofstream(path, std::ios::binary) << "\x89PNG";
}

// An ASSERT here returns only from this helper. Mode 0644 lets the owner read and write the FIFO.
void make_fifo(const fs::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

// Relative to the working folder: the sheets name files by it, and the make lambdas join it to
// base.
const fs::path aero = "Resources/GUIThemeAero";

const std::string names_outside = ", which lies outside its directory $DIR";

// Each sheet names its files relative to the working folder, as Qt resolves them. The reports
// repeat each name as the sheet spells it, not resolved.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedFiles,
    ::testing::Values(
        NamedFileCase{"InsideTheTheme", "QLabel { image: url(Resources/GUIThemeAero/a.png); }",
                      [](const fs::path& base) { make_file(base / aero / "a.png"); }, ""},
        NamedFileCase{"ALinkToAFileInside",
                      "QLabel { image: url(Resources/GUIThemeAero/link.png); }",
                      [](const fs::path& base) {
                          make_file(base / aero / "a.png");
                          // A relative link target is resolved from the link's own directory, so
                          // link.png leads to a.png in the theme directory.
                          fs::create_symlink("a.png", base / aero / "link.png");
                      },
                      ""},
        NamedFileCase{"Missing", "QLabel { image: url(Resources/GUIThemeAero/gone.png); }",
                      [](const fs::path&) {},
                      "Cannot read Resources/GUIThemeAero/gone.png, which the theme $CSS names: "
                      "No such file or directory"},
        // Qt would wait in open() for a writer, before the first frame.
        NamedFileCase{"AFifo", "QLabel { background-image: url(Resources/GUIThemeAero/f); }",
                      [](const fs::path& base) { make_fifo(base / aero / "f"); },
                      "Cannot read Resources/GUIThemeAero/f, which the theme $CSS names: "
                      "not a regular file"},
        NamedFileCase{"AFifoInTheWorkingFolder", "QLabel { background-image: url(fifo); }",
                      [](const fs::path& base) { make_fifo(base / "fifo"); },
                      "Cannot read fifo, which the theme $CSS names: not a regular file"},
        NamedFileCase{"ADevice", "QLabel { border-image: url(/dev/zero) 1 1 1 1; }",
                      [](const fs::path&) {},
                      "Cannot read /dev/zero, which the theme $CSS names: not a regular file"},
        NamedFileCase{"TheThemeDirectory", "QLabel { image: url(Resources/GUIThemeAero); }",
                      [](const fs::path&) {},
                      "Cannot read Resources/GUIThemeAero, which the theme $CSS names: "
                      "not a regular file"},
        NamedFileCase{
            "UpTheTree", "QLabel { image: url(Resources/GUIThemeAero/../../secret.png); }",
            [](const fs::path& base) { make_file(base / "secret.png"); },
            "The theme $CSS names Resources/GUIThemeAero/../../secret.png" + names_outside},
        NamedFileCase{"AnAbsolutePath", "QLabel { image: url($BASE/secret.png); }",
                      [](const fs::path& base) { make_file(base / "secret.png"); },
                      "The theme $CSS names $BASE/secret.png" + names_outside},
        NamedFileCase{"ALinkToAFileOutside",
                      "QLabel { image: url(Resources/GUIThemeAero/link.png); }",
                      [](const fs::path& base) {
                          make_file(base / "secret.png");
                          // From Resources/GUIThemeAero, "../../" climbs two levels to base, so
                          // the link leads out of the theme.
                          fs::create_symlink("../../secret.png", base / aero / "link.png");
                      },
                      "The theme $CSS names Resources/GUIThemeAero/link.png" + names_outside},
        NamedFileCase{"ThroughALinkedDirectory",
                      "QLabel { image: url(Resources/GUIThemeAero/sub/a.png); }",
                      [](const fs::path& base) {
                          fs::create_directory(base / "elsewhere");
                          make_file(base / "elsewhere/a.png");
                          // The name lies inside the theme directory as spelt, but resolves
                          // through the linked directory to a file outside it.
                          fs::create_directory_symlink(base / "elsewhere", base / aero / "sub");
                      },
                      "The theme $CSS names Resources/GUIThemeAero/sub/a.png" + names_outside},
        NamedFileCase{"AQtResource",
                      "QLabel { image: url(:/qt-project.org/qmessagebox/images/qtlogo-64.png); }",
                      [](const fs::path&) {},
                      "The theme $CSS names :/qt-project.org/qmessagebox/images/qtlogo-64.png" +
                          names_outside},
        NamedFileCase{"TooLarge", "QLabel { image: url(Resources/GUIThemeAero/big.png); }",
                      [](const fs::path& base) {
                          make_file(base / aero / "big.png");
                          // One byte over the limit, 1048577 bytes. Named files share the sheet's
                          // limit of 1048576, written out in the message.
                          fs::resize_file(base / aero / "big.png", max_theme_bytes + 1);
                      },
                      "Resources/GUIThemeAero/big.png, which the theme $CSS names, is too large: "
                      "more than 1048576 bytes"},
        // Qt keeps the closing quote of a quoted name followed by a blank.
        NamedFileCase{"NamedAsQtReadsIt",
                      "QLabel { image: url( \"Resources/GUIThemeAero/a.png\" ); }",
                      [](const fs::path& base) { make_file(base / aero / "a.png"); },
                      "Cannot read Resources/GUIThemeAero/a.png\", which the theme $CSS names: "
                      "No such file or directory"},
        // On a scaled screen Qt takes a@2x.png ... a@9x.png in place of a.png.
        NamedFileCase{"AScaledFormThatIsAFifo",
                      "QLabel { image: url(Resources/GUIThemeAero/a.png); }",
                      [](const fs::path& base) {
                          make_file(base / aero / "a.png");
                          // a.png itself is fine. Only its @2x form, which Qt would open on a
                          // screen scaled by 2, is a FIFO.
                          make_fifo(base / aero / "a@2x.png");
                      },
                      "Cannot read Resources/GUIThemeAero/a@2x.png (the form of "
                      "Resources/GUIThemeAero/a.png for scaled screens), which the theme $CSS "
                      "names: not a regular file"},
        NamedFileCase{"AScaledFormOutside", "QLabel { image: url(Resources/GUIThemeAero/a.png); }",
                      [](const fs::path& base) {
                          make_file(base / aero / "a.png");
                          make_file(base / "secret.png");
                          // The @9x form is the highest checked, and a link out of the theme
                          // directory is refused there as for any named file.
                          fs::create_symlink("../../secret.png", base / aero / "a@9x.png");
                      },
                      "The theme $CSS names Resources/GUIThemeAero/a@9x.png" + names_outside},
        NamedFileCase{"AScaledFormOfANinePatchImage",
                      "QLabel { border-image: url(Resources/GUIThemeAero/b.9.png) 1; }",
                      [](const fs::path& base) {
                          make_file(base / aero / "b.9.png");
                          make_fifo(base / aero / "b@3x.9.png");
                      },
                      "Cannot read Resources/GUIThemeAero/b@3x.9.png (the form of "
                      "Resources/GUIThemeAero/b.9.png for scaled screens), which the theme $CSS "
                      "names: not a regular file"},
        NamedFileCase{"AScaledFormOfANameWithoutDot",
                      "QLabel { image: url(Resources/GUIThemeAero/arrow); }",
                      [](const fs::path& base) {
                          make_file(base / aero / "arrow");
                          // With no dot in the name, the scale form is the name with @2x appended.
                          make_fifo(base / aero / "arrow@2x");
                      },
                      "Cannot read Resources/GUIThemeAero/arrow@2x (the form of "
                      "Resources/GUIThemeAero/arrow for scaled screens), which the theme $CSS "
                      "names: not a regular file"},
        NamedFileCase{"ScaledFormsThatAreFine",
                      "QLabel { image: url(Resources/GUIThemeAero/a.png); }",
                      [](const fs::path& base) {
                          make_file(base / aero / "a.png");
                          // A regular scaled form passes. The dangling @3x link passes too,
                          // because Qt would not see it and would not open it.
                          make_file(base / aero / "a@2x.png");
                          // Qt's QFile::exists() does not see a dangling link.
                          fs::create_symlink("gone.png", base / aero / "a@3x.png");
                      },
                      ""},
        NamedFileCase{"AnImport", "@import url(Resources/GUIThemeAero/f);\nQLabel { color: red; }",
                      [](const fs::path& base) { make_fifo(base / aero / "f"); },
                      "Cannot read Resources/GUIThemeAero/f, which the theme $CSS names: "
                      "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the themes that ship in the source tree, which the build names through
// GLUTHEIDE_SOURCE_DIR.
TEST(ShippedThemes, BothThemesArePresent) {
    const fs::path source = GLUTHEIDE_SOURCE_DIR;
    // Aero wins whenever it is usable, so Basic's sheet is checked on its own below.
    EXPECT_EQ(choose_theme(source), "Resources/GUIThemeAero");
    fs::path basic = source / "Resources/GUIThemeBasic/theme.css";
    EXPECT_TRUE(fs::is_regular_file(basic));
    // Non-empty proves that the shipped Basic sheet passes every check of load_theme and has
    // content.
    EXPECT_FALSE(load_theme("Resources/GUIThemeBasic", source).isEmpty());
}

}  // namespace
