// Starts a program with its standard output and standard error on a pipe
// that no one reads any more, as a launcher that has gone away leaves them:
// every write there fails, and raises SIGPIPE, whose default ends the
// process. The signal is set back to its default here, in case whoever
// started this ignores it, since an ignored signal stays ignored across
// exec and would hide the fault.
// Usage: e2e_closed_output_launcher program [arguments...]

#include <csignal>
#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s program [arguments...]\n", argv[0]);
        return 2;
    }
    int ends[2];
    if (::pipe(ends) != 0) {
        std::perror("pipe");
        return 2;
    }
    ::close(ends[0]);
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_signal;
    ::sigemptyset(&pipe_signal);
    ::sigaddset(&pipe_signal, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
    if (::dup2(ends[1], STDOUT_FILENO) < 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
        return 2;
    }
    ::close(ends[1]);
    ::execv(argv[1], argv + 1);
    return 127;  // nowhere left to say why
}
