#pragma once

#include <QString>

#include <array>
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

// The first theme directory that holds a theme.css, as given above (no
// trailing slash). Throws Exception("No themes found") when none does. The
// paths are resolved against `working_directory`, the process's own when
// empty, so the program must be started from the folder that holds Resources/.
std::string choose_theme(const std::filesystem::path& working_directory = {});

// The style sheet of a chosen theme. Only reads; throws Exception naming the
// file and the reason when it cannot be read.
QString load_theme(const std::string& theme, const std::filesystem::path& working_directory = {});
