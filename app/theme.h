#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The GUI themes, in order of preference, relative to the working directory.
// A theme directory counts only when it holds a style sheet named theme.css.
inline constexpr std::array<std::string_view, 2> theme_directories = {
    "Resources/GUIThemeAero",
    "Resources/GUIThemeBasic",
};
inline constexpr std::string_view theme_file_name = "theme.css";

// The largest style sheet a theme may have. Ours are a few kilobytes. Qt
// needs time and memory for a style sheet that grow faster than its size:
// 32 MiB of rules took it 6 s and 870 MB, 32 MiB of random bytes 16 s, while
// 1 MiB of anything takes it a third of a second at most. A file larger than
// that is no style sheet (and one of gigabytes would not even fit in memory).
inline constexpr std::int64_t max_theme_bytes = std::int64_t{1} << 20;

// The first theme directory that holds a theme.css, as given above (no
// trailing slash). Throws Exception("No themes found") when none does. The
// paths are resolved against `working_directory`, the process's own when
// empty, so the program must be started from the folder that holds Resources/.
std::string choose_theme(const std::filesystem::path& working_directory = {});

// The style sheet of a chosen theme. Only reads; throws Exception naming the
// file and the reason when it cannot be read or is larger than
// max_theme_bytes. Its bytes are taken as UTF-8, whatever they are.
QString load_theme(const std::string& theme, const std::filesystem::path& working_directory = {});
