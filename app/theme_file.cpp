#include "app/theme_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <system_error>

namespace {

std::string system_message(int error) {
    return std::system_category().message(error);
}

// The name under which /proc reopens or resolves an open descriptor: it
// leads to the opened file itself, not to whatever its path names now.
std::string descriptor_path(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// Closes a descriptor when it goes out of scope.
class OpenHandle {
public:
    explicit OpenHandle(int descriptor) : descriptor(descriptor) {}
    ~OpenHandle() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;

    int get() const { return descriptor; }

private:
    int descriptor;
};

// PATH_MAX, as Linux counts it: longer real paths cannot be opened anyway.
constexpr std::size_t longest_path = 4096;

}  // namespace

ThemeFile::ThemeFile(const std::filesystem::path& path) {
    const OpenHandle handle(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (handle.get() < 0) {
        throw Unusable(system_message(errno));
    }
    struct stat status {};
    if (::fstat(handle.get(), &status) != 0) {
        throw Unusable(system_message(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw Unusable("not a regular file");
    }
    // Reopening the handle through /proc opens the very file checked above,
    // whatever its path names by now, and checks the permission to read it.
    // Only a regular file gets here, so O_NONBLOCK and O_NOCTTY change
    // nothing; they are there should that ever not hold.
    descriptor =
        ::open(descriptor_path(handle.get()).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        throw Unusable(system_message(errno));
    }
    recorded_size = status.st_size;
}

ThemeFile::~ThemeFile() {
    ::close(descriptor);
}

std::filesystem::path ThemeFile::real_path() const {
    std::array<char, longest_path> target{};
    const ssize_t length =
        ::readlink(descriptor_path(descriptor).c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
        throw Unusable("its location cannot be told: " +
                       system_message(length < 0 ? errno : ENAMETOOLONG));
    }
    return std::string(target.data(), static_cast<std::size_t>(length));
}

QByteArray ThemeFile::read(std::int64_t limit) const {
    // A small file needs no buffer of the limit's size: room for its
    // recorded size, or for the limit where a file records none, and more
    // only if it turns out longer than it said.
    const std::int64_t wanted = limit + 1;
    const std::int64_t expected = recorded_size > 0 ? std::min(recorded_size, limit) : limit;
    QByteArray bytes(static_cast<qsizetype>(expected + 1), Qt::Uninitialized);
    std::int64_t filled = 0;
    while (filled < wanted) {
        if (filled == bytes.size()) {
            bytes.resize(static_cast<qsizetype>(std::min(wanted, 2 * filled)));
        }
        const ssize_t count = ::read(descriptor, bytes.data() + filled,
                                     static_cast<std::size_t>(bytes.size() - filled));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            // What was read so far must not pass for a shorter theme.
            throw Unusable(system_message(errno));
        }
        if (count == 0) {
            break;
        }
        filled += count;
    }
    bytes.resize(static_cast<qsizetype>(filled));
    return bytes;
}
