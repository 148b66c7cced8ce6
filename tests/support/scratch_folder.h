// Fresh folders for the tests' files, under the system's temporary folder.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A new empty folder, removed with everything in it (also what a test made read-only) when the
// object goes.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zorbel-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A scratch folder that is also the current folder while it exists, for code that writes beside
// itself (battery files land in the current folder).
class CurrentScratchFolder : public ScratchFolder {
public:
    CurrentScratchFolder() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path());
    }
    ~CurrentScratchFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};
