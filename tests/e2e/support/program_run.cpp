#include "support/program_run.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/child_process.h"
#include "support/process_environment.h"

namespace e2e {
namespace {

// Fields after the parenthesised command name in /proc/<pid>/stat; the name
// itself may contain spaces and parentheses, so counting starts after the
// last ')'. State is field 3, utime 14 and stime 15 (proc(5)).
constexpr int kFirstFieldAfterName = 3;
constexpr int kUserTimeField = 14;
constexpr int kSystemTimeField = 15;
constexpr std::chrono::milliseconds kExitingProcessWait{2000};

UniqueFd make_capture_file(const char* name) {
    UniqueFd file(::memfd_create(name, MFD_CLOEXEC));
    if (!file.is_valid()) {
        throw std::runtime_error(std::string("memfd_create failed: ") + std::strerror(errno));
    }
    return file;
}

UniqueFd open_null_device() {
    UniqueFd device(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!device.is_valid()) {
        throw std::runtime_error(std::string("cannot open /dev/null: ") + std::strerror(errno));
    }
    return device;
}

// pread leaves the shared file offset alone, so the child keeps appending
// where it was while the test reads from the start.
std::string read_whole(int descriptor) {
    std::string text;
    std::array<char, 65536> buffer{};
    off_t offset = 0;
    ssize_t count = 0;
    while ((count = ::pread(descriptor, buffer.data(), buffer.size(), offset)) > 0 ||
           (count < 0 && errno == EINTR)) {
        if (count > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(count));
            offset += count;
        }
    }
    return text;
}

std::string proc_path(pid_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::optional<double> read_cpu_seconds(pid_t pid) {
    std::ifstream file(proc_path(pid, "stat"));
    std::string line;
    if (!std::getline(file, line)) {
        return std::nullopt;
    }
    const auto name_end = line.rfind(')');
    if (name_end == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(name_end + 1));
    std::string field;
    long long user_ticks = -1;
    long long system_ticks = -1;
    for (int number = kFirstFieldAfterName; number <= kSystemTimeField && fields >> field;
         ++number) {
        if (number == kUserTimeField) {
            user_ticks = std::stoll(field);
        } else if (number == kSystemTimeField) {
            system_ticks = std::stoll(field);
        }
    }
    if (user_ticks < 0 || system_ticks < 0) {
        return std::nullopt;
    }
    return static_cast<double>(user_ticks + system_ticks) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A zombie has no memory map and therefore no VmHWM line.
std::optional<long> read_peak_resident_kib(pid_t pid) {
    std::ifstream file(proc_path(pid, "status"));
    std::string line;
    constexpr std::string_view kPeakResidentKey = "VmHWM:";
    while (std::getline(file, line)) {
        if (line.starts_with(kPeakResidentKey)) {
            return std::stol(line.substr(kPeakResidentKey.size()));  // "  1234 kB"
        }
    }
    return std::nullopt;
}

}  // namespace

ProgramRun::ProgramRun(const ProgramLaunch& launch)
    : null_input_(open_null_device()),
      output_(make_capture_file("program-stdout")),
      errors_(make_capture_file("program-stderr")) {
    ChildSpawn spawn;
    spawn.environment = edited_environment(current_environment(), launch.environment_removals,
                                           launch.environment_overrides);
    spawn.executable = resolve_executable(launch.program, spawn.environment);
    spawn.arguments = launch.arguments;
    spawn.working_directory = launch.working_directory;
    spawn.standard_input = null_input_.get();
    spawn.standard_output = output_.get();
    spawn.standard_error = errors_.get();
    spawn.termination_signal = SIGKILL;
    child_ = std::make_unique<ChildProcess>(spawn);
}

ProgramRun::~ProgramRun() = default;

pid_t ProgramRun::pid() const {
    return child_->pid();
}

bool ProgramRun::is_running() {
    return !child_->has_exited();
}

std::optional<int> ProgramRun::wait_for_exit(std::chrono::milliseconds timeout) {
    if (auto exit = child_->wait_for_exit(timeout)) {
        return exit->status;
    }
    return std::nullopt;
}

std::optional<int> ProgramRun::exit_status() {
    if (child_->has_exited()) {
        return child_->exit_record()->status;
    }
    return std::nullopt;
}

std::string ProgramRun::standard_output() const {
    return read_whole(output_.get());
}

std::string ProgramRun::standard_error() const {
    return read_whole(errors_.get());
}

double ProgramRun::cpu_seconds() {
    if (!child_->has_exited()) {
        if (auto seconds = read_cpu_seconds(child_->pid())) {
            return *seconds;
        }
    }
    // Ended between the two checks, or long ago: the final accounting needs
    // the reap, which has_exited does.
    if (child_->has_exited()) {
        return child_->exit_record()->cpu_seconds;
    }
    throw std::runtime_error("cannot read CPU time of process " + std::to_string(pid()));
}

long ProgramRun::peak_resident_kib() {
    if (!child_->has_exited()) {
        if (auto peak = read_peak_resident_kib(child_->pid())) {
            return *peak;
        }
    }
    // No VmHWM while the kernel tears the process down: it is about to
    // become reapable, and then the final accounting has the figure.
    if (child_->wait_for_exit(kExitingProcessWait)) {
        return child_->exit_record()->peak_resident_kib;
    }
    throw std::runtime_error("cannot read peak memory of process " + std::to_string(pid()));
}

void ProgramRun::send_signal(int signal_number) {
    child_->send_signal(signal_number);
}

int ProgramRun::kill() {
    return child_->terminate().status;
}

}  // namespace e2e
