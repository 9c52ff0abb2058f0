#include "support/program_run.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace e2e {
namespace {

// As a shell reports a program that a signal ended.
constexpr int signalled_status_base = 128;
constexpr int server_output_descriptor = 3;
constexpr std::chrono::milliseconds start_timeout{10000};
// SIGKILL cannot be ignored; waiting longer only happens for a process stuck
// in the kernel, and then giving up beats hanging the test run.
constexpr std::chrono::milliseconds killed_reap_timeout{10000};

// Fields after the parenthesised command name in /proc/<pid>/stat; the name
// itself may contain spaces and parentheses, so counting starts after the
// last ')'. State is field 3, utime 14 and stime 15 (proc(5)).
constexpr int first_field_after_name = 3;
constexpr int user_time_field = 14;
constexpr int system_time_field = 15;
constexpr std::string_view peak_resident_key = "VmHWM:";

// Runs in the child between fork and exec, after QProcess has set up
// descriptors 0 to 2, so it makes async-signal-safe calls only.
void prepare_child(pid_t test_process, bool is_server) {
    ::setpgid(0, 0);
    // The kernel ties this to the thread that started the child, which is
    // the test's own.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != test_process) {
        ::_exit(EXIT_FAILURE);  // the test died while the child was starting
    }
    // Ignored signals and blocked masks survive exec; a program under test
    // must see a normal SIGTERM, SIGINT or SIGPIPE whatever the test runner set.
    sigset_t nothing;
    ::sigemptyset(&nothing);
    ::sigprocmask(SIG_SETMASK, &nothing, nullptr);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        ::sigaction(signal_number, &default_action, nullptr);  // fails harmlessly for KILL/STOP
    }
    int first_unpassed = STDERR_FILENO + 1;
    if (is_server) {
        ::dup2(STDOUT_FILENO, server_output_descriptor);
        first_unpassed = server_output_descriptor + 1;
    }
    // Descriptors that the test's libraries opened without close-on-exec
    // (sockets, pipes) must not reach the child: a leaked pipe end can keep a
    // reader waiting for an end of file that never comes.
    ::close_range(static_cast<unsigned>(first_unpassed), ~0U, CLOSE_RANGE_CLOEXEC);
}

std::string contents_of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "";
    }
    return file.readAll().toStdString();
}

std::string proc_path(pid_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::optional<double> read_cpu_seconds(pid_t pid) {
    std::ifstream file(proc_path(pid, "stat"));
    std::string line;
    if (!std::getline(file, line) || line.rfind(')') == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    long long user_ticks = -1;
    long long system_ticks = -1;
    for (int number = first_field_after_name; number <= system_time_field && fields >> field;
         ++number) {
        if (number == user_time_field) {
            user_ticks = std::stoll(field);
        } else if (number == system_time_field) {
            system_ticks = std::stoll(field);
        }
    }
    if (user_ticks < 0 || system_ticks < 0) {
        return std::nullopt;
    }
    return static_cast<double>(user_ticks + system_ticks) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A program that has ended has no memory map and therefore no VmHWM line.
std::optional<long> read_peak_resident_kib(pid_t pid) {
    std::ifstream file(proc_path(pid, "status"));
    std::string line;
    while (std::getline(file, line)) {
        if (line.starts_with(peak_resident_key)) {
            return std::stol(line.substr(peak_resident_key.size()));  // "  1234 kB"
        }
    }
    return std::nullopt;
}

}  // namespace

struct ProgramRun::Child {
    QProcess process;
    QTemporaryDir outputs;
    int ending_signal = SIGKILL;
    std::chrono::milliseconds shutdown_grace{0};

    QString output_path() const { return outputs.filePath(QStringLiteral("standard-output")); }
    QString error_path() const { return outputs.filePath(QStringLiteral("standard-error")); }
};

ProgramRun::ProgramRun(const ProgramLaunch& launch, std::optional<Server> server)
    : child(std::make_unique<Child>()) {
    if (!child->outputs.isValid()) {
        throw std::runtime_error("no folder for the output of '" + launch.program +
                                 "': " + child->outputs.errorString().toStdString());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const std::string& name : launch.environment_removals) {
        environment.remove(QString::fromStdString(name));
    }
    for (const auto& [name, value] : launch.environment_overrides) {
        environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    }
    QStringList arguments;
    for (const std::string& argument : launch.arguments) {
        arguments << QString::fromStdString(argument);
    }
    QProcess& process = child->process;
    process.setProgram(QString::fromStdString(launch.program));
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(launch.working_directory));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(child->output_path());
    process.setStandardErrorFile(child->error_path());
    const pid_t test_process = ::getpid();
    const bool is_server = server.has_value();
    process.setChildProcessModifier(
        [test_process, is_server] { prepare_child(test_process, is_server); });
    if (server) {
        child->ending_signal = SIGTERM;
        child->shutdown_grace = server->shutdown_grace;
    }

    process.start();
    if (!process.waitForStarted(static_cast<int>(start_timeout.count()))) {
        const std::string where = launch.working_directory.empty()
                                      ? std::string()
                                      : " in '" + launch.working_directory + "'";
        throw std::runtime_error("cannot start '" + launch.program + "'" + where + ": " +
                                 process.errorString().toStdString());
    }
    process_id = static_cast<pid_t>(process.processId());
}

ProgramRun::~ProgramRun() {
    if (!is_running()) {
        return;
    }
    // Until the program is reaped its pid, and so its group's id, cannot be
    // taken by another process, so this never hits an unrelated group.
    ::kill(-process_id, child->ending_signal);
    if (child->ending_signal != SIGKILL && wait_for_exit(child->shutdown_grace)) {
        return;
    }
    ::kill(-process_id, SIGKILL);
    child->process.waitForFinished(static_cast<int>(killed_reap_timeout.count()));
}

bool ProgramRun::is_running() {
    // Without an event loop, QProcess learns of the end only when it waits.
    QProcess& process = child->process;
    if (process.state() != QProcess::NotRunning) {
        process.waitForFinished(0);
    }
    return process.state() != QProcess::NotRunning;
}

std::optional<int> ProgramRun::wait_for_exit(std::chrono::milliseconds timeout) {
    QProcess& process = child->process;
    if (process.state() != QProcess::NotRunning) {
        process.waitForFinished(static_cast<int>(timeout.count()));
    }
    if (process.state() != QProcess::NotRunning) {
        return std::nullopt;
    }
    if (process.exitStatus() == QProcess::CrashExit) {
        return signalled_status_base + process.exitCode();  // the signal's number
    }
    return process.exitCode();
}

std::string ProgramRun::standard_output() const {
    return contents_of(child->output_path());
}

std::string ProgramRun::standard_error() const {
    return contents_of(child->error_path());
}

// While is_running() holds, the program has not been reaped, so its /proc
// entry is still its own, also in the moment after it ended.
double ProgramRun::cpu_seconds() {
    if (is_running()) {
        if (const auto seconds = read_cpu_seconds(process_id)) {
            return *seconds;
        }
    }
    throw std::runtime_error("the CPU time of process " + std::to_string(process_id) +
                             " is gone: it has ended");
}

long ProgramRun::peak_resident_kib() {
    if (is_running()) {
        if (const auto peak = read_peak_resident_kib(process_id)) {
            return *peak;
        }
    }
    throw std::runtime_error("the peak memory of process " + std::to_string(process_id) +
                             " is gone: it has ended");
}

}  // namespace e2e
