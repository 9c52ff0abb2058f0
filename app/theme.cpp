#include "app/theme.h"

#include "platform/exception.h"

#include <QFile>

#include <system_error>

namespace {

std::filesystem::path theme_file(const std::filesystem::path& working_directory,
                                 std::string_view theme) {
    return working_directory / theme / theme_file_name;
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
        throw Exception("Cannot read the theme " + path.string() + ": " +
                        file.errorString().toStdString());
    }
    return QString::fromUtf8(file.readAll());
}
