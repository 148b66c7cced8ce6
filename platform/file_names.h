// Names compared whatever their case: file endings typed by users, settings edited by hand.
#pragma once

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

// The text with ASCII letters in lower case.
inline std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The path's extension, its dot included, in lower case ("" when it has none).
inline std::string LowerExtension(const std::filesystem::path& path) {
    return LowerAscii(path.extension().string());
}
