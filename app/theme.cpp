#include "app/theme.h"

#include "platform/exception.h"

#include <QFile>

#include <algorithm>
#include <string>
#include <system_error>

namespace {

std::filesystem::path theme_file(const std::filesystem::path& working_directory,
                                 std::string_view theme) {
    return working_directory / theme / theme_file_name;
}

Exception cannot_read(const std::filesystem::path& path, const QFile& file) {
    return Exception("Cannot read the theme " + path.string() + ": " +
                     file.errorString().toStdString());
}

}  // namespace

std::string choose_theme(const std::filesystem::path& working_directory) {
    for (const std::string_view theme : theme_directories) {
        std::error_code error;
        if (std::filesystem::is_regular_file(theme_file(working_directory, theme), error)) {
            return std::string(theme);
        }
    }
    throw Exception("No themes found");
}

QString load_theme(const std::string& theme, const std::filesystem::path& working_directory) {
    const std::filesystem::path path = theme_file(working_directory, theme);
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        throw cannot_read(path, file);
    }
    // A small theme needs no buffer of the limit's size: room for the
    // file's size, or for the limit where a file tells no size (those of
    // /proc). One byte more tells a file at the limit from a larger one
    // without reading, or making room for, the rest of it.
    const qint64 size = file.size();
    const qint64 expected = size > 0 ? std::min<qint64>(size, max_theme_bytes) : max_theme_bytes;
    const QByteArray style_sheet = file.read(expected + 1);
    // A failed read returns what it got so far; it must not pass for a
    // shorter (or empty) theme.
    if (file.error() != QFileDevice::NoError) {
        throw cannot_read(path, file);
    }
    if (style_sheet.size() > max_theme_bytes) {
        throw Exception("The theme " + path.string() + " is too large: more than " +
                        std::to_string(max_theme_bytes) + " bytes");
    }
    return QString::fromUtf8(style_sheet);
}
