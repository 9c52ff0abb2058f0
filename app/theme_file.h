#pragma once

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <stdexcept>

// One file that a theme uses, checked on the file actually opened. The path
// is first opened only as a handle (O_PATH): that blocks on nothing and
// starts nothing, whatever the path leads to (a FIFO would wait for a writer
// for ever, a device could have no end). Only a regular file is then opened
// for reading, through that same handle, so a file swapped in under the path
// after the checks is never the one read.
class ThemeFile {
public:
    // Why a file cannot serve a theme, in words for the report.
    class Unusable : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Throws Unusable unless `path` leads to a regular file this process may
    // read. Symbolic links are followed; real_path() tells where they led.
    explicit ThemeFile(const std::filesystem::path& path);
    ~ThemeFile();

    ThemeFile(const ThemeFile&) = delete;
    ThemeFile& operator=(const ThemeFile&) = delete;

    // The size the file system records; files of /proc record none (0).
    std::int64_t size() const { return recorded_size; }

    // Where the opened file lies, with every link and ".." resolved.
    std::filesystem::path real_path() const;

    // The contents up to `limit` bytes, or `limit` + 1 bytes when there are
    // more: enough to tell a file at the limit from a larger one without
    // reading the rest. Throws Unusable when a read fails.
    QByteArray read(std::int64_t limit) const;

private:
    int descriptor = -1;
    std::int64_t recorded_size = 0;
};
