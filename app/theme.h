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

// The largest style sheet a theme may have, and the largest file it may name.
// Ours are a few kilobytes and name none. Qt's time and memory for parsing a
// style sheet grow faster than its size: 32 MiB of rules took it 6 s and
// 870 MB, 32 MiB of random bytes 16 s, while it parses 1 MiB of anything in a
// third of a second at most. The limit bounds that, and no more: two short
// lines can still ask Qt for widgets of 20000 x 20000 pixels, gigabytes of
// window; the window and the panel hold their own geometry against that.
inline constexpr std::int64_t max_theme_bytes = std::int64_t{1} << 20;

// The first theme directory that holds a theme.css, as given above (no
// trailing slash). Throws Exception("No themes found") when none does. The
// paths are resolved against `working_directory`, the process's own when
// empty, so the program must be started from the folder that holds Resources/.
std::string choose_theme(const std::filesystem::path& working_directory = {});

// The style sheet of a chosen theme, once it is known to change only the
// look: it must be a readable regular file of at most max_theme_bytes, UTF-8
// text that Qt can parse, with no property assignments (qproperty-...), and
// every file it names in url() must be such a file inside the theme's
// directory (so must the @2x ... @9x forms of it that Qt looks for on a
// scaled screen). Only reads; throws Exception naming the file and the
// reason otherwise. Relative url() names are resolved as Qt will resolve
// them, against `working_directory` (the process's own when empty).
QString load_theme(const std::string& theme, const std::filesystem::path& working_directory = {});
