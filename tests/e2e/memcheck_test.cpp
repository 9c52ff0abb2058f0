// The real program under valgrind's memcheck on a private X server: started,
// given a few presses and keys, and ended with Escape. Nothing may read or
// write memory it does not own; the program's own code must not use values
// it never set, nor lose memory for good. The system's libraries keep some
// memory until the process ends (libdbus for Qt's D-Bus thread) and pass
// uninitialised padding to the X server (libxcb); such findings are theirs
// and do not count.

#include "program_fixture.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace glutheide_e2e {
namespace {

// Memcheck runs the program some tens of times slower than it runs alone.
constexpr auto memcheck_timeout = 300s;

// Kinds of finding that are wrong wherever they occur: memory used that
// was never allocated, or already freed, or freed the wrong way.
const std::set<std::string> invalid_access_kinds = {
    "InvalidRead", "InvalidWrite",   "InvalidFree", "MismatchedFree",
    "InvalidJump", "InvalidMemPool", "Overlap",     "FishyValue",
};
// Kinds that count where the program's code used a value it never set.
const std::set<std::string> uninitialised_kinds = {"UninitValue", "UninitCondition", "SyscallParam",
                                                   "ClientCheck"};
constexpr const char* definite_leak_kind = "Leak_DefinitelyLost";

struct Frame {
    std::string function;
    std::string object;  // the binary or library
    std::string file;
    std::string directory;
    std::string line;
};

struct Finding {
    std::string kind;
    std::string what;
    std::vector<Frame> frames;  // of every stack the finding gives
};

std::string to_std(QStringView text) {
    return text.toString().toStdString();
}

Frame read_frame(QXmlStreamReader& xml) {
    Frame frame;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        const std::string text = xml.readElementText().toStdString();
        if (name == u"fn") {
            frame.function = text;
        } else if (name == u"obj") {
            frame.object = text;
        } else if (name == u"file") {
            frame.file = text;
        } else if (name == u"dir") {
            frame.directory = text;
        } else if (name == u"line") {
            frame.line = text;
        }
    }
    return frame;
}

Finding read_finding(QXmlStreamReader& xml) {
    Finding finding;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == u"kind") {
            finding.kind = xml.readElementText().toStdString();
        } else if (name == u"what") {
            finding.what = xml.readElementText().toStdString();
        } else if (name == u"xwhat") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"text") {
                    finding.what = xml.readElementText().toStdString();
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else if (name == u"stack") {
            while (xml.readNextStartElement()) {
                finding.frames.push_back(read_frame(xml));
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return finding;
}

// Every <error> of memcheck's XML log. Fails the test when the log is not
// complete, as when the program did not end normally.
std::vector<Finding> read_findings(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << to_std(path);
    QXmlStreamReader xml(&file);
    std::vector<Finding> findings;
    bool finished = false;
    if (xml.readNextStartElement() && xml.name() == u"valgrindoutput") {
        while (xml.readNextStartElement()) {
            if (xml.name() == u"error") {
                findings.push_back(read_finding(xml));
            } else if (xml.name() == u"status") {
                finished = finished || xml.readElementText(QXmlStreamReader::IncludeChildElements)
                                           .contains(QStringLiteral("FINISHED"));
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << to_std(xml.errorString());
    EXPECT_TRUE(finished) << "memcheck did not see the program end";
    return findings;
}

bool is_own_code(const Frame& frame) {
    const std::string source = GLUTHEIDE_SOURCE_DIR;
    return frame.object == GLUTHEIDE_BINARY || frame.directory.rfind(source, 0) == 0;
}

// Memory lost for good counts when the program's code had any part in
// allocating it.
bool passes_through_own_code(const Finding& finding) {
    return std::any_of(finding.frames.begin(), finding.frames.end(), is_own_code);
}

// The C library's system call wrappers and valgrind's own replacements only
// pass on what their callers gave them.
bool only_passes_on(const Frame& frame) {
    return frame.object.find("/libc.so") != std::string::npos ||
           frame.object.find("/vgpreload_") != std::string::npos;
}

// A value never set counts where it was used: at the first frame that does
// more than pass it on.
bool used_in_own_code(const Finding& finding) {
    const auto user =
        std::find_if_not(finding.frames.begin(), finding.frames.end(), only_passes_on);
    return user != finding.frames.end() && is_own_code(*user);
}

bool counts(const Finding& finding) {
    if (invalid_access_kinds.contains(finding.kind)) {
        return true;
    }
    if (finding.kind == definite_leak_kind) {
        return passes_through_own_code(finding);
    }
    return uninitialised_kinds.contains(finding.kind) && used_in_own_code(finding);
}

std::string describe(const Finding& finding) {
    std::ostringstream text;
    text << finding.kind << ": " << finding.what << "\n";
    for (const Frame& frame : finding.frames) {
        text << "    " << (frame.function.empty() ? "???" : frame.function) << " (" << frame.object;
        if (!frame.file.empty()) {
            text << ", " << frame.file << ":" << frame.line;
        }
        text << ")\n";
    }
    return text.str();
}

using MemcheckTest = ProgramTest;

TEST_F(MemcheckTest, StartInputAndQuitWithoutMemoryErrorsOrLeaksOfOurOwn) {
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    const std::string log_pattern = logs.filePath(QStringLiteral("memcheck.%p.xml")).toStdString();
    start({.program = "valgrind",
           .arguments = {"--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite",
                         "--num-callers=50", "--child-silent-after-fork=yes", "--xml=yes",
                         "--xml-file=" + log_pattern, GLUTHEIDE_BINARY}});
    ASSERT_TRUE(e2e::wait_for_window(display(), window_title, memcheck_timeout))
        << program_output();
    ASSERT_TRUE(wait_for_first_frame(display(), memcheck_timeout)) << program_output();

    // The program's own input paths: ignition, a slider's track and keys,
    // the wheel, the neighbourhood list.
    e2e::click(display(), 300, 300);
    e2e::click(display(), track_left_x, fire_track_y);
    e2e::tap_key(display(), e2e::keysym_from_name("Right"));
    e2e::click(display(), 400, 400, e2e::wheel_up_button);
    e2e::click(display(), 700, 102);
    e2e::tap_key(display(), e2e::keysym_from_name("Down"));
    e2e::tap_key(display(), e2e::keysym_from_name("Return"));
    EXPECT_TRUE(field_keeps_changing(display(), memcheck_timeout));

    e2e::move_pointer(display(), 1500, 800);
    e2e::tap_key(display(), e2e::keysym_from_name("Escape"));
    ASSERT_EQ(program->wait_for_exit(memcheck_timeout), 0) << program_output();

    const QString log = QString::fromStdString(log_pattern)
                            .replace(QStringLiteral("%p"), QString::number(program->pid()));
    int counted = 0;
    for (const Finding& finding : read_findings(log)) {
        if (counts(finding)) {
            ADD_FAILURE() << describe(finding);
        } else {
            ++counted;
        }
    }
    // What was left to the system's libraries, for the log.
    RecordProperty("findings_in_system_libraries", counted);
}

}  // namespace
}  // namespace glutheide_e2e
