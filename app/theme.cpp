#include "app/theme.h"

#include "app/parsed_style_sheet.h"
#include "app/theme_file.h"
#include "platform/exception.h"

#include <QStringDecoder>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// On a screen scaled by more than 1, Qt looks for a file "name@Nx.ext" for
// every N from the scale rounded up (at most 9) down to 2, and takes the
// first one that exists in place of "name.ext".
constexpr int first_scaled_form = 2;
constexpr int last_scaled_form = 9;

fs::path theme_file(const fs::path& working_directory, std::string_view theme) {
    return working_directory / theme / theme_file_name;
}

std::string too_large(const std::string& what) {
    return what + " is too large: more than " + std::to_string(max_theme_bytes) + " bytes";
}

// The names Qt tries for `file` on a scaled screen, as it forms them: "@Nx"
// goes before the last dot, or before ".9." of a nine-patch image, or at the
// end when there is no dot.
QStringList scaled_forms(const QString& file) {
    qsizetype insert_at = file.lastIndexOf(u'.');
    if (insert_at == -1) {
        insert_at = file.size();
    } else if (insert_at >= 2 && file.at(insert_at - 1) == u'9' && file.at(insert_at - 2) == u'.') {
        insert_at -= 2;
    }
    QStringList forms;
    for (int scale = first_scaled_form; scale <= last_scaled_form; ++scale) {
        forms << QString(file).insert(insert_at, QStringLiteral("@%1x").arg(scale));
    }
    return forms;
}

// Whether Qt, asking QFile::exists(), would find something under `path`.
bool exists_for_qt(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool lies_inside(const fs::path& file, const fs::path& directory) {
    const auto [in_directory, in_file] =
        std::mismatch(directory.begin(), directory.end(), file.begin(), file.end());
    return in_directory == directory.end() && in_file != file.end();
}

// Checks the files a theme's style sheet names before Qt sees the sheet.
class NamedFiles {
public:
    NamedFiles(const fs::path& style_sheet, const fs::path& directory,
               const fs::path& working_directory)
        : style_sheet(style_sheet.string()),
          working_directory(working_directory),
          directory(real_directory(directory)) {}

    // Throws Exception unless `name`, and every scaled form of it that
    // exists, is a file the theme may use.
    void check(const QString& name) const {
        // Qt opens nothing for an empty name.
        if (name.isEmpty()) {
            return;
        }
        const std::string shown = name.toStdString();
        // Qt reads a name that begins with a colon from its own resources.
        if (name.startsWith(u':')) {
            throw outside(shown);
        }
        check_file(shown, working_directory / shown, "");
        for (const QString& form : scaled_forms(name)) {
            const fs::path path = working_directory / form.toStdString();
            if (exists_for_qt(path)) {
                check_file(form.toStdString(), path,
                           " (the form of " + shown + " for scaled screens)");
            }
        }
    }

private:
    static fs::path real_directory(const fs::path& directory) {
        std::error_code error;
        fs::path real = fs::canonical(directory, error);
        if (error) {
            throw Exception("Cannot read the theme directory " + directory.string() + ": " +
                            error.message());
        }
        return real;
    }

    void check_file(const std::string& shown, const fs::path& path, const std::string& role) const {
        const std::string what = shown + role + ", which the theme " + style_sheet + " names,";
        try {
            const ThemeFile file(path);
            if (!lies_inside(file.real_path(), directory)) {
                throw outside(shown);
            }
            if (file.size() > max_theme_bytes) {
                throw Exception(too_large(what));
            }
        } catch (const ThemeFile::Unusable& error) {
            throw Exception("Cannot read " + shown + role + ", which the theme " + style_sheet +
                            " names: " + error.what());
        }
    }

    Exception outside(const std::string& shown) const {
        return Exception("The theme " + style_sheet + " names " + shown +
                         ", which lies outside its directory " + directory.string());
    }

    std::string style_sheet;
    fs::path working_directory;
    fs::path directory;
};

QByteArray read_style_sheet(const fs::path& path) {
    try {
        const ThemeFile file(path);
        // A file that records its size is refused whole before any reading.
        if (file.size() > max_theme_bytes) {
            throw Exception(too_large("The theme " + path.string()));
        }
        QByteArray bytes = file.read(max_theme_bytes);
        if (bytes.size() > max_theme_bytes) {
            throw Exception(too_large("The theme " + path.string()));
        }
        return bytes;
    } catch (const ThemeFile::Unusable& error) {
        throw Exception("Cannot read the theme " + path.string() + ": " + error.what());
    }
}

}  // namespace

std::string choose_theme(const fs::path& working_directory) {
    for (const std::string_view theme : theme_directories) {
        std::error_code error;
        if (fs::is_regular_file(theme_file(working_directory, theme), error)) {
            return std::string(theme);
        }
    }
    throw Exception("No themes found");
}

QString load_theme(const std::string& theme, const fs::path& working_directory) {
    const fs::path path = theme_file(working_directory, theme);
    const QByteArray bytes = read_style_sheet(path);

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString sheet = utf8(bytes);
    if (utf8.hasError()) {
        throw Exception("The theme " + path.string() + " is not UTF-8 text");
    }

    const ParsedStyleSheet parsed(sheet);
    if (!parsed.parsed()) {
        std::string message = "Qt cannot parse the theme " + path.string();
        if (parsed.error_line() > 0) {
            message += ": it stops at line " + std::to_string(parsed.error_line());
        }
        throw Exception(message);
    }
    if (!parsed.property_assignments().isEmpty()) {
        throw Exception("The theme " + path.string() + " sets the property " +
                        parsed.property_assignments().first().toStdString() +
                        ": a theme may change the look only");
    }
    const NamedFiles named_files(path, working_directory / theme, working_directory);
    for (const QString& name : parsed.named_files()) {
        named_files.check(name);
    }
    return sheet;
}
